// The stored forms of strings, math records and runs, and the blocks and trials that frame them.

#include <array>
#include <limits>
#include <string_view>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/utility/file/OzuFile.h"
#include "ozn/utility/math/ECoord3.h"
#include "ozn/utility/math/EMatrix4.h"
#include "ozn/utility/math/EVector3.h"

namespace ozn {
namespace {

/// A compressing archive stores the index in place of the text.
constexpr std::array<std::string_view, 10> kWellKnownPrefixes{"$RYL2Data",    "$Color",    "$Display", "$LineType",
                                                              "$Pick",        "$Layer",    "$Symbol",  "$CoincTol",
                                                              "$MinCurveLen", "$LineWidth"};
// It lies outside the table's indexes 0 to 9, so as a stored byte it says that the text follows in
// full.
constexpr std::uint8_t kNoPrefix = 255;

// The result is written to the archive, so the table's order belongs to the stored format:
// "$Layer" has to stay at 5. No entry begins with another one, so at most one can match.
std::uint8_t st_FindPrefix(std::string_view text) {
    if (text.starts_with('$')) {
        for (std::uint8_t i = 0; i < kWellKnownPrefixes.size(); ++i) {
            if (text.starts_with(kWellKnownPrefixes[i])) return i;
        }
    }
    return kNoPrefix;
}

// Counts are stored as signed 32-bit numbers. The size is checked before the cast, which would
// otherwise turn a larger one into a wrong or negative count.
std::int32_t st_CountOf(std::size_t nSize) {
    OZN_REQUIRE(nSize <= std::numeric_limits<std::int32_t>::max(), "nSize <= INT_MAX");
    return static_cast<std::int32_t>(nSize);
}

template <class Count>
std::uint64_t st_ReadVectorCount(OzmArchive& ar) {
    // A negative stored count reads as an empty run. Without the clamp, -1 would become the
    // largest 64-bit count on return.
    return std::max<Count>(ar.ReadValue<Count>(), 0);
}

OzmArchive& st_WriteXyz(OzmArchive& ar, const EVectorBase3& zXyz) { return ar << zXyz.x() << zXyz.y() << zXyz.z(); }

OzmArchive& st_ReadXyz(OzmArchive& ar, EVectorBase3& zXyz) {
    // All three numbers are read before zXyz is touched, so a read that throws leaves it as it
    // was.
    const auto v = ar.ReadValue<_qh_vec>();
    zXyz.SetComponents(v.x, v.y, v.z);
    return ar;
}

}  // namespace

OzmArchive& operator<<(OzmArchive& ar, const std::string& s) try {
    std::string_view rest = s;
    // In a compressing archive "$Layer_7" becomes the byte 5, the count 2 and the text "_7".
    // Otherwise it is the count 8 and the whole text, with no prefix byte.
    if (ar.IsCompressData()) {
        const std::uint8_t iPrefix = st_FindPrefix(rest);
        if (iPrefix != kNoPrefix) rest.remove_prefix(kWellKnownPrefixes[iPrefix].size());
        ar << iPrefix;
    }
    ar << st_CountOf(rest.size());
    ar.Write(rest.data(), rest.size());
    return ar;
} catch (...) {
    RethrowLogged("operator<<(OzmArchive& ar, const OZSTD::string& s)");
}

OzmArchive& operator>>(OzmArchive& ar, std::string& s) try {
    // Nothing in the stored bytes says whether a prefix byte is there, so the reading archive
    // needs the same compression setting as the writing one.
    const std::uint8_t iPrefix = ar.IsCompressData() ? ar.ReadValue<std::uint8_t>() : kNoPrefix;
    const std::uint64_t nLength = ar.ReadCount<std::int32_t>();
    // The length comes from the archive. The string is sized from it in one go only if that many
    // bytes are already at hand; a longer one is left to GrowAsRead, which fetches its pieces
    // through the callback.
    if (nLength <= ar.Available()) {
        s.assign(reinterpret_cast<const char*>(ar.Take(nLength)), nLength);
    } else {
        OzmArchive::GrowAsRead(s, nLength, [&](char* p, std::size_t n) { ar.ReadExactly(p, n); });
    }
    // The stored length covers only the rest of the text, so the prefix goes in front afterwards.
    // Indexes 10 to 254 add nothing, just like kNoPrefix.
    if (iPrefix < kWellKnownPrefixes.size()) s.insert(0, kWellKnownPrefixes[iPrefix]);
    return ar;
} catch (...) {
    RethrowLogged("operator>>(OzmArchive& ar, OZSTD::string& s)");
}

OzmArchive& operator<<(OzmArchive& ar, const OzuString& str) { return ar << str.GetUTF8String(); }

OzmArchive& operator>>(OzmArchive& ar, OzuString& str) {
    // Reading through std::string keeps this in step with the writer, which sends UTF-8 text
    // through the same operator and so shares its prefix handling.
    str = OzuString(ar.ReadValue<std::string>(), OZU_CHARSET_UTF8);
    return ar;
}

OzmArchive& operator<<(OzmArchive& ar, const ECoord3& zCoord) { return st_WriteXyz(ar, zCoord); }
OzmArchive& operator>>(OzmArchive& ar, ECoord3& zCoord) { return st_ReadXyz(ar, zCoord); }
OzmArchive& operator<<(OzmArchive& ar, const EVector3& zVector) { return st_WriteXyz(ar, zVector); }
OzmArchive& operator>>(OzmArchive& ar, EVector3& zVector) { return st_ReadXyz(ar, zVector); }

OzmArchive& operator<<(OzmArchive& ar, const EMatrix4& zMatrix) {
    double adElements[4][4];
    zMatrix.GetElements(adElements);
    // The one item passed is the whole 4 by 4 array, that is 16 doubles.
    ar.WriteArray<double>(&adElements, 1);
    return ar;
}

OzmArchive& operator>>(OzmArchive& ar, EMatrix4& zMatrix) {
    double adElements[4][4];
    ar.ReadArray<double>(&adElements, 1);
    zMatrix.SetElements(adElements);
    return ar;
}

OzmArchive& operator<<(OzmArchive& ar, const std::vector<std::int64_t>& zItems) {
    ar << st_CountOf(zItems.size());
    for (const std::int64_t n : zItems) ar << n;
    return ar;
}

OzmArchive& operator>>(OzmArchive& ar, std::vector<std::int64_t>& zItems) {
    ar.ReadRun(zItems, st_ReadVectorCount<std::int32_t>(ar));
    return ar;
}

OzmArchive& operator<<(OzmArchive& ar, const std::vector<_qh_vec>& zItems) {
    ar << st_CountOf(zItems.size());
    // Passing the records as a run of doubles relies on _qh_vec holding nothing but doubles.
    ar.WriteArray<double>(zItems.data(), zItems.size());
    return ar;
}

OzmArchive& operator>>(OzmArchive& ar, std::vector<_qh_vec>& zItems) {
    ar.ReadArray<double>(zItems, st_ReadVectorCount<std::int32_t>(ar));
    return ar;
}

OzmArchive& OzaWriteIntptrVector(OzmArchive& ar, const std::vector<std::intptr_t>& zItems) {
    ar.WriteSerializeSize_t(zItems.size());
    for (const std::intptr_t n : zItems) ar.WriteSerializeIntptr_t(n);
    return ar;
}

OzmArchive& OzaReadIntptrVector(OzmArchive& ar, std::vector<std::intptr_t>& zItems) {
    // The count is read as 64 bits here but as 32 bits for the other vectors, so the two forms are
    // not interchangeable.
    ar.ReadRun(zItems, st_ReadVectorCount<std::int64_t>(ar));
    return ar;
}

void OzmArchive::ReadNumbers(void* pNumbers, std::size_t nBytes, std::size_t nWidth) {
    ReadExactly(pNumbers, nBytes);
    if (!m_bLoadLittleEndian) SwapNumbers(pNumbers, nBytes, nWidth);
}

// Reverses each number in place. With 16 bytes and a width of 8, bytes 0 to 7 and 8 to 15 are
// turned round separately. nBytes must be a multiple of nWidth, or the last reversal would run
// past the end.
void OzmArchive::SwapNumbers(void* pNumbers, std::size_t nBytes, std::size_t nWidth) {
    auto* pBytes = static_cast<unsigned char*>(pNumbers);
    for (std::size_t i = 0; i < nBytes; i += nWidth) std::reverse(pBytes + i, pBytes + i + nWidth);
}

void OzmArchive::CopyFileBytes(OzuFile* pzDestination, OzuFile* pzSource, std::uint64_t nCount) try {
    unsigned char acChunk[1024];
    while (nCount != 0) {
        // A read may bring less than was asked for, so the count falls by what arrived. 2500 bytes
        // take at least three rounds: 1024, 1024 and 452.
        const std::uint64_t nArrived = pzSource->Read(acChunk, std::min<std::uint64_t>(nCount, sizeof acChunk));
        // Without this check a source that ends early would keep the loop running forever. What
        // was copied until then stays in the destination.
        if (nArrived == 0) OzaThrowArchiveException(OzmArchiveException::endOfFile, pzSource->GetFilePath());
        pzDestination->Write(acChunk, nArrived);
        nCount -= nArrived;
    }
} catch (...) {
    RethrowLogged("OzmArchive::CopyFileBytes");
}

void OzmArchive::RefuseOversizedBlock() {
    // The archive is marked first, so it counts as broken even when the next line throws. During
    // unwinding that check passes and the mark is the only sign.
    MarkBroken();
    OZN_REQUIRE(IsUnwinding(), "m_nSerialSize <= INT_MAX");
}

void OzmArchive::SkipRestOfBlock(std::uint64_t nHeadPos, std::uint64_t nSerialSize) try {
    const std::uint64_t nConsumed = GetLoadingPositionInFile() - nHeadPos;
    OZN_REQUIRE(nConsumed <= nSerialSize || IsUnwinding(), "nCurrentPos - m_nHeadPos <= m_nSerialSize");
    // A block of 40 bytes of which 28 were read has 12 skipped, so the next read starts behind the
    // block even if the reader did not know all its fields.
    if (nConsumed < nSerialSize) Skip(nSerialSize - nConsumed);
} catch (...) {
    // During unwinding the failure is dropped, because a second exception leaving a destructor
    // then would end the program.
    if (!IsUnwinding()) throw;
}

OzmArchive::TrialSerializationHelper::TrialSerializationHelper(OzmArchive& ar) : m_ar(ar), m_bActive(ar.IsStoring()) {
    if (m_bActive) m_zFrame = ar.OpenFrame(0);
}

OzmArchive::TrialSerializationHelper::~TrialSerializationHelper() {
    if (m_bActive) Rewind();
}

void OzmArchive::TrialSerializationHelper::StopTrial() {
    if (!m_bActive) return;
    // The bytes have to be copied before Rewind, which moves the cursor back over them and closes
    // the frame.
    m_strBytes.assign(reinterpret_cast<const char*>(m_ar.FrameContent(m_zFrame)), m_ar.FrameSize(m_zFrame));
    Rewind();
}

void OzmArchive::TrialSerializationHelper::CommitToArchive() {
    StopTrial();
    m_ar.Write(m_strBytes.data(), m_strBytes.size());
    // A second commit therefore writes no bytes again.
    m_strBytes.clear();
    if (m_ar.IsStoring()) m_ar.MarkFlushed();
}

void OzmArchive::TrialSerializationHelper::Rewind() {
    // The cursor returns to the start of the content before the frame is closed, so the trial's
    // bytes are dropped. Clearing the flag keeps the destructor from doing this twice.
    m_ar.m_pCursor = m_ar.FrameContent(m_zFrame);
    m_ar.CloseFrame(m_zFrame);
    m_bActive = false;
}

}  // namespace ozn
