#include "ozn/utility/file/OzuFile.h"

#include "ozn/utility/error/OzuGuard.h"

namespace ozn {

OzuFile::~OzuFile() = default;

std::string OzuFile::OnGetFilePath() const { return {}; }

void* OzuFile::OnGetDirectBuffer(bool, std::uint64_t, std::uint64_t) { return nullptr; }

void OzuFile::OnReleaseDirectBuffer() {}

std::uint64_t OzuFile::GetLengthBySeek() const try {
    auto& zFile = const_cast<OzuFile&>(*this);
    const std::uint64_t iCur = zFile.OnSeek(0, FROM_CURRENT);
    const std::uint64_t nLength = zFile.OnSeek(0, FROM_END);
    const std::uint64_t iNewPos = zFile.OnSeek(static_cast<std::int64_t>(iCur), FROM_BEGIN);
    OZN_ASSERT(iCur == iNewPos);
    return nLength;
} catch (...) {
    RethrowLogged("OzuFile::GetLengthBySeek");
}

void OzaCopyFile(OzuFile* pzSource, OzuFile* pzDestination) try {
    OZN_REQUIRE(pzSource, "pzSource != NULL");
    OZN_REQUIRE(pzDestination, "pzDestination != NULL");
    unsigned char acBuffer[1024];
    while (const std::uint64_t nRead = pzSource->Read(acBuffer, sizeof acBuffer)) pzDestination->Write(acBuffer, nRead);
} catch (...) {
    RethrowLogged("OzaCopyFile");
}

}  // namespace ozn
