// An archive's life, and its references to everything but objects: tags, void pointers, meaning codes and symbols.

#include <algorithm>
#include <array>
#include <span>

#include "ozn/model/object/OzmObjectFamily.h"
#include "ozn/model/session/OzmModelSession.h"
#include "ozn/utility/core/OzuScopeExit.h"
#include "ozn/utility/error/OzuGuard.h"
#include "ozn_model/archive/OzmArchiveDetail.h"

namespace ozn {
namespace {

// A short tag has the index in its low 31 bits and the class mark in the top bit. Two patterns are
// reserved, so the largest index in short form is 0x7FFFFFFE; with the class bit it gives
// 0xFFFFFFFE, still distinct from kNewClassTag.
constexpr std::uint32_t kBigIndexTag = 0x7FFFFFFF;  // the index follows in 64 bits
constexpr std::uint32_t kClassBit = 0x80000000;
constexpr std::uint64_t kBigClassBit = std::uint64_t{1} << 63;
constexpr std::uint32_t kNewClassTag = 0xFFFFFFFF;  // a class record follows

}  // namespace

OzmArchive::OzmArchive(OzuFile* pzFile, std::uint32_t nMode, OzmArchiveMapper* pzMapper, OzmObjectFamily* pzFamily,
                       SerializeMode eSerializeMode, const OzmLibInfoTable& zLibInfoTable, std::int32_t nBufferSize,
                       bool bCompress) try
    : OzmArchiveBase(pzFile, nMode, nBufferSize),
      m_bCompress(bCompress),
      m_eSerializeMode(eSerializeMode),
      m_pArchiveMapper(pzMapper),
      m_pzObjectFamily(pzMapper ? pzFamily : nullptr) {
    if (pzMapper || IsUndoing()) m_nOznLibVersion = OzaGetLibVersion();
    // A step that is played back links its objects after it has handed them over, where running out of room would
    // leave it halfway; the usual room for the delayed links is made now, before anything changes.
    if (IsUndoing() && !IsStoring()) m_zDelayed.reserve(kUsualDelayedCount);
    // Without a mapper no head information is read or written, and methods that go through
    // GetMapper fail its requirement.
    if (!pzMapper) return;
    try {
        pzMapper->OnInitialize(this);
        // An undo archive has neither a target table nor head information, whichever way it runs.
        if (IsUndoing()) return;
        if (IsStoring()) m_zTargetLibInfoTable = zLibInfoTable.empty() ? GetLatestLibInfoTable() : zLibInfoTable;
        SerializeHeadInfo();
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the mapper is
        // told of the end here, even when OnInitialize itself threw.
        TerminateMapper();
        throw;
    }
} catch (...) {
    RethrowLogged("OzmArchive::OzmArchive");
}

OzmArchive::~OzmArchive() { TerminateMapper(); }

void OzmArchive::TerminateMapper() noexcept {
    try {
        if (m_pArchiveMapper) m_pArchiveMapper->OnTerminate();
    } catch (...) {
        ClearCaught("OzmArchive::~OzmArchive", "ignore unexpected exception");
    }
    // Cleared so that a second call does nothing and the mapper is told of the end only once, even
    // if OnTerminate threw.
    m_pArchiveMapper = nullptr;
}

OzmArchiveMapper& OzmArchive::GetMapper() const {
    OZN_REQUIRE(m_pArchiveMapper, "m_pArchiveMapper != NULL");
    return *m_pArchiveMapper;
}

OzmModelSession* OzmArchive::GetModelSession() const try {
    // The constructor drops the family when no mapper is given, so this fails for such an archive
    // even if a family was passed.
    OZN_REQUIRE(m_pzObjectFamily, "m_pzObjectFamily != NULL");
    OzmModelSession* pzSession = m_pzObjectFamily->GetModelSession();
    OZN_REQUIRE(pzSession, "pzSession != NULL");
    return pzSession;
} catch (...) {
    RethrowLogged("OzmArchive::GetModelSession");
}

// ---- Tags ----

void OzmArchive::WriteTag(const Tag& zTag) {
    // Index 5 is written as 0x00000005 and class index 5 as 0x80000005. Index 0x7FFFFFFF no longer
    // fits: kBigIndexTag goes first and then 64 bits, with the class mark in bit 63.
    const bool bClass = zTag.eKind == Tag::CLASS_INDEX;
    if (zTag.eKind == Tag::NEW_CLASS) {
        *this << kNewClassTag;
    } else if (zTag.nIndex < kBigIndexTag) {
        *this << (static_cast<std::uint32_t>(zTag.nIndex) | (bClass ? kClassBit : 0));
    } else {
        *this << kBigIndexTag << (zTag.nIndex | (bClass ? kBigClassBit : 0));
    }
}

OzmArchive::Tag OzmArchive::ReadTag() {
    MapClassPointer(nullptr);
    const auto nTag = ReadValue<std::uint32_t>();
    // Must be tested before the class bit, which this tag has set too: it would otherwise pass for
    // class index 0x7FFFFFFF.
    if (nTag == kNewClassTag) return {Tag::NEW_CLASS, 0};
    if (nTag != kBigIndexTag) return {(nTag & kClassBit) ? Tag::CLASS_INDEX : Tag::INDEX, nTag & ~kClassBit};
    const auto nBig = ReadValue<std::uint64_t>();
    return {(nBig & kBigClassBit) ? Tag::CLASS_INDEX : Tag::INDEX, nBig & ~kBigClassBit};
}

bool OzmArchive::ReadNullReference() {
    // A compressed zero is one byte 0. A full-width one is zero in either byte order.
    const std::size_t nTagSize = m_bCompressInForce ? 1 : sizeof(std::uint32_t);
    // The bytes are only looked at, so they must all be in the buffer first; the cursor is read
    // after filling.
    if (Available() < nTagSize) FillBuffer(nTagSize - Available());
    // A tag that is not null stays unread, so the caller's next read gets it whole.
    if (std::any_of(m_pCursor, m_pCursor + nTagSize, [](unsigned char c) { return c != 0; })) return false;
    ReadTag();
    return true;
}

// ---- Void pointers ----

void OzmArchive::WriteVoidPtr(const void* pVoid) { OZN_ASSERT(TryToWriteVoidPtr(pVoid)); }

bool OzmArchive::TryToWriteVoidPtr(const void* pVoid) try {
    MapObjPointer(nullptr);
    const std::uint64_t nIndex = pVoid ? GetVoidIndex(pVoid) : 0;
    // Index 0 stands for null, so a pointer that the mapper does not know must not be written with
    // it. Nothing has been written at this point, and the caller may choose another way.
    if (pVoid && nIndex == 0) return false;
    WriteTag({Tag::INDEX, nIndex});
    return true;
} catch (...) {
    RethrowLogged("OzmArchive::WriteVoidPointer");
}

std::uint64_t OzmArchive::ReadVoidIndex() {
    const Tag zTag = ReadTag();
    if (zTag.eKind != Tag::INDEX) Fail(OzmArchiveException::badIndex);
    return zTag.nIndex;
}

const void* OzmArchive::ReadVoidPtr() try { return GetVoidPointer(ReadVoidIndex()); } catch (...) {
    RethrowLogged("OzmArchive::ReadVoidPointer");
}

std::uint64_t OzmArchive::MapVoidPtr(const void* pVoid, bool bRecord) { return MapVoidPointer(pVoid, bRecord); }

void OzmArchive::MapTypedPtr(const void* pVoid, bool bRecord, const std::type_info& zType) {
    const std::uint64_t nIndex = MapVoidPtr(pVoid, bRecord);
    // Records the type for ReadTypedPtr to check. Undoing skips both the record and the check, and
    // the two conditions must stay in step, or valid pointers would be refused.
    if (pVoid && IsLoading() && !IsUndoing()) GetMapper().OnSetVoidPointerType(nIndex, zType);
}

void* OzmArchive::ReadTypedPtr(const std::type_info& zType) try {
    const std::uint64_t nIndex = ReadVoidIndex();
    void* pVoid = GetVoidPointer(nIndex);
    // UNKNOWN_OBJECT is a marker and not an address to use, so callers get null in its place.
    if (!pVoid || pVoid == UNKNOWN_OBJECT) return nullptr;
    if (!IsUndoing() && !GetMapper().OnIsVoidPointerOfType(nIndex, zType)) Fail(OzmArchiveException::badIndex);
    return pVoid;
} catch (...) {
    RethrowLogged("OzmArchive::ReadVoidPointer");
}

void* OzmArchive::ReadTypedPtr(const std::type_info& zFirst, const std::type_info& zSecond, bool* pbSecond) try {
    const std::uint64_t nIndex = ReadVoidIndex();
    void* pVoid = GetVoidPointer(nIndex);
    *pbSecond = false;
    // The first type wins where both would match. When undoing there are no recorded types to ask,
    // so the pointer is returned as the first type.
    if (!pVoid || pVoid == UNKNOWN_OBJECT || IsUndoing() || GetMapper().OnIsVoidPointerOfType(nIndex, zFirst))
        return pVoid == UNKNOWN_OBJECT ? nullptr : pVoid;
    if (!GetMapper().OnIsVoidPointerOfType(nIndex, zSecond)) Fail(OzmArchiveException::badIndex);
    *pbSecond = true;
    return pVoid;
} catch (...) {
    RethrowLogged("OzmArchive::ReadVoidPointer");
}

void OzmArchive::DelaySerializeObject(void* pTarget, DelayedFunction pfnSerialize, bool bRecord) {
    // The target is mapped at the time of this call, while its function waits for
    // ExecDelaySerialize.
    if (m_bSerializeContentsPhase) MapVoidPtr(pTarget, bRecord);
    AddDelayed(pTarget, pfnSerialize);
}

void OzmArchive::ExecDelaySerialize() try {
    // The entries may change the list, so they run from a copy. Nearly every list fits on the stack.
    const auto run = [this](std::span<const Delayed> zEntries) {
        for (const Delayed& zEntry : zEntries) zEntry.pfnSerialize(zEntry.pTarget, *this);
    };
    std::array<Delayed, kUsualDelayedCount> zFew;
    if (m_zDelayed.size() <= zFew.size()) {
        // std::copy returns the end of what it copied, so the span covers only the entries in use:
        // 3 delayed entries give a span of 3, whatever the array's size.
        run({zFew.begin(), std::copy(m_zDelayed.begin(), m_zDelayed.end(), zFew.begin())});
    } else if (!m_bDelayedRunInUse && m_zDelayedRun.capacity() >= m_zDelayed.size()) {
        // The room made in advance, unless an entry is running from it already.
        m_zDelayedRun.assign(m_zDelayed.begin(), m_zDelayed.end());
        // An entry may call ExecDelaySerialize again. The nested call sees this flag and takes a
        // copy of its own instead of overwriting the entries being run.
        m_bDelayedRunInUse = true;
        // Frees the room even when an entry throws; otherwise later long lists would each allocate
        // a copy.
        const OzuScopeExit zFree([this] { m_bDelayedRunInUse = false; });
        run(m_zDelayedRun);
    } else {
        run(std::vector(m_zDelayed));
    }
} catch (...) {
    RethrowLogged("OzmArchive::ExecDelaySerialize");
}

void OzmArchive::ReserveDelayed(std::size_t nCount) try {
    m_zDelayed.reserve(nCount);
    // Up to kUsualDelayedCount entries run from the stack, so only longer lists need this second
    // room. With both reserved, an outermost run of up to nCount entries copies its list without
    // allocating.
    if (nCount > kUsualDelayedCount) m_zDelayedRun.reserve(nCount);
} catch (...) {
    RethrowLogged("OzmArchive::ReserveDelayed");
}

// ---- Meaning codes ----

void OzmArchive::WriteMeaningCode(std::int32_t iCode) try {
    // Index 0 means that the code has none yet; it is then mapped, and the new index is written.
    const std::uint32_t nIndex = GetMeaningCodeIndex(iCode);
    *this << (nIndex != 0 ? nIndex : MapMeaningCode(iCode));
} catch (...) {
    RethrowLogged("OzmArchive::WriteMeaningCode");
}

std::int32_t OzmArchive::ReadMeaningCode() try {
    const auto nIndex = ReadValue<std::uint32_t>();
    if (const std::int32_t iCode = GetMeaningCode(nIndex); iCode != 0) return iCode;
    // A kind without a key travels as an index that the table leaves out. Each such index is a kind of its own, kept
    // by the index itself: the writer numbers them in the order it meets them, but a reader that skips an object of
    // an unknown class does not meet them in that order.
    std::int32_t& iCode = GetClassTables().zKindsOutsideTable[nIndex];
    // The entry starts at 0 on first sight of an index and then keeps its new code: if index 9 is
    // read twice, both reads give the same code. If making the code throws, the entry stays 0 and
    // the next read tries again.
    if (iCode == 0) {
        iCode = GetModelSession()->MakeNewMeaningCodeForOznInternalUse(OzmSingleton::CODE_CATEGORY_GENERIC_RELATION);
    }
    return iCode;
} catch (...) {
    RethrowLogged("OzmArchive::ReadMeaningCode");
}

std::uint32_t OzmArchive::MapMeaningCode(std::int32_t iCode) try {
    return GetMapper().OnMapMeaningCode(iCode);
} catch (...) {
    RethrowLogged("OzmArchive::MapMeaningCode");
}

// ---- Symbols ----

void OzmArchive::WritePointerAsSymbol(OzmSymbolDefinable* pzObject) try {
    // Undoing writes nothing here and ReadPointerAsSymbol reads nothing; both must skip alike, or
    // all that follows in the archive would be read from the wrong place.
    if (!IsUndoing()) *this << GetMapper().OnGetPointerSymbol(pzObject);
} catch (...) {
    RethrowLogged("OzmArchive::WritePointerAsSymbol");
}

OzmSymbolDefinable* OzmArchive::ReadPointerAsSymbol() try {
    return IsUndoing() ? nullptr : GetMapper().OnGetPointerFromSymbol(ReadValue<OzuString>());
} catch (...) {
    RethrowLogged("OzmArchive::ReadPointerAsSymbol");
}

void OzmArchive::MapPointerSymbol(const OzuString& strSymbol, OzmSymbolDefinable* pzObject) {
    GetMapper().OnMapPointerSymbol(strSymbol, pzObject);
}

OzuString OzmArchive::MapPointerSymbol(OzmSymbolDefinable* pzObject) {
    return GetMapper().OnMapPointerSymbol(pzObject);
}

// Storing writes the symbol that the mapper gives the object; loading hands the symbol read to the
// mapper together with the object, so that ReadPointerAsSymbol can look it up.
void OzmArchive::SerializePointerSymbol(OzmSymbolDefinable* pzObject) try {
    if (IsStoring()) {
        *this << MapPointerSymbol(pzObject);
    } else {
        MapPointerSymbol(ReadValue<OzuString>(), pzObject);
    }
} catch (...) {
    RethrowLogged("OzmArchive::SerializePointerSymbol");
}

void OzmArchive::SerializePointerSymbolForRyl3_3(OzmSymbolDefinable* pzObject) try {
    if (IsStoring()) {
        *this << MapPointerSymbol(pzObject);
    } else {
        // The symbol is read only to move past it. Unlike in SerializePointerSymbol, it is not
        // tied to the object.
        ReadValue<OzuString>();
    }
} catch (...) {
    RethrowLogged("OzmArchive::SerializePointerSymbolForRyl3_3");
}

// ---- Forwarded to the mapper ----

void OzmArchive::MapXmObject(OzmObjectPtr pzObject) { MapObjPointer(pzObject.Get()); }

// These forwarders all go through GetMapper, so a call without a mapper fails its requirement
// instead of following a null pointer.
std::uint64_t OzmArchive::MapClassPointer(const OzmRuntimeClass* pzClass) {
    return GetMapper().OnMapClassPointer(pzClass);
}
std::uint64_t OzmArchive::MapObjPointer(const OzmObjectBase* pzObject) { return GetMapper().OnMapObjPointer(pzObject); }
std::uint64_t OzmArchive::MapVoidPointer(const void* pVoid, bool bRecord) {
    return GetMapper().OnMapVoidPointer(pVoid, bRecord);
}

OzmRuntimeClass* OzmArchive::GetClassPointer(std::uint64_t nIndex) { return GetMapper().OnGetClassPointer(nIndex); }
OzmObjectBase* OzmArchive::GetObjPointer(std::uint64_t nIndex) { return GetMapper().OnGetObjPointer(nIndex); }
void* OzmArchive::GetVoidPointer(std::uint64_t nIndex) { return GetMapper().OnGetVoidPointer(nIndex); }

std::uint64_t OzmArchive::GetClassIndex(const OzmRuntimeClass* pzClass) { return GetMapper().OnGetClassIndex(pzClass); }
std::uint64_t OzmArchive::GetObjIndex(const OzmObjectBase* pzObject) { return GetMapper().OnGetObjIndex(pzObject); }
std::uint64_t OzmArchive::GetVoidIndex(const void* pVoid) { return GetMapper().OnGetVoidIndex(pVoid); }

// Zero means that nothing was found, here and in GetMeaningCodeIndex: ReadMeaningCode then falls
// back on a code of its own, and WriteMeaningCode maps the code.
std::int32_t OzmArchive::GetMeaningCode(std::uint32_t nIndex) { return GetMapper().OnGetMeaningCode(nIndex); }
std::uint32_t OzmArchive::GetMeaningCodeIndex(std::int32_t iCode) { return GetMapper().OnGetMeaningCodeIndex(iCode); }

}  // namespace ozn
