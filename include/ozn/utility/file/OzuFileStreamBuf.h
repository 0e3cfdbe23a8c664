#pragma once

#include <array>
#include <streambuf>

#include "ozn/Export.h"

namespace ozn {

class OzuFile;

/// Lets a standard stream read and write an OzuFile, which it does not own. It cannot seek.
///
/// It reads ahead in blocks of 256 bytes, and a write after a read lands behind that block.
class OZN_API OzuFileStreamBuf : public std::streambuf {
public:
    explicit OzuFileStreamBuf(OzuFile* pzFile) : m_pzFile(pzFile) {}
    ~OzuFileStreamBuf() override;
    OzuFileStreamBuf(const OzuFileStreamBuf&) = delete;
    OzuFileStreamBuf& operator=(const OzuFileStreamBuf&) = delete;

protected:
    int sync() override;
    int_type underflow() override;
    int_type overflow(int_type c) override;

private:
    OzuFile* m_pzFile;
    std::array<char, 256> m_acBuffer;  ///< The get area or the put area, never both.
};

}  // namespace ozn
