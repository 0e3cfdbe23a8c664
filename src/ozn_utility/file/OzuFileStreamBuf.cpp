#include "ozn/utility/file/OzuFileStreamBuf.h"

#include "ozn/utility/error/OzuGuard.h"
#include "ozn/utility/file/OzuFile.h"

namespace ozn {

OzuFileStreamBuf::~OzuFileStreamBuf() {
    try {
        OzuFileStreamBuf::sync();
    } catch (...) {
        ClearCaught("OzuFileStreamBuf::~OzuFileStreamBuf", "ignore unexpected exception");
    }
}

int OzuFileStreamBuf::sync() {
    if (pbase()) {
        overflow(traits_type::eof());
        m_pzFile->Flush();
    }
    return 0;
}

OzuFileStreamBuf::int_type OzuFileStreamBuf::underflow() try {
    sync();
    setp(nullptr, nullptr);
    const std::uint64_t nRead = m_pzFile->Read(m_acBuffer.data(), m_acBuffer.size());
    setg(m_acBuffer.data(), m_acBuffer.data(), m_acBuffer.data() + nRead);
    return nRead == 0 ? traits_type::eof() : traits_type::to_int_type(m_acBuffer[0]);
} catch (...) {
    RethrowLogged("OzuFileStreamBuf::underflow");
}

OzuFileStreamBuf::int_type OzuFileStreamBuf::overflow(int_type c) try {
    setg(nullptr, nullptr, nullptr);
    if (pptr() != pbase()) m_pzFile->Write(pbase(), pptr() - pbase());
    setp(m_acBuffer.data(), m_acBuffer.data() + m_acBuffer.size());
    return c == traits_type::eof() ? 0 : sputc(traits_type::to_char_type(c));
} catch (...) {
    RethrowLogged("OzuFileStreamBuf::overflow");
}

}  // namespace ozn
