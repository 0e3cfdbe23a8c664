#pragma once

#include <string>

#include "ozn/Export.h"

#ifdef __MINGW32__
#define OZN_PRINTF_FORMAT gnu_printf
#else
#define OZN_PRINTF_FORMAT printf
#endif

namespace ozn {

/// printf into a string of whatever length it takes, in the "C" numeric locale.
OZN_API std::string FormatText(const char* format, ...) __attribute__((format(OZN_PRINTF_FORMAT, 1, 2)));

}  // namespace ozn
