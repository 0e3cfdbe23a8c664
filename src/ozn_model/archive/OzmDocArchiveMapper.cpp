/*
 * Numbers the pointers that pass through an archive and finds them again by number. While storing,
 * a map leads from address to index; while loading, entries are listed in the order they are
 * mapped, and index n is looked up as element n - 1. Classes, objects and void pointers share one
 * counter, so a load has to map them in the order of the store. Index 0 stands for none. Counted
 * objects mapped during a load are held by a reference until termination. Meaning codes work alike
 * with a counter of their own, while symbols go to a separate mapper made on initialization.
 */
#include "ozn/model/archive/OzmDocArchiveMapper.h"

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/archive/OzmSymbolDefinable.h"
#include "ozn/model/object/OzmGlobalFuncs.h"
#include "ozn/utility/error/OzuGuard.h"
#include "ozn_model/archive/FlatPointerMap.h"

namespace ozn {
namespace {

constexpr std::uint64_t kMaxMapCount = 0x3FFFFFFFFFFFFFFE;

}  // namespace

OzmDocArchiveMapper::OzmDocArchiveMapper() try {
} catch (...) {
    RethrowLogged("OzmDocArchiveMapper::OzmDocArchiveMapper");
}
OzmDocArchiveMapper::~OzmDocArchiveMapper() = default;

void OzmDocArchiveMapper::SetStoreParams(std::uint32_t nHashSize, std::uint32_t nBlockSize) {
    m_nHashSize = nHashSize;
    m_nBlockSize = nBlockSize;
}

// The table is handed on in OnInitialize, so setting it later has no effect on a load already
// initialized.
void OzmDocArchiveMapper::SetInitialPointerSymbolTableForLoading(const OzuRefCountPtr<OzmPointerSymbolTable>& pzTable) {
    m_pzInitialPointerSymbolTable = pzTable;
}

void OzmDocArchiveMapper::OnInitialize(OzmArchive* pzArchive) {
    OzmArchiveMapper::OnInitialize(pzArchive);
    // This replaces sizes set earlier, so other values have to be set after initialization.
    SetStoreParams(137, IsStoring() ? 16 : 64);
    m_pzPointerSymbolMapper = new OzmPointerSymbolMapper;
    if (IsLoading()) m_pzPointerSymbolMapper->SetBaseTable(m_pzInitialPointerSymbolTable);
}

void OzmDocArchiveMapper::OnTerminate() {
    UnlockXmObjects();
    // The mapper is still null if the archive was never initialized.
    if (IsLoading() && m_pzPointerSymbolMapper) m_pzPointerSymbolMapper->SetBaseTable(nullptr);
}

void OzmDocArchiveMapper::UnlockXmObjects() {
    for (; !m_zLocked.empty(); m_zLocked.pop_back()) m_zLocked.back()->DecRefNoThrow();
}

// ---- Pointers ----

std::uint64_t OzmDocArchiveMapper::MapPointer(const void* pVoid, LoadType eType, bool bRecord) {
    // Null is not listed and uses up no number; the last number given out is returned instead.
    if (!pVoid) return m_nMapCount - 1;
    // The limit is tested before anything is recorded, so a refused entry changes neither the list
    // nor the map.
    CheckCount();
    if (!m_pzArchive->IsStoring()) {
        m_zLoaded.push_back({const_cast<void*>(pVoid), nullptr, eType});
    } else if (bRecord) {
        // Without bRecord the address cannot be looked up later, but the counter still moves on.
        // It must, since a load lists every entry that is not null and the numbers would otherwise
        // drift apart.
        if (!m_pzIndices) m_pzIndices = std::make_unique<FlatPointerMap<std::uint64_t>>();
        (*m_pzIndices)[pVoid] = m_nMapCount;
    }
    return m_nMapCount++;
}

void OzmDocArchiveMapper::CheckCount() const {
    if (m_nMapCount >= kMaxMapCount) m_pzArchive->Fail(OzmArchiveException::badIndex);
}

std::uint64_t OzmDocArchiveMapper::OnMapClassPointer(const OzmRuntimeClass* pzClass) {
    return MapPointer(pzClass, LOAD_CLASS, true);
}

std::uint64_t OzmDocArchiveMapper::OnMapObjPointer(const OzmObjectBase* pzObject) {
    if (pzObject && m_pzArchive->IsLoading()) {
        // Objects that are not an OzmObject are listed too, but no reference is held on them.
        if (const auto* pzCounted = OzaDynamicCast<OzmObject>(pzObject)) {
            // The reference comes first: an object that a failed load could not list must not be left unowned.
            const OzmObjectHeader* pzHeader = pzCounted->PrepareObjectHeader();
            pzHeader->IncRef();
            try {
                m_zLocked.push_back(pzHeader);
            } catch (...) {
                // The list could not grow, so UnlockXmObjects would never see this reference; it
                // is given back here.
                pzHeader->DecRefNoThrow();
                throw;
            }
        }
    }
    return MapPointer(pzObject, LOAD_OBJECT, true);
}

std::uint64_t OzmDocArchiveMapper::OnMapVoidPointer(const void* pVoid, bool bRecord) {
    return MapPointer(pVoid, LOAD_VOID, bRecord);
}

std::uint64_t OzmDocArchiveMapper::GetIndex(const void* pVoid) const {
    // The map is made only when the first pointer is recorded, so until then the answer is 0.
    return m_pzIndices ? m_pzIndices->Get(pVoid) : 0;
}
std::uint64_t OzmDocArchiveMapper::OnGetClassIndex(const OzmRuntimeClass* pzClass) { return GetIndex(pzClass); }
std::uint64_t OzmDocArchiveMapper::OnGetObjIndex(const OzmObjectBase* pzObject) { return GetIndex(pzObject); }
std::uint64_t OzmDocArchiveMapper::OnGetVoidIndex(const void* pVoid) { return GetIndex(pVoid); }

OzmRuntimeClass* OzmDocArchiveMapper::OnGetClassPointer(std::uint64_t nIndex) {
    return static_cast<OzmRuntimeClass*>(GetLoaded(nIndex, LOAD_CLASS));
}

OzmObjectBase* OzmDocArchiveMapper::OnGetObjPointer(std::uint64_t nIndex) {
    return static_cast<OzmObjectBase*>(GetLoaded(nIndex, LOAD_OBJECT));
}

void* OzmDocArchiveMapper::OnGetVoidPointer(std::uint64_t nIndex) {
    // An entry of any load type is accepted here; OnIsVoidPointerOfType does the type check.
    return nIndex == 0 ? nullptr : CheckedAt(m_zLoaded, nIndex - 1).pVoid;
}

void* OzmDocArchiveMapper::GetLoaded(std::uint64_t nIndex, LoadType eType) {
    if (nIndex == 0) return nullptr;
    if (nIndex <= m_zLoaded.size()) {
        const Loaded& zEntry = m_zLoaded[nIndex - 1];
        // The callers cast the result, so an entry of another kind must not pass. If an object at
        // index 3 maps its own address as a void pointer at index 5, a request for object 5 finds
        // LOAD_VOID and is still met, because the address was also loaded as an object.
        if (zEntry.eType == eType || zEntry.pVoid == UNKNOWN_OBJECT || WasLoadedAs(zEntry.pVoid, eType)) {
            return zEntry.pVoid;
        }
    }
    m_pzArchive->Fail(OzmArchiveException::badIndex);
}

// An object that maps its own address as a void pointer is known by that later index from then on.
bool OzmDocArchiveMapper::WasLoadedAs(const void* pVoid, LoadType eType) {
    if (!m_pzLoadTypes) m_pzLoadTypes = std::make_unique<FlatPointerMap<LoadType>>();
    // Only entries added since the last call are entered. After one call at 100 entries, a call at
    // 130 handles just 30.
    for (; m_nLoadTypesEntered < m_zLoaded.size(); ++m_nLoadTypesEntered) {
        const Loaded& zEntry = m_zLoaded[m_nLoadTypesEntered];
        // Void entries are left out, as they would overwrite the kind under which the same address
        // was loaded before.
        if (zEntry.eType != LOAD_VOID) (*m_pzLoadTypes)[zEntry.pVoid] = zEntry.eType;
    }
    return m_pzLoadTypes->Get(pVoid) == eType;
}

void OzmDocArchiveMapper::OnSetVoidPointerType(std::uint64_t nIndex, const std::type_info& zType) {
    // For index 0 the unsigned subtraction wraps to the largest value, so the bounds test rejects
    // it as well.
    if (nIndex - 1 < m_zLoaded.size()) m_zLoaded[nIndex - 1].pzType = &zType;
}

bool OzmDocArchiveMapper::OnIsVoidPointerOfType(std::uint64_t nIndex, const std::type_info& zType) {
    if (nIndex - 1 >= m_zLoaded.size()) return false;
    const Loaded& zEntry = m_zLoaded[nIndex - 1];
    // A void entry whose type was never set matches whichever type is asked for.
    return zEntry.eType == LOAD_VOID && (!zEntry.pzType || *zEntry.pzType == zType);
}

// ---- Meaning codes ----

std::uint32_t OzmDocArchiveMapper::OnMapMeaningCode(std::int32_t iCode) {
    if (IsStoring()) {
        m_zMeaningCodeIndices[iCode] = m_nMeaningCodeCount;
    } else {
        m_zMeaningCodes.push_back(iCode);
    }
    return m_nMeaningCodeCount++;
}

std::int32_t OzmDocArchiveMapper::OnGetMeaningCode(std::uint32_t nIndex) {
    // An index of 0 or beyond the list yields the code 0, where GetLoaded would fail for one
    // beyond its list.
    return nIndex != 0 && nIndex <= m_zMeaningCodes.size() ? m_zMeaningCodes[nIndex - 1] : 0;
}

std::uint32_t OzmDocArchiveMapper::OnGetMeaningCodeIndex(std::int32_t iCode) {
    const auto it = m_zMeaningCodeIndices.find(iCode);
    // 0 means that the code has not been mapped yet.
    return it != m_zMeaningCodeIndices.end() ? it->second : 0;
}

// ---- Symbols ----

OzuString OzmDocArchiveMapper::MakePointerSymbol(OzmSymbolDefinable* pzObject) try {
    return pzObject ? pzObject->MakeSymbol() : OzuString();
} catch (...) {
    RethrowLogged("OzmDocArchiveMapper::MakePointerSymbol");
}

void OzmDocArchiveMapper::OnMapPointerSymbol(const OzuString& strSymbol, OzmSymbolDefinable* pzObject) try {
    m_pzPointerSymbolMapper->MapPointerSymbol(strSymbol, pzObject);
} catch (...) {
    RethrowLogged("OzmDocArchiveMapper::OnMapPointerSymbol");
}

OzuString OzmDocArchiveMapper::OnMapPointerSymbol(OzmSymbolDefinable* pzObject) try {
    OzuString strSymbol = MakePointerSymbol(pzObject);
    m_pzPointerSymbolMapper->MapPointerSymbol(strSymbol, pzObject);
    return strSymbol;
} catch (...) {
    RethrowLogged("OzmDocArchiveMapper::OnMapPointerSymbol");
}

OzuString OzmDocArchiveMapper::OnGetPointerSymbol(OzmSymbolDefinable* pzObject) try {
    OzuString strSymbol = MakePointerSymbol(pzObject);
    // An object without a symbol is not mapped here, whereas OnMapPointerSymbol hands even an
    // empty symbol to the mapper.
    if (!strSymbol.empty()) m_pzPointerSymbolMapper->MapPointerSymbol(strSymbol, pzObject);
    return strSymbol;
} catch (...) {
    RethrowLogged("OzmDocArchiveMapper::OnGetPointerSymbol");
}

OzmSymbolDefinable* OzmDocArchiveMapper::OnGetPointerFromSymbol(const OzuString& strSymbol) try {
    return strSymbol.empty() ? nullptr : m_pzPointerSymbolMapper->GetPointerFromSymbol(strSymbol);
} catch (...) {
    RethrowLogged("OzmDocArchiveMapper::OnGetPointerFromSymbol");
}

}  // namespace ozn
