// Only the serialisation hooks know what an object holds, so collecting is a store into nothing.

#include "ozn/model/archive/OzaCollectObject.h"

#include <algorithm>
#include <cstdint>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/object/OzmRuntimeClassTable.h"
#include "ozn/utility/file/OzuNullFile.h"
#include "ozn_model/archive/FlatPointerMap.h"
#include "ozn_model/archive/OzaCountedMembers.h"
#include "ozn_utility/error/OutOfMemory.h"

namespace ozn {
namespace {

using Filter = OzuUnaryFunction<OzmObjectPtr, bool>;

// Answers each request with zero, null or an empty string and keeps nothing, since the stored
// output is thrown away and no index in it is ever looked up again.
class OzmArchiveMapperForCollect : public OzmArchiveMapper {
    std::uint64_t OnMapClassPointer(const OzmRuntimeClass*) override { return 0; }
    std::uint64_t OnMapObjPointer(const OzmObjectBase*) override { return 0; }
    std::uint64_t OnMapVoidPointer(const void*, bool) override { return 0; }
    OzmRuntimeClass* OnGetClassPointer(std::uint64_t) override { return nullptr; }
    OzmObjectBase* OnGetObjPointer(std::uint64_t) override { return nullptr; }
    void* OnGetVoidPointer(std::uint64_t) override { return nullptr; }
    std::uint64_t OnGetClassIndex(const OzmRuntimeClass*) override { return 0; }
    std::uint64_t OnGetObjIndex(const OzmObjectBase*) override { return 0; }
    std::uint64_t OnGetVoidIndex(const void*) override { return 0; }
    std::uint32_t OnMapMeaningCode(std::int32_t) override { return 0; }
    std::int32_t OnGetMeaningCode(std::uint32_t) override { return 0; }
    std::uint32_t OnGetMeaningCodeIndex(std::int32_t) override { return 0; }
    void OnMapPointerSymbol(const OzuString&, OzmSymbolDefinable*) override {}
    OzuString OnMapPointerSymbol(OzmSymbolDefinable*) override { return {}; }
    OzuString OnGetPointerSymbol(OzmSymbolDefinable*) override { return {}; }
    OzmSymbolDefinable* OnGetPointerFromSymbol(const OzuString&) override { return nullptr; }
};

// Turns storing into walking: an object's hooks write their links through WriteXmObject, which
// puts the linked object off with VisitLater, and VisitDepthFirst hands the objects it reaches to
// Collect, whose hooks then write further links.
class OzmArchiveForCollect : public OzmArchive {
public:
    OzmArchiveForCollect(OzuFile* pzFile, std::uint32_t nMode, OzmArchiveMapper* pzMapper, Filter* pzFilter,
                         OzmObjectFamily* pzFamily)
        : OzmArchive(pzFile, nMode, pzMapper, pzFamily), m_pzFilter(pzFilter) {}

    void CollectAllObjectInTopObject(const std::vector<OzmObjectPtr>& zTopObjects,
                                     const std::vector<OzmObjectPtr>& zStopObjects,
                                     std::vector<OzmObjectPtr>* pzObjects) try {
        OZN_REQUIRE(pzObjects, "pzObejctArray != NULL");
        // The result must not be the same vector as zTopObjects or zStopObjects, which would be
        // emptied here before being read. If the walk throws later, the objects gathered so far
        // stay in it.
        pzObjects->clear();
        for (const OzmObjectPtr& pzStop : zStopObjects) {
            // An object marked before the walk makes Collect return at once, so it is not listed
            // and its links are not followed, even if it is also a top object.
            if (pzStop) m_zVisited[pzStop.Get()] = true;
        }
        m_bSerializeContentsPhase = true;
        for (const OzmObjectPtr& pzTop : zTopObjects) {
            // The marks are shared by all top objects, so an object reachable from two of them is
            // listed once.
            if (pzTop) VisitDepthFirst(pzTop.Get(), [&](OzmObject* pzReached) { Collect(pzReached, *pzObjects); });
        }
    } catch (...) {
        RethrowLogged("OzmArchiveForCollect::CollectAllObjectInTopObject");
    }

    void WriteXmObject(OzmObjectPtr pzObject) override {
        if (pzObject) VisitLater(pzObject.Get());
    }

private:
    void Collect(OzmObject* pzObject, std::vector<OzmObjectPtr>& zObjects) try {
        // Tests and marks in one step, before the hooks run. In a circle A, B, A the second
        // arrival at A finds the mark and ends there.
        if (std::exchange(m_zVisited[pzObject], true)) return;
        RequireRegisteredClass(pzObject, "OzmArchiveForCollect::WriteXmObject");
        // A filter that returns true keeps the object off the list but does not stop the walk:
        // with links A to B to C and a filter that matches B, the list holds A and C.
        if (!m_pzFilter || !(*m_pzFilter)(pzObject)) zObjects.emplace_back(pzObject);

        // ExecDelaySerialize leaves its list filled, so without this the delayed parts of the
        // object before would run again for this one.
        ClearDelayed();
        pzObject->SerializeRelations(*this);
        pzObject->SerializeRelationsForDerivedProject(*this);
        // Links inside parts that the hooks above have put off are written only here; without it
        // the objects they lead to would be missed.
        ExecDelaySerialize();
        pzObject->SerializeGenericRelations(*this);
        pzObject->SerializeGenericRelationsForDerivedProject(*this);
    } catch (...) {
        RethrowLogged("OzmArchiveForCollect::WriteXmObject");
    }

    FlatPointerMap<bool> m_zVisited;
    // Not owned, and null when every object reached is to be listed.
    Filter* m_pzFilter;
};

}  // namespace

void OzaCollectAllObjectInTopObject(const std::vector<OzmObjectPtr>& zTopObjects,
                                    const std::vector<OzmObjectPtr>& zStopObjects, Filter* pzFilter,
                                    std::vector<OzmObjectPtr>* pzObjects) try {
    // With no top objects the result is left as it was, whereas a list that holds only null
    // pointers gets as far as clearing it.
    if (zTopObjects.empty()) return;
    const auto itFirst = std::find_if(zTopObjects.begin(), zTopObjects.end(), [](auto& p) { return !p.IsNull(); });
    OzmObjectFamily* pzFamily = itFirst != zTopObjects.end() ? (*itFirst)->GetObjectFamily() : nullptr;

    // The file and the mapper are declared before the archive so that they outlive it: its
    // destructor still calls the mapper.
    OzuNullFile zFile;
    OzmArchiveMapperForCollect zMapper;
    OzmArchiveForCollect ar(&zFile, OzmArchive::STORE, &zMapper, pzFilter, pzFamily);
    ar.CollectAllObjectInTopObject(zTopObjects, zStopObjects, pzObjects);
} catch (...) {
    RethrowLogged("OzaCollectAllObjectInTopObject");
}

void OzaCollectAllObjectInTopObject(const std::vector<OzmObjectPtr>& zTopObjects,
                                    const std::vector<OzmObjectPtr>& zStopObjects,
                                    std::vector<OzmObjectPtr>* pzObjects) {
    OzaCollectAllObjectInTopObject(zTopObjects, zStopObjects, nullptr, pzObjects);
}

// ---- Counted members of a caller's class ----

/// Runs an object's link hooks into nothing, as collecting does, and keeps the counted pointers that lie in the
/// object's own part.
class OzmCountedMemberReader::Archive : public OzmArchive {
public:
    Archive(OzuFile* pzFile, OzmArchiveMapper* pzMapper, OzmObjectFamily* pzFamily)
        : OzmArchive(pzFile, OzmArchive::STORE, pzMapper, pzFamily) {
        m_bSerializeContentsPhase = true;
    }

    /// `nFirst` and `nEnd` are the addresses of the object's own part.
    void Read(OzmObject& zObject, std::uintptr_t nFirst, std::uintptr_t nEnd, std::vector<OzmObjectPtr>& zHeld) {
        m_nFirst = nFirst;
        m_nEnd = nEnd;
        m_pzHeld = &zHeld;
        m_zSlots.clear();
        TakeCountedPointer();
        ClearDelayed();
        zObject.SerializeRelations(*this);
        zObject.SerializeRelationsForDerivedProject(*this);
        ExecDelaySerialize();
        zObject.SerializeGenericRelations(*this);
        zObject.SerializeGenericRelationsForDerivedProject(*this);
        // Collect does without these two hooks; here they run as well, because counted members
        // that they write also count.
        zObject.SerializeSmartPtrs(*this);
        zObject.SerializeSmartPtrsForDerivedProject(*this);
    }

    void WriteXmObject(OzmObjectPtr pzObject) override {
        // Addresses, since a slot elsewhere is no part of the object at all.
        const auto nSlot = reinterpret_cast<std::uintptr_t>(TakeCountedPointer());
        // The whole pointer must lie inside: with a part from 1000 to 1016 and pointers of 8
        // bytes, addresses 1000 to 1008 pass. ReadObject has checked that at least one pointer
        // fits, so the subtraction stays at or above m_nFirst.
        if (!pzObject || nSlot < m_nFirst || nSlot > m_nEnd - sizeof(OzmObjectPtr)) return;
        // Compares members, not what they point to: two members that hold the same object give two
        // entries.
        if (std::find(m_zSlots.begin(), m_zSlots.end(), nSlot) != m_zSlots.end()) return;
        m_zSlots.push_back(nSlot);
        m_pzHeld->push_back(std::move(pzObject));
    }

private:
    std::uintptr_t m_nFirst = 0;
    std::uintptr_t m_nEnd = 0;
    std::vector<OzmObjectPtr>* m_pzHeld = nullptr;
    std::vector<std::uintptr_t> m_zSlots;  ///< The members written so far, each of which counts once.
};

/// They outlive the archive that uses them.
struct OzmCountedMemberReader::Files {
    OzuNullFile zFile;
    OzmArchiveMapperForCollect zMapper;
};

OzmCountedMemberReader::OzmCountedMemberReader(const OzmObjectFamily& zFamily) {
    std::vector<OzmRuntimeClass*> zClasses;
    if (const OzmRuntimeClassTablePtr& pzTable = zFamily.GetRuntimeClassTable()) pzTable->GetAllRuntimeClass(&zClasses);
    // Decided once: a class that enters the table later does not change the answer. Without a
    // table the list is empty and the answer is false.
    m_bCallersClasses = std::any_of(zClasses.begin(), zClasses.end(),
                                    [&](auto* pzClass) { return pzClass->GetLibName() != m_strLibName; });
}

// Defined here because deleting Files and Archive needs their full definitions. The archive is the
// later member and so is destroyed before the files it uses.
OzmCountedMemberReader::~OzmCountedMemberReader() = default;

bool OzmCountedMemberReader::ReadObject(OzmObject& zObject, const OzmRuntimeClass* pzClass,
                                        std::vector<OzmObjectPtr>& zHeld) {
    if (!pzClass) return false;
    if (pzClass->GetLibName() == m_strLibName) {
        // Lets Read turn away the next object of this class by comparing pointers, without
        // comparing library names.
        m_pzLastLibraryClass = pzClass;
        return false;
    }
    // The object's own part lies past the library's class beneath it, up to the size of its class.
    const OzmRuntimeClass* pzLibraryClass = pzClass->GetBaseClass();
    // Climbs past all of the caller's classes: if D derives from C and C from the library's L, the
    // own part holds the members of both C and D.
    while (pzLibraryClass && pzLibraryClass->GetLibName() != m_strLibName)
        pzLibraryClass = pzLibraryClass->GetBaseClass();
    if (!pzLibraryClass || pzLibraryClass->GetObjectSize() < 0) return false;
    // The cast to void gives the start of the complete object, from which class sizes count; the
    // OzmObject base need not lie there.
    const auto nStart = reinterpret_cast<std::uintptr_t>(dynamic_cast<const void*>(&zObject));
    const std::uintptr_t nOwnFirst = nStart + pzLibraryClass->GetObjectSize();
    // With a library class of 64 bytes and a class of 80, the own part is bytes 64 to 80. A
    // negative size counts as 0 and fails the next test.
    const std::uintptr_t nEnd = nStart + std::max(pzClass->GetObjectSize(), 0);
    if (nEnd < nOwnFirst + sizeof(OzmObjectPtr)) return false;
    try {
        if (!m_pzFiles) m_pzFiles = std::make_unique<Files>();
        if (!m_pzArchive) {
            // The archive is reused and keeps the family of the object it was made for, so one
            // reader must serve one family.
            m_pzArchive = std::make_unique<Archive>(&m_pzFiles->zFile, &m_pzFiles->zMapper, zObject.GetObjectFamily());
        }
        // Cleared only once a read is certain, so the early returns above leave the caller's list
        // untouched.
        zHeld.clear();
        m_pzArchive->Read(zObject, nOwnFirst, nEnd, zHeld);
        return !zHeld.empty();
    } catch (...) {
        zHeld.clear();
        // The next object starts on a fresh archive, whatever the hook left in this one.
        m_pzArchive.reset();
        // Running out of memory says nothing of what the object holds: the caller is to read it another way.
        if (IsCaughtOutOfMemory()) throw;
        ClearCaught("OzmCountedMemberReader::Read", "what the object holds counts as held from outside");
        return false;
    }
}

}  // namespace ozn
