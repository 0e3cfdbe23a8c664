#include "ozn/utility/file/OzuBasicOStringStream.h"

#include <locale>

namespace ozn {

OzuStringBuf::int_type OzuStringBuf::underflow() {
    return m_iRead < m_strText.size() ? traits_type::to_int_type(m_strText[m_iRead]) : traits_type::eof();
}

OzuStringBuf::int_type OzuStringBuf::uflow() {
    const int_type c = underflow();
    if (c != traits_type::eof()) ++m_iRead;
    return c;
}

OzuStringBuf::int_type OzuStringBuf::overflow(int_type c) {
    if (c == traits_type::eof()) return 0;
    m_strText += traits_type::to_char_type(c);
    return c;
}

OzuOstream::OzuOstream(std::streambuf* pzBuf) : std::ostream(pzBuf) {}

OzuOstream::~OzuOstream() = default;

OzuBasicOStringStream::OzuBasicOStringStream() : OzuBasicOStringStream(std::string()) {}

// The buffer does not exist yet when the base is constructed.
OzuBasicOStringStream::OzuBasicOStringStream(const std::string& strText) : OzuOstream(nullptr), m_zBuf(strText) {
    rdbuf(&m_zBuf);
    imbue(std::locale::classic());
}

OzuBasicOStringStream::~OzuBasicOStringStream() = default;

}  // namespace ozn
