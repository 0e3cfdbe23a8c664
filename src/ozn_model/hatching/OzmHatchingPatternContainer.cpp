/*
 * Keeps a model's hatching patterns in a map ordered by id, together with a counter from which new
 * ids are drawn. Patterns that leave lose their session and, while undo is enabled, are set aside
 * so that an undo can bring back the same objects. Reading has three forms: replacing the contents
 * for a document, restoring them for an undo, and merging stored patterns into those present. All
 * three share one reader, which binds every stored symbol to the pattern that ends up in use.
 */
#include "ozn/model/hatching/OzmHatchingPatternContainer.h"

#include <algorithm>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/element/OzmModel.h"
#include "ozn/model/session/OzmModelSession.h"
#include "ozn/model/undo/OzmUndoManager.h"
#include "ozn/utility/error/OzuGuard.h"

namespace ozn {

namespace {

// MergeFrom and the reading operator both log under this name.
constexpr const char* READER_NAME = "operator>>(OzmArchive, OzmHatchingPatternContainer)";

}  // namespace

OzmHatchingPatternContainer::OzmHatchingPatternContainer(const OzmSmartPtr<OzmModel, 0>& pzModel)
    : m_pzModel(pzModel.Get()) {}

// The patterns stay valid: a model that has just been loaded shares them with the session's own.
OzmHatchingPatternContainer::~OzmHatchingPatternContainer() = default;

// Null when there is no model; patterns are then created without a session.
OzmModelSession* OzmHatchingPatternContainer::GetModelSession() const {
    return m_pzModel ? m_pzModel->GetModelSession().Get() : nullptr;
}

// The new pattern is not in the map yet and still needs its id.
OzmHatchingPatternPtr OzmHatchingPatternContainer::CreateHatchingPattern() const {
    return new OzmHatchingPattern(GetModelSession());
}

// The map key is taken from the pattern, so its id must be set beforehand and must be free:
// emplace keeps the present entry when the id is taken.
void OzmHatchingPatternContainer::AddHatchingPattern(const OzmHatchingPatternPtr& pzPattern) {
    m_zPatterns.emplace(pzPattern->GetId(), pzPattern);
    m_iLastId = std::max(m_iLastId, pzPattern->GetId());
}

// Counts on from the highest id handed out and does not fill gaps: after ids 1 and 5 comes 6, even
// once pattern 5 has been removed.
std::int32_t OzmHatchingPatternContainer::GetNextId() const {
    OZN_ASSERT(m_iLastId < std::numeric_limits<std::int32_t>::max());
    return m_iLastId + 1;
}

OzmHatchingPatternPtr OzmHatchingPatternContainer::CreatePattern(const std::string& strName) try {
    OzmHatchingPatternPtr pzPattern = CreateHatchingPattern();
    pzPattern->Init(GetNextId(), strName);
    AddHatchingPattern(pzPattern);
    return pzPattern;
} catch (...) {
    RethrowLogged("OzmHatchingPatternContainer::CreatePattern");
}

// Makes a new pattern even if an equal one is present, unlike PrepareCopy.
OzmHatchingPatternPtr OzmHatchingPatternContainer::CopyPattern(const OzmHatchingPatternPtr& pzOriginal) try {
    OzmHatchingPatternPtr pzPattern = CreateHatchingPattern();
    pzPattern->CopyPatternFrom(pzOriginal);
    pzPattern->m_strName = pzOriginal->m_strName;  // GetName would lose the characters that the code page lacks.
    pzPattern->SetId(GetNextId());
    AddHatchingPattern(pzPattern);
    return pzPattern;
} catch (...) {
    RethrowLogged("OzmHatchingPatternContainer::CopyPattern");
}

// Finds or makes the counterpart of a pattern without touching the container: new copies gather in
// zCopies until AddCopies takes them over. Equal patterns are reused, first from the container and
// then from earlier copies.
OzmHatchingPatternPtr OzmHatchingPatternContainer::PrepareCopy(const OzmHatchingPatternPtr& pzOriginal,
                                                               Copies& zCopies) const try {
    if (OzmHatchingPatternPtr pzSame = FindSamePattern(pzOriginal)) return pzSame;
    for (const auto& [iId, pzCopy] : zCopies) {
        if (AreInterchangeable(pzCopy, pzOriginal)) return pzCopy;
    }
    OZN_ASSERT(zCopies.empty() || zCopies.rbegin()->first < std::numeric_limits<std::int32_t>::max());
    // With the counter at 4, the first copy gets 5 and the next 6. These ids are only reserved in
    // zCopies, so no pattern may be added to the container before AddCopies runs.
    const std::int32_t iId = zCopies.empty() ? GetNextId() : zCopies.rbegin()->first + 1;
    OzmHatchingPatternPtr pzPattern = CreateHatchingPattern();
    pzPattern->CopyPatternFrom(pzOriginal);
    pzPattern->m_strName = pzOriginal->m_strName;
    pzPattern->SetId(iId);
    zCopies.emplace(iId, pzPattern);
    return pzPattern;
} catch (...) {
    RethrowLogged("OzmHatchingPatternContainer::PrepareCopy");
}

void OzmHatchingPatternContainer::AddCopies(Copies& zCopies) {
    if (zCopies.empty()) return;
    // The highest id has to be read before the merge, which moves the entries out of zCopies.
    m_iLastId = std::max(m_iLastId, zCopies.rbegin()->first);
    // Moves the map nodes instead of allocating new ones, so the copies prepared earlier go in
    // without a further allocation.
    m_zPatterns.merge(zCopies);
}

void OzmHatchingPatternContainer::RemoveHatchingPatternFromMap(OzmHatchingPatternPtr pzHatchingPattern) try {
    OZN_ASSERT(!pzHatchingPattern.IsNull());
    const auto it = m_zPatterns.find(pzHatchingPattern->GetId());
    OZN_REQUIRE(it != m_zPatterns.end(), "Container don't have the target HatchingPattern");
    // Has to come before the erase, since Retire works on a reference to the pointer held in the
    // map.
    Retire(it->second);
    m_zPatterns.erase(it);
    // The lookup went by id, so the argument may be another object than the one in the map; it
    // loses its session too. The counter stays, which keeps the id from being handed out again.
    pzHatchingPattern->SetModelSessionForOznInternalUse(nullptr);
} catch (...) {
    RethrowLogged("OzmHatchingPatternContainer::RemoveHatchingPatternFromMap");
}

void OzmHatchingPatternContainer::Clear() {
    for (const auto& [iId, pzPattern] : m_zPatterns) Retire(pzPattern);
    m_zPatterns.clear();
    // Ids start over at 1 after this, which is why the old patterns must have lost their session
    // by then.
    m_iLastId = 0;
}

void OzmHatchingPatternContainer::ShareContentsOf(const OzmHatchingPatternContainer& zSource) {
    for (const auto& [iId, pzPattern] : m_zPatterns) {
        // A pattern that the source holds as the same object under the same id stays in use, so it
        // must keep its session. Only the others are retired.
        if (zSource.FindHatchingPattern(iId) != pzPattern) Retire(pzPattern);
    }
    m_zPatterns = zSource.m_zPatterns;
    m_iLastId = zSource.m_iLastId;
}

void OzmHatchingPatternContainer::Retire(const OzmHatchingPatternPtr& pzPattern) {
    const OzmModelSession* pzSession = GetModelSession();
    const OzmUndoManager* pzUndoManager = pzSession ? pzSession->GetUndoManager() : nullptr;
    // Keeps the object itself for RestoreFrom. There is one place per id, so a pattern retired
    // later under the same id takes over from the earlier one.
    if (pzUndoManager && pzUndoManager->IsEnable()) m_zRetired[pzPattern->GetId()] = pzPattern;
    // Were it still valid, values made from it would name whichever pattern has its id next.
    pzPattern->SetModelSessionForOznInternalUse(nullptr);
}

OzmHatchingPatternPtr OzmHatchingPatternContainer::FindHatchingPattern(std::int32_t iId) const {
    const auto it = m_zPatterns.find(iId);
    return it != m_zPatterns.end() ? it->second : nullptr;
}

OzmHatchingPatternPtr OzmHatchingPatternContainer::Find(const std::string& strName) const try {
    // Names need not be unique; the map order makes the match with the lowest id win.
    for (const auto& [iId, pzPattern] : m_zPatterns) {
        if (pzPattern->GetName() == strName) return pzPattern;
    }
    return nullptr;
} catch (...) {
    RethrowLogged("OzmHatchingPatternContainer::Find");
}

std::vector<OzmHatchingPatternPtr> OzmHatchingPatternContainer::FindAll(const std::string& strName) const try {
    std::vector<OzmHatchingPatternPtr> zFound;
    for (const auto& [iId, pzPattern] : m_zPatterns) {
        if (pzPattern->GetName() == strName) zFound.push_back(pzPattern);
    }
    return zFound;
} catch (...) {
    RethrowLogged("OzmHatchingPatternContainer::FindAll");
}

bool OzmHatchingPatternContainer::AreInterchangeable(const OzmHatchingPatternPtr& pzA,
                                                     const OzmHatchingPatternPtr& pzB) {
    // Compares the full UTF-8 names, since names that differ only in characters missing from the
    // code page would look alike through GetName. Ids play no part.
    return pzA->IsSamePattern(pzB) && pzA->m_strName.GetUTF8String() == pzB->m_strName.GetUTF8String();
}

// Returns the match with the lowest id, or null if there is none.
OzmHatchingPatternPtr OzmHatchingPatternContainer::FindSamePattern(const OzmHatchingPatternPtr& pzPattern) const try {
    OZN_ASSERT(!pzPattern.IsNull());
    for (const auto& [iId, pzCandidate] : m_zPatterns) {
        if (AreInterchangeable(pzCandidate, pzPattern)) return pzCandidate;
    }
    return nullptr;
} catch (...) {
    RethrowLogged("OzmHatchingPatternContainer::FindSamePattern");
}

std::size_t OzmHatchingPatternContainer::GetAllHatchingPattern(std::vector<OzmHatchingPatternPtr>* pzPatterns) const
    try {
    // A null argument is allowed and asks for the count alone. Otherwise the previous contents of
    // the vector are dropped.
    if (pzPatterns) {
        pzPatterns->clear();
        for (const auto& [iId, pzPattern] : m_zPatterns) pzPatterns->push_back(pzPattern);
    }
    return m_zPatterns.size();
} catch (...) {
    RethrowLogged("OzmHatchingPatternContainer::GetAllHatchingPattern");
}

OzuRefCountPtr<OzmHatchingPatternSymbolMapper> OzmHatchingPatternContainer::MakeHatchingPatternSymbolMapper() const
    try {
    OzmModelSession* pzModelSession = GetModelSession();
    // The mapper is built on the session, so a container without a model cannot make one.
    OZN_ASSERT(pzModelSession != NULL);
    OzuRefCountPtr<OzmHatchingPatternSymbolMapper> pzMapper = new OzmHatchingPatternSymbolMapper(pzModelSession);
    for (const auto& [iId, pzPattern] : m_zPatterns) pzMapper->MapPointerSymbol(pzPattern->MakeSymbolById(iId), iId);
    return pzMapper;
} catch (...) {
    RethrowLogged("OzmHatchingPatternContainer::MakeHatchingPatternSymbolMapper");
}

void OzmHatchingPatternContainer::Serialize(OzmArchive& ar) try {
    if (ar.IsStoring()) {
        ar << *this;
    } else {
        ar >> *this;
    }
} catch (...) {
    RethrowLogged("OzmHatchingPatternContainer::Serialize");
}

// Handles symbols alone, without pattern contents. No count is written, so on loading the number
// of symbols has to come from pzSymbolTable, which storing does not use.
void OzmHatchingPatternContainer::SerializeForRyl3_3(OzmArchive& ar,
                                                     const OzuRefCountPtr<OzmPointerSymbolTable>& pzSymbolTable) try {
    if (ar.IsStoring()) {
        for (const auto& [iId, pzPattern] : m_zPatterns) ar.SerializePointerSymbolForRyl3_3(pzPattern.Get());
        return;
    }
    OZN_ASSERT(!pzSymbolTable.IsNull());
    for (std::int32_t i = 0; i < pzSymbolTable->GetHatchingPatternSymbolSize(); ++i)
        ar.SerializePointerSymbolForRyl3_3(nullptr);
} catch (...) {
    RethrowLogged("OzmHatchingPatternContainer::SerializeForRyl3_3");
}

// Writes the count, then each pattern followed by its symbol, and the counter last; ReadPatterns
// relies on this order. Retired patterns are not written.
OzmArchive& operator<<(OzmArchive& ar, const OzmHatchingPatternContainer& zContainer) try {
    ar.WriteSerializeSize_t(zContainer.m_zPatterns.size());
    for (const auto& [iId, pzPattern] : zContainer.m_zPatterns) {
        pzPattern->Serialize(ar);
        ar.SerializePointerSymbol(pzPattern.Get());
    }
    return ar << zContainer.m_iLastId;
} catch (...) {
    RethrowLogged("operator<<(OzmArchive, OzmHatchingPatternContainer)");
}

/// Hands each stored pattern to `fnPlace`, and binds its symbol to the pattern of this container that `fnPlace`
/// returns for it. Returns the stored id counter.
template <class Place>
std::int32_t OzmHatchingPatternContainer::ReadPatterns(OzmArchive& ar, Place fnPlace) {
    // The ids must be unique within one archive, because the map holds one pattern per id: stored
    // ids 1, 2, 2 fail at the third.
    std::set<std::int32_t> zStoredIds;
    for (std::uint64_t nLeft = ar.ReadCount<std::int64_t>(); nLeft > 0; --nLeft) {
        const OzmHatchingPatternPtr pzStored = CreateHatchingPattern();
        pzStored->Serialize(ar);
        // Ids start at 1: a value that names pattern 0 names none, as undo records write it.
        if (pzStored->GetId() <= 0 || !zStoredIds.insert(pzStored->GetId()).second) ar.Fail();
        // Binds to the pattern that was returned, not to the one just read, which may have been
        // dropped in favour of an equal one.
        ar.SerializePointerSymbol(fnPlace(pzStored).Get());
    }
    return ar.ReadValue<std::int32_t>();
}

// The old patterns leave before anything is read, so a failed read does not bring them back,
// unlike in RestoreFrom.
void OzmHatchingPatternContainer::ReplaceFrom(OzmArchive& ar) {
    Clear();
    const std::int32_t iStoredLastId = ReadPatterns(ar, [this](const OzmHatchingPatternPtr& pzStored) {
        // Equal patterns are folded into one: if stored patterns 1 and 2 match, the symbol of 2 is
        // bound to pattern 1 and 2 is not added.
        if (OzmHatchingPatternPtr pzEarlier = FindSamePattern(pzStored)) return pzEarlier;
        AddHatchingPattern(pzStored);
        return pzStored;
    });
    // Folding can leave the highest ids unused, and the stored counter still keeps them from being
    // given out again.
    m_iLastId = std::max(m_iLastId, iStoredLastId);
}

void OzmHatchingPatternContainer::RestoreFrom(OzmArchive& ar) {
    // Everything is read aside first, so that a step that fails leaves the patterns as they were. The present patterns
    // leave, as by Clear, and a stored pattern whose id left earlier brings that very object back.
    const OzmModelSession* pzSession = GetModelSession();
    const OzmUndoManager* pzUndoManager = pzSession ? pzSession->GetUndoManager() : nullptr;
    PatternMap zRetired = m_zRetired;
    if (pzUndoManager && pzUndoManager->IsEnable()) {
        // Overwrites any older retired object with the same id, so the present pattern is the one
        // that is revived.
        for (const auto& [iId, pzPattern] : m_zPatterns) zRetired[iId] = pzPattern;
    }
    PatternMap zRestored;
    std::vector<std::pair<OzmHatchingPatternPtr, OzmHatchingPatternPtr>> zRevived;  // the object and what it holds
    const std::int32_t iLastId = ReadPatterns(ar, [&](OzmHatchingPatternPtr pzPattern) {
        // Taking the entry out matters, as a revived pattern is no longer retired. With undo
        // enabled, patterns 1 and 2 present, 3 retired and 1 and 3 stored, both 1 and 3 are
        // revived and 2 remains retired.
        if (auto zLeft = zRetired.extract(pzPattern->GetId())) {
            zRevived.emplace_back(zLeft.mapped(), pzPattern);
            // Symbols are bound to the old object, so pointers to it that are still held elsewhere
            // name the restored pattern.
            pzPattern = zLeft.mapped();
        }
        zRestored.emplace(pzPattern->GetId(), pzPattern);
        return pzPattern;
    });

    // From here on nothing can fail.
    for (const auto& [iId, pzPattern] : m_zPatterns) pzPattern->SetModelSessionForOznInternalUse(nullptr);
    for (auto& [pzObject, pzStored] : zRevived) {
        pzObject->m_iId = pzStored->m_iId;
        pzObject->m_strName = std::move(pzStored->m_strName);
        pzObject->m_zSubpatterns = std::move(pzStored->m_zSubpatterns);
        pzObject->m_zModelSession = std::move(pzStored->m_zModelSession);
    }
    m_zPatterns.swap(zRestored);
    m_zRetired.swap(zRetired);
    // Taken as stored, not as a maximum, so that undoing a creation also gives back its id: if the
    // counter went from 4 to 5, it returns to 4.
    m_iLastId = iLastId;
}

// Adds what is missing and leaves present patterns alone. It needs a model, since each change is
// announced to it first.
void OzmHatchingPatternContainer::MergeFrom(OzmArchive& ar) try {
    const std::int32_t iStoredLastId = ReadPatterns(ar, [this](const OzmHatchingPatternPtr& pzStored) {
        OzmHatchingPatternPtr pzPresent = FindHatchingPattern(pzStored->GetId());
        // The pattern with the same id is tried first, so that a stored reference keeps its id
        // where possible; after that, any equal pattern will do.
        if (!pzPresent || !AreInterchangeable(pzPresent, pzStored)) pzPresent = FindSamePattern(pzStored);
        if (pzPresent) return pzPresent;

        // Called only once it is certain that a pattern will be added, and before the map or the
        // counter changes.
        m_pzModel->PreChange();
        // An id up to the counter may be free, yet values can still name the pattern that had it.
        pzStored->SetId(std::max(pzStored->GetId(), GetNextId()));
        AddHatchingPattern(pzStored);
        return pzStored;
    });
    // The counter can rise even if no pattern was added, so this change is announced separately.
    if (iStoredLastId > m_iLastId) {
        m_pzModel->PreChange();
        m_iLastId = iStoredLastId;
    }
} catch (...) {
    RethrowLogged(READER_NAME);
}

OzmArchive& operator>>(OzmArchive& ar, OzmHatchingPatternContainer& zContainer) try {
    // An undo has to bring back the same objects, while a document load can start from new ones.
    if (ar.IsUndoing()) {
        zContainer.RestoreFrom(ar);
    } else {
        zContainer.ReplaceFrom(ar);
    }
    return ar;
} catch (...) {
    RethrowLogged(READER_NAME);
}

}  // namespace ozn
