/*
 * Keeps an element's relations to other elements in hooks, one per meaning code and sorted by it,
 * each with a master side and a slave side. MakeRelation puts one relation into two hooks of the
 * same code: the master side of this owner's and the slave side of the far element's. Lookups
 * therefore find the hook first and then the relation. Removal deletes the relation, which takes
 * it out of both sides, and then drops hooks left empty.
 */
#include "ozn/model/relation/OzmGenericRUHList.h"

#include <memory>

#include "ozn/model/element/OzmElement.h"
#include "ozn_model/relation/OzmGenericRUHListSpares.h"
#include "ozn_model/relation/OzmRUHShared.h"
#include "ozn_model/relation/OzmRelationHoldWatch.h"

namespace ozn {
namespace {

using Hook = OzmGenericRUHListRelationHook;
using Relation = OzmGenericRUHListRelation;

/// Moves a node before `pPos`, and announces that to the list's element unless the order stays as it is.
template <class Node>
void st_Move(OzmElement& zElement, Node* pPos, Node* pNode) {
    auto& zList = *pNode->GetLinkedList();
    // A null position means the end, where the dummy node follows the last one. In A B C, moving A
    // before B or C before null changes nothing, so PreChange is not called.
    if (pPos == pNode || pNode->GetNextNode() == (pPos ? pPos : zList.GetDummyNode())) return;
    zElement.PreChange();
    zList.Move(pPos, pNode);
}

std::uint64_t st_Count(const Hook& zHook, bool bCountMaster, bool bCountSlave) {
    return (bCountMaster ? zHook.GetMasterRelationSize() : 0) + (bCountSlave ? zHook.GetSlaveRelationSize() : 0);
}

// Takes a null hook, so the result of a failed lookup can be passed straight in.
Relation* st_GetFirst(const Hook* pHook, bool bMasterSide) {
    if (!pHook) return nullptr;
    return bMasterSide ? pHook->GetFirstMasterRelation() : pHook->GetFirstSlaveRelation();
}

}  // namespace

OzmGenericRUHList::OzmGenericRUHList(OzmElement* pOwner) : m_pOwner(pOwner) {}

OzmGenericRUHList::~OzmGenericRUHList() {
    OzmRelationHoldWatch::Leave(*this);
    RemoveAllRelation();
}

// Gives null for an element that has no list yet; it does not make one.
OzmGenericRUHList* OzmGenericRUHList::FindListOf(const OzmElement& zElement) noexcept {
    return zElement.m_pzGenericRUHList.get();
}

OzmElementPtr OzmGenericRUHList::GetOwner() const { return m_pOwner; }

// ---- Hooks ----

Hook* OzmGenericRUHList::GetFirstRelationHook() const { return GetFirstNodeOwner(); }
Hook* OzmGenericRUHList::GetLastRelationHook() const { return GetLastNodeOwner(); }

Hook* OzmGenericRUHList::FindPosToInsert(std::int32_t iCode) const {
    // Gives the first hook whose code is not below iCode. With hooks 10, 20 and 30, code 20 gives
    // hook 20, 25 gives hook 30, and 40 gives null, which stands for the end.
    return GetListImpl().FindFirst([iCode](const Hook* pHook) { return pHook->GetMeaningCode() >= iCode; });
}

Hook* OzmGenericRUHList::FindRelationHook(std::int32_t iCode) const {
    Hook* pHook = FindPosToInsert(iCode);
    // The position may be that of a higher code, so only an equal one counts as found.
    return pHook && pHook->GetMeaningCode() == iCode ? pHook : nullptr;
}

Hook* OzmGenericRUHList::FindRelationHook(const OzmElement* pElement, std::int32_t iCode) {
    // The element must not be null, but it may lack a list, which reads as having no hook.
    return pElement->m_pzGenericRUHList ? pElement->m_pzGenericRUHList->FindRelationHook(iCode) : nullptr;
}

Hook* OzmGenericRUHList::PrepareRelationHook(std::int32_t iCode, OzmGenericRUHListSpares* pzSpares) try {
    Hook* pPos = FindPosToInsert(iCode);
    if (pPos && pPos->GetMeaningCode() == iCode) return pPos;
    Hook* pHook = pzSpares ? pzSpares->TakeHook(iCode) : new Hook(iCode);
    // Going in before the first higher code keeps the hooks sorted, which FindPosToInsert relies
    // on.
    Insert(pPos, pHook->GetRUHListNode());
    return pHook;
} catch (...) {
    RethrowLogged("OzmGenericRUHList::PrepareRelationHook");
}

void OzmGenericRUHList::CleanHook(Hook* pHook) {
    // A hook serves both sides, so one without master relations stays while it has a slave
    // relation. The caller's pointer may dangle afterwards.
    if (pHook && st_Count(*pHook, true, true) == 0) delete pHook;
}

// ---- Making and removing ----
// Deleting a relation can delete elements, which may come back to this list. So the removals hold the owner, and look
// their hook up anew after each deletion.

Relation* OzmGenericRUHList::MakeRelation(const OzmElementPtr& pzSlave, std::int32_t iCode, bool bIncRefForMaster,
                                          bool bIncRefForSlave, Relation* pPosInMaster, Relation* pPosInSlave,
                                          bool bMoveInMaster, bool bMoveInSlave) {
    return MakeRelation(pzSlave, iCode, bIncRefForMaster, bIncRefForSlave, pPosInMaster, pPosInSlave, bMoveInMaster,
                        bMoveInSlave, nullptr);
}

// A master and slave have at most one relation per code. If it exists, the two reference flags are
// ignored, and it moves only on the sides whose move flag is set. A new relation goes in at both
// positions whatever the move flags say.
Relation* OzmGenericRUHList::MakeRelation(const OzmElementPtr& pzSlave, std::int32_t iCode, bool bIncRefForMaster,
                                          bool bIncRefForSlave, Relation* pPosInMaster, Relation* pPosInSlave,
                                          bool bMoveInMaster, bool bMoveInSlave,
                                          OzmGenericRUHListSpares* pzSpares) try {
    OZN_ASSERT(!pzSlave.IsNull());
    // A link that cannot be made leaves no list or hook behind that it made itself.
    const bool bSlaveHadList = pzSlave->HasGenericRUHList();
    // These stay null for hooks that were there before, so the handler below leaves those alone.
    Hook* pNewMasterHook = nullptr;
    Hook* pNewSlaveHook = nullptr;
    try {
        OzmGenericRUHList* pzSlaveList = OzmGenericRUHListSpares::PrepareList(*pzSlave, pzSpares);
        Hook* pMasterHook = FindRelationHook(iCode);
        if (!pMasterHook) pMasterHook = pNewMasterHook = PrepareRelationHook(iCode, pzSpares);
        // This lookup has to follow the making of the master hook: when an element is linked to
        // itself, it finds that same hook instead of adding a second one with the same code.
        Hook* pSlaveHook = pzSlaveList->FindRelationHook(iCode);
        if (!pSlaveHook) pSlaveHook = pNewSlaveHook = pzSlaveList->PrepareRelationHook(iCode, pzSpares);

        if (Relation* pExisting = pMasterHook->FindRelationInMaster(pSlaveHook)) {
            if (bMoveInMaster) st_Move<MasterNode>(*m_pOwner, pPosInMaster, pExisting);
            if (bMoveInSlave) st_Move<SlaveNode>(*pzSlave, pPosInSlave, pExisting);
            return pExisting;
        }
        // Owned here until both sides have it. If an insertion throws, the relation is destroyed
        // before the handler runs, so a hook made for it can already count as empty.
        std::unique_ptr<Relation> pzRelation(pzSpares ? pzSpares->TakeRelation(bIncRefForMaster, bIncRefForSlave)
                                                      : new Relation(bIncRefForMaster, bIncRefForSlave));
        pMasterHook->InsertMasterRelation(pPosInMaster, pzRelation.get());
        pSlaveHook->InsertSlaveRelation(pPosInSlave, pzRelation.get());
        return pzRelation.release();
    } catch (...) {
        // The hooks go before the list is looked at, since the list is dropped only when it has
        // none.
        CleanHook(pNewMasterHook);
        if (pNewSlaveHook != pNewMasterHook) CleanHook(pNewSlaveHook);
        if (!bSlaveHadList && pzSlave->m_pzGenericRUHList && pzSlave->m_pzGenericRUHList->GetHookCount() == 0) {
            pzSlave->m_pzGenericRUHList.reset();
        }
        throw;
    }
} catch (...) {
    RethrowLogged("OzmGenericRUHList::MakeRelation");
}

bool OzmGenericRUHList::RemoveRelation(const OzmElementPtr& pzSlave, std::int32_t iCode) try {
    Relation* pRelation = FindMasterRelation(pzSlave, iCode);
    if (!pRelation) return false;
    const OzmElement* pSlave = pzSlave.Get();
    // The slave is held too, because its list is searched after the deletion. Members are
    // destroyed in reverse order, so the owner is released first and the slave after it.
    const OzmRUHReferences zHeld{.zSecond = OzmRUHReference::Hold(pSlave), .zFirst = OzmRUHReference::Hold(m_pOwner)};
    delete pRelation;
    CleanHook(FindRelationHook(iCode));
    // If the slave is the owner itself, the line above may have deleted this very hook; the fresh
    // lookup then gives null, which CleanHook accepts.
    CleanHook(FindRelationHook(pSlave, iCode));
    return true;
} catch (...) {
    RethrowLogged("OzmGenericRUHList::RemoveRelation");
}

bool OzmGenericRUHList::RemoveSide(std::int32_t iCode, bool bMasterSide) {
    if (!st_GetFirst(FindRelationHook(iCode), bMasterSide)) return false;
    // Held until the return, as the loop and the cleaning after it still use this list.
    const OzmRUHReference zOwner = OzmRUHReference::Hold(m_pOwner);
    while (Relation* pRelation = st_GetFirst(FindRelationHook(iCode), bMasterSide)) delete pRelation;
    // With two master relations and one slave relation, removing the master side deletes two and
    // keeps the hook for the third.
    CleanHook(FindRelationHook(iCode));
    return true;
}

bool OzmGenericRUHList::RemoveMasterRelationByMeaningCode(std::int32_t iCode) try {
    return RemoveSide(iCode, true);
} catch (...) {
    RethrowLogged("OzmGenericRUHList::RemoveMasterRelationByMeaningCode");
}

bool OzmGenericRUHList::RemoveSlaveRelationByMeaningCode(std::int32_t iCode) try {
    return RemoveSide(iCode, false);
} catch (...) {
    RethrowLogged("OzmGenericRUHList::RemoveSlaveRelationByMeaningCode");
}

void OzmGenericRUHList::RemoveAllRelation() try {
    if (GetHookCount() == 0) return;
    const OzmRUHReference zOwner = OzmRUHReference::Hold(m_pOwner);
    while (Hook* pHook = GetFirstRelationHook()) {
        // Master relations go first, then slave ones, and a hook with neither gives null and is
        // deleted itself. One relation on each side, to different elements, thus takes three
        // passes.
        if (Relation* pRelation = st_GetFirst(pHook, pHook->GetMasterRelationSize() != 0)) {
            delete pRelation;
        } else {
            delete pHook;
        }
    }
} catch (...) {
    RethrowLogged("OzmGenericRUHList::RemoveAllRelation");
}

// ---- Reading ----

Relation* OzmGenericRUHList::FindMasterRelation(const OzmElementPtr& pzSlave, std::int32_t iCode) const try {
    OZN_ASSERT(!pzSlave.IsNull());
    const Hook* pMasterHook = FindRelationHook(iCode);
    const Hook* pSlaveHook = FindRelationHook(pzSlave.Get(), iCode);
    // A relation sits in a hook at both ends, so a missing hook at either one already means there
    // is none.
    return pMasterHook && pSlaveHook ? pMasterHook->FindRelationInMaster(pSlaveHook) : nullptr;
} catch (...) {
    RethrowLogged("OzmGenericRUHList::FindMasterRelation");
}

Relation* OzmGenericRUHList::GetFirstMasterRelation(std::int32_t iCode) const {
    return st_GetFirst(FindRelationHook(iCode), true);
}

Relation* OzmGenericRUHList::GetFirstSlaveRelation(std::int32_t iCode) const {
    return st_GetFirst(FindRelationHook(iCode), false);
}

Relation* OzmGenericRUHList::GetLastMasterRelation(std::int32_t iCode) const {
    const Hook* pHook = FindRelationHook(iCode);
    return pHook ? pHook->GetLastMasterRelation() : nullptr;
}

Relation* OzmGenericRUHList::GetLastSlaveRelation(std::int32_t iCode) const {
    const Hook* pHook = FindRelationHook(iCode);
    return pHook ? pHook->GetLastSlaveRelation() : nullptr;
}

Relation* OzmGenericRUHList::GetWholeLastMasterRelation() const {
    // Steps back once from the end, with the iterator set to take master relations only.
    return (--OzmGenericRUHListIterator::GetEndIterator(this, true, false, 0)).GetCurrentRelation();
}

Relation* OzmGenericRUHList::GetWholeLastSlaveRelation() const {
    return (--OzmGenericRUHListIterator::GetEndIterator(this, false, true, 0)).GetCurrentRelation();
}

std::uint64_t OzmGenericRUHList::GetListSize(std::int32_t iCode, bool bCountMaster, bool bCountSlave) const {
    const Hook* pHook = FindRelationHook(iCode);
    return pHook ? st_Count(*pHook, bCountMaster, bCountSlave) : 0;
}

std::uint64_t OzmGenericRUHList::GetWholeListSize(bool bCountMaster, bool bCountSlave) const {
    std::uint64_t nSize = 0;
    // A relation of an element to itself is on both sides of its hook, so it counts twice when
    // both sides are asked for.
    for (const Hook* pHook : GetListImpl()) nSize += st_Count(*pHook, bCountMaster, bCountSlave);
    return nSize;
}

OzmReadableGruhList OzmGenericRUHList::GetReadableGruhList(std::int32_t iCode, bool bMasterSide) const {
    // The hook passed on is null when the code has none.
    return {this, FindRelationHook(iCode), bMasterSide};
}

OzmGenericRUHListIterator OzmGenericRUHList::GetWholeBeginIterator(bool bIncludeMaster, bool bIncludeSlave) const {
    auto it = OzmGenericRUHListIterator::GetEndIterator(this, bIncludeMaster, bIncludeSlave, 0);
    // The end iterator already carries the list and the chosen sides; this moves it from there
    // into the list.
    it.EnterList(true);
    return it;
}

}  // namespace ozn
