/*
 * Keeps an element's generic relations in a list object that is built only when a caller first
 * needs one to work on. The reading, counting and collecting functions take a missing list to mean
 * that there are no relations, and do not build one. Relations are grouped by an integer meaning
 * code: the session gives the code for a string key, and the collectors turn codes back into keys.
 * Each relation has a direction, and the element whose list is asked to make it becomes the
 * master.
 */
#include "ozn/model/element/OzmElement.h"
#include "ozn/model/object/OzmObjectPlugin.h"
#include "ozn/model/relation/OzmGenericRUHList.h"
#include "ozn/model/session/OzmModelSession.h"
#include "ozn/utility/text/OzuUnicodeUtil.h"

namespace ozn {

// The element keeps ownership, so callers get a bare pointer that goes bad once
// DeleteGenericRUHList has run. A call after that builds a fresh list.
OzmGenericRUHList* OzmElement::GetGenericRUHList() try {
    if (!m_pzGenericRUHList) m_pzGenericRUHList = std::make_unique<OzmGenericRUHList>(this);
    return m_pzGenericRUHList.get();
} catch (...) {
    RethrowLogged("OzmElement::GetGenericRUHList");
}

void OzmElement::DeleteGenericRUHList() {
    // The relations go first, so that an undo record written meanwhile still finds the list.
    RemoveAllGruhPair();
    // If removing the relations throws, this is not reached and the list stays with what is left
    // in it.
    m_pzGenericRUHList.reset();
}

// ---- Meaning codes ----

std::int32_t OzmElement::PrepareGruhMeaningCode(const OzuString& strKey) const try {
    OzmModelSession* pzSession = GetModelSessionRawPointer();
    // An element that belongs to no session cannot turn a key into a code, so every overload, and
    // the search by property key, fails here for it.
    OZN_REQUIRE(pzSession, "pzSession != NULL");
    // The category has to be the one that GetGruhKeyStringFromMeaningCode passes, or a code would
    // not lead back to its key.
    return pzSession->PrepareMeaningCode(OzmSingleton::CODE_CATEGORY_GENERIC_RELATION, strKey);
} catch (...) {
    RethrowLogged("OzmElement::PrepareGruhMeaningCode");
}

std::int32_t OzmElement::PrepareGruhMeaningCode(const std::string& strKey) const {
    // The charset is chosen anew from the bytes of each key: UTF-8 if they can be read as such,
    // otherwise the current charset mode.
    const bool bUTF8 = OzuUnicodeUtil::IsProcessableAsUTF8String(strKey);
    return PrepareGruhMeaningCode(OzuString(strKey, bUTF8 ? OZU_CHARSET_UTF8 : OzuString::GetCharSetMode()));
}

std::int32_t OzmElement::PrepareGruhMeaningCode(const char* pcKey) const {
    // Building a std::string from a null pointer is undefined, so a null key is looked up as the
    // empty key.
    return PrepareGruhMeaningCode(std::string(pcKey ? pcKey : ""));
}

OzuString OzmElement::GetGruhKeyStringFromMeaningCode(std::int32_t iCode) try {
    // Asks the singleton and not the session, so unlike the way from key to code it works for an
    // element without a session.
    return OzmSingleton::GetInstance()->GetKeyFromMeaningCodeForOznInternalUse(
        OzmSingleton::CODE_CATEGORY_GENERIC_RELATION, iCode);
} catch (...) {
    RethrowLogged("OzmElement::GetGruhKeyStringFromMeaningCode");
}

// ---- Making, finding and removing ----

OzmGenericRUHListRelation* OzmElement::InsertGruhPair(const OzmElementPtr& pzSlaveElem, std::int32_t iCode,
                                                      bool bIncRefForMaster, bool bIncRefForSlave,
                                                      const OzmElementPtr& pzPosElem) {
    OZN_ASSERT(!pzSlaveElem.IsNull());
    // The plug-in may refuse the link, so callers must expect null. Asking before the list is
    // built means that a refusal leaves no empty list behind.
    if (!GetObjectPlugin()->OnCanLinkToGenericRUHList(this, pzSlaveElem)) return nullptr;
    // Has to be read before the next line, which builds the list. The handler below may drop only
    // a list that this call made, since others may hold pointers to an older one.
    const bool bHadList = HasGenericRUHList();
    OzmGenericRUHList* pzList = GetGenericRUHList();
    try {
        // The position is the relation from this element to pzPosElem under the same code. If
        // there is none, pzPos is null, just as when no position was given, and the pair is still
        // made.
        OzmGenericRUHListRelation* pzPos = pzPosElem ? pzList->FindMasterRelation(pzPosElem, iCode) : nullptr;
        return pzList->MakeRelation(pzSlaveElem, iCode, bIncRefForMaster, bIncRefForSlave, pzPos, nullptr, true, true);
    } catch (...) {
        // A pair that was not made leaves the element as it was.
        if (!bHadList && pzList->GetHookCount() == 0) m_pzGenericRUHList.reset();
        throw;
    }
}

OzmGenericRUHListRelation* OzmElement::AddGruhPair(const OzmElementPtr& pzSlaveElem, std::int32_t iCode,
                                                   bool bIncRefForMaster, bool bIncRefForSlave) {
    return InsertGruhPair(pzSlaveElem, iCode, bIncRefForMaster, bIncRefForSlave, nullptr);
}

bool OzmElement::RemoveGruhPair(const OzmElementPtr& pzSlaveElem, std::int32_t iCode) {
    OZN_ASSERT(!pzSlaveElem.IsNull());
    return GetGenericRUHList()->RemoveRelation(pzSlaveElem, iCode);
}

void OzmElement::RemoveAllMasterGruhPairByMeaningCode(std::int32_t iCode) try {
    // Only relations under this code in which this element is the master go. Without a list there
    // is nothing to remove, and none is built for it.
    if (m_pzGenericRUHList) m_pzGenericRUHList->RemoveMasterRelationByMeaningCode(iCode);
} catch (...) {
    RethrowLogged("OzmElement::RemoveAllMasterGruhPairByMeaningCode");
}

void OzmElement::RemoveAllSlaveGruhPairByMeaningCode(std::int32_t iCode) try {
    // The counterpart for relations in which this element is the slave; those it masters under the
    // same code stay.
    if (m_pzGenericRUHList) m_pzGenericRUHList->RemoveSlaveRelationByMeaningCode(iCode);
} catch (...) {
    RethrowLogged("OzmElement::RemoveAllSlaveGruhPairByMeaningCode");
}

void OzmElement::RemoveAllGruhPair() try {
    if (m_pzGenericRUHList) m_pzGenericRUHList->RemoveAllRelation();
} catch (...) {
    RethrowLogged("OzmElement::RemoveAllGruhPair");
}

OzmGenericRUHListRelation* OzmElement::FindConnectingRelation(std::int32_t iCode,
                                                              const OzmElementPtr& pzSlaveElem) const try {
    OZN_ASSERT(!pzSlaveElem.IsNull());
    // Looks in one direction only: a relation in which pzSlaveElem is the master and this element
    // the slave is not found. Null means no such relation.
    return m_pzGenericRUHList ? m_pzGenericRUHList->FindMasterRelation(pzSlaveElem, iCode) : nullptr;
} catch (...) {
    RethrowLogged("OzmElement::FindConnectingRelation");
}

OzmGenericRUHListRelation* OzmElement::FindConnectingRelation(const OzmPropertyKey& zKey,
                                                              const OzmElementPtr& pzSlaveElem) const try {
    return FindConnectingRelation(PrepareGruhMeaningCode(zKey.GetString()), pzSlaveElem);
} catch (...) {
    RethrowLogged("OzmElement::FindConnectingRelation");
}

// ---- Walking and counting ----

OzmGenericRUHListIterator OzmElement::GetWholeBegin(bool bIncludeMaster, bool bIncludeSlave) const {
    // Without a list the walk starts at its own end, so a loop over it does nothing. The 0 stands
    // in for a code, as a whole walk is not tied to one.
    return m_pzGenericRUHList ? m_pzGenericRUHList->GetWholeBeginIterator(bIncludeMaster, bIncludeSlave)
                              : GetEnd(bIncludeMaster, bIncludeSlave, 0);
}

OzmGenericRUHListIterator OzmElement::GetBegin(std::int32_t iCode, bool bMasterSide) const {
    const OzmReadableGruhList zList = GetGruhList(iCode, bMasterSide);
    // An end iterator takes one flag per side, so bMasterSide = true becomes the pair true, false.
    // The returned iterator outlives zList, so it must not depend on that local object.
    return zList.empty() ? GetEnd(bMasterSide, !bMasterSide, iCode) : zList.begin();
}

OzmGenericRUHListIterator OzmElement::GetEnd(bool bIncludeMaster, bool bIncludeSlave, std::int32_t iCode) const {
    // The list pointer may be null here, and GetEndIterator has to accept that.
    return OzmGenericRUHListIterator::GetEndIterator(m_pzGenericRUHList.get(), bIncludeMaster, bIncludeSlave, iCode);
}

OzmReadableGruhList OzmElement::GetGruhList(std::int32_t iCode, bool bMasterSide) const {
    return m_pzGenericRUHList ? m_pzGenericRUHList->GetReadableGruhList(iCode, bMasterSide) : OzmReadableGruhList();
}

std::uint64_t OzmElement::GetGruhWholeListSize(bool bCountMaster, bool bCountSlave) const {
    return m_pzGenericRUHList ? m_pzGenericRUHList->GetWholeListSize(bCountMaster, bCountSlave) : 0;
}

std::uint64_t OzmElement::GetGruhListSize(std::int32_t iCode, bool bCountMaster, bool bCountSlave) const {
    return m_pzGenericRUHList ? m_pzGenericRUHList->GetListSize(iCode, bCountMaster, bCountSlave) : 0;
}

// ---- Collectors ----

void OzmElement::CollectAllMeaningCode(std::vector<std::int32_t>* pzCodes) const {
    // Comes before the check of pzCodes, so a null vector is refused only if the element has a
    // list.
    if (!m_pzGenericRUHList) return;
    OZN_REQUIRE(pzCodes, "pzCodes != NULL");
    // Codes are appended and what the vector held stays. A hook counts even when it has no
    // relations left, unlike in CollectListKeys.
    for (const auto* pzHook : m_pzGenericRUHList->GetHooks()) pzCodes->push_back(pzHook->GetMeaningCode());
}

void OzmElement::CollectListKeys(bool bMasterSide, std::set<OzmPropertyKey>* pzKeys) const {
    if (!m_pzGenericRUHList) return;
    OZN_REQUIRE(pzKeys, "pzKeys != NULL");
    for (const auto* pzHook : m_pzGenericRUHList->GetHooks()) {
        const std::uint64_t nSize = bMasterSide ? pzHook->GetMasterRelationSize() : pzHook->GetSlaveRelationSize();
        // A hook serves both sides, so one with two master relations and no slave relation gives
        // its key to the master set only. The set is added to, not cleared.
        if (nSize != 0) pzKeys->emplace(GetGruhKeyStringFromMeaningCode(pzHook->GetMeaningCode()));
    }
}

void OzmElement::CollectAllMasterListKey(std::set<OzmPropertyKey>* pzKeys) const try {
    CollectListKeys(true, pzKeys);
} catch (...) {
    RethrowLogged("OzmElement::CollectAllMasterListKey");
}

void OzmElement::CollectAllSlaveListKey(std::set<OzmPropertyKey>* pzKeys) const try {
    CollectListKeys(false, pzKeys);
} catch (...) {
    RethrowLogged("OzmElement::CollectAllSlaveListKey");
}

}  // namespace ozn
