#include "ozn_utility/text/FormatText.h"

#include <cstdarg>
#include <cstdio>

#include "ozn/utility/error/OzuGuard.h"
#include "ozn/utility/text/OzuAutoRestoreLocale.h"

namespace ozn {

std::string FormatText(const char* format, ...) {
    const OzuAutoRestoreLocale locale;
    std::va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    OZN_ASSERT(length >= 0);

    std::string text(length, '\0');
    va_start(arguments, format);
    std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    va_end(arguments);
    return text;
}

}  // namespace ozn
