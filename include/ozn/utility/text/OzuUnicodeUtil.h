#pragma once

#include <string>

#include "ozn/Export.h"

namespace ozn {

/// Conversions between the ANSI code page, UTF-8 and 16-bit units. All stop at the first zero byte.
/// Malformed input is replaced, not refused.
class OZN_API OzuUnicodeUtil {
public:
    OzuUnicodeUtil() = delete;

    static std::string ConvertStringAcpIntoUTF8(const std::string& text);

    /// A character that the code page lacks becomes "_", never a look-alike.
    static std::string ConvertStringUTF8IntoAcp(const std::string& text);

    static std::u16string ConvertStringAcpIntoUCS2(const std::string& text);
    static std::u16string ConvertStringUTF8IntoUCS2(const std::string& text);

    /// Whether every lead byte has its continuation bytes. Overlong, five-byte and six-byte forms pass.
    static bool IsProcessableAsUTF8String(const std::string& text);

    static bool IsUTF8FirstByte(char byte) { return (static_cast<unsigned char>(byte) & 0xc0) != 0x80; }
};

}  // namespace ozn
