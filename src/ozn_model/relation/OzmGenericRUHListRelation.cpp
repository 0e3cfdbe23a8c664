#include "ozn/model/element/OzmElement.h"
#include "ozn/model/object/OzmObjectFamily.h"
#include "ozn/model/relation/OzmGenericRUHList.h"
#include "ozn_model/relation/OzmRUHShared.h"
#include "ozn_model/relation/OzmRelationHoldWatch.h"

// Everything here reaches elements by raw pointer: during undo, a header leads to another instance than the one that
// has the hook.

namespace ozn {
namespace {

using Def = OzmGenericRUHListDef;
using Hook = OzmGenericRUHListRelationHook;
using Relation = OzmGenericRUHListRelation;

OzmElement* st_GetRawElement(const Hook* pHook) { return pHook ? pHook->GetRawOwnerElement() : nullptr; }

void st_PreChange(const Hook* pHook) {
    if (OzmElement* pElement = st_GetRawElement(pHook)) pElement->PreChange();
}

OzmRUHReference st_Hold(const Hook* pHook) {
    const OzmElement* pElement = st_GetRawElement(pHook);
    return pElement ? OzmRUHReference::Hold(pElement) : OzmRUHReference();
}

const OzmObjectHeader& st_GetHeader(const Hook* pHook) {
    const OzmElement* pElement = pHook->GetRawOwnerElement();
    OZN_REQUIRE(pElement, "!pElement.IsNull()");
    return *pElement->PrepareObjectHeader();
}

void st_TakeReference(const Hook* pHook) try { st_GetHeader(pHook).IncRef(); } catch (...) {
    RethrowLogged("OzmGenericRUHListObserver::OnPostInsert");
}

void st_ReleaseReference(const Hook* pHook) try { st_GetHeader(pHook).DecRef(); } catch (...) {
    RethrowLogged("OzmGenericRUHListObserver::OnPostErase");
}

/// Takes one side of a dying relation out of its hook, even if a listener objects.
template <class Node>
void st_Unlink(Node* pNode) noexcept try {
    pNode->Detach();
} catch (...) {
    OzuErrorLog::ErrorPush("OzmGenericRUHListRelation::~OzmGenericRUHListRelation", 0, "unexpected exception");
    if (auto* pList = pNode->GetLinkedList()) {
        pList->EraseUnobserved(pNode);
        OzmGenericRUHListObserver::OnPostErase(pList, pNode);
    }
}

}  // namespace

// ---- Observer ----

void OzmGenericRUHListObserver::OnPreInsert(Def::MasterList* pList, Def::MasterNode* pNode) {
    st_PreChange(pList->GetLinkedListOwner());
    st_PreChange(pNode->GetLinkedListNodeOwner()->GetSlaveRelationHook());
}

void OzmGenericRUHListObserver::OnPreInsert(Def::SlaveList* pList, Def::SlaveNode* pNode) {
    st_PreChange(pList->GetLinkedListOwner());
    st_PreChange(pNode->GetLinkedListNodeOwner()->GetMasterRelationHook());
}

void OzmGenericRUHListObserver::NoteHold(const Hook* pHook) noexcept {
    OzmGenericRUHList* pzList = pHook ? pHook->Def::HookNode::GetLinkedListOwner() : nullptr;
    // A list that is noted already belongs to a family that knows of its holds.
    if (!pzList || OzmRelationHoldWatch::FamilyOf(*pzList)) return;
    const OzmElement* pElement = pzList->GetRawOwner();
    OzmObjectFamily* pzFamily = pElement ? pElement->GetObjectFamily() : nullptr;
    if (!pzFamily) return;
    pzFamily->m_bHadRelationHolds = true;
    OzmRelationHoldWatch::Enter(*pzList);
}

// Both ends of a relation that holds either of them are noted: the one it does not hold may close a ring through
// its owners.
void OzmGenericRUHListObserver::OnPostInsert(Def::MasterList* pList, Def::MasterNode* pNode) {
    const Relation* pRelation = pNode->GetLinkedListNodeOwner();
    if (!pRelation->IsIncRefForMasterElement() && !pRelation->IsIncRefForSlaveElement()) return;
    if (pRelation->IsIncRefForMasterElement()) st_TakeReference(pList->GetLinkedListOwner());
    NoteHold(pList->GetLinkedListOwner());
}

void OzmGenericRUHListObserver::OnPostInsert(Def::SlaveList* pList, Def::SlaveNode* pNode) {
    const Relation* pRelation = pNode->GetLinkedListNodeOwner();
    if (!pRelation->IsIncRefForMasterElement() && !pRelation->IsIncRefForSlaveElement()) return;
    if (pRelation->IsIncRefForSlaveElement()) st_TakeReference(pList->GetLinkedListOwner());
    NoteHold(pList->GetLinkedListOwner());
}

void OzmGenericRUHListObserver::OnPostErase(Def::MasterList* pList, Def::MasterNode* pNode) {
    if (pNode->GetLinkedListNodeOwner()->IsIncRefForMasterElement()) st_ReleaseReference(pList->GetLinkedListOwner());
}

void OzmGenericRUHListObserver::OnPostErase(Def::SlaveList* pList, Def::SlaveNode* pNode) {
    if (pNode->GetLinkedListNodeOwner()->IsIncRefForSlaveElement()) st_ReleaseReference(pList->GetLinkedListOwner());
}

// ---- Relation ----

OzmGenericRUHListRelation::OzmGenericRUHListRelation(bool bIncRefForMaster, bool bIncRefForSlave)
    : OzmRyl2ElementHeadInfo(TQ_ELMTYP_GENERIC_RELATION, 0),
      m_bIncRefForMaster(bIncRefForMaster),
      m_bIncRefForSlave(bIncRefForSlave) {}

OzmGenericRUHListRelation::~OzmGenericRUHListRelation() {
    // Neither end may be deleted, and come looking for its relations, while this one is half linked.
    const OzmRUHReferences zHeld{.zSecond = st_Hold(GetSlaveRelationHook()),
                                 .zFirst = st_Hold(GetMasterRelationHook())};
    st_Unlink(GetMasterNode());
    st_Unlink(GetSlaveNode());
}

Hook* OzmGenericRUHListRelation::GetMasterRelationHook() const { return Def::MasterNode::GetLinkedListOwner(); }
Hook* OzmGenericRUHListRelation::GetSlaveRelationHook() const { return Def::SlaveNode::GetLinkedListOwner(); }

OzmElementPtr OzmGenericRUHListRelation::GetElement(const Hook* pHook) { return st_GetRawElement(pHook); }
OzmElementPtr OzmGenericRUHListRelation::GetMasterElement() const { return GetElement(GetMasterRelationHook()); }
OzmElementPtr OzmGenericRUHListRelation::GetSlaveElement() const { return GetElement(GetSlaveRelationHook()); }

Relation* OzmGenericRUHListRelation::GetNextInMaster() const {
    return Def::MasterNode::GetNextNodeAsRing()->GetLinkedListNodeOwner();
}
Relation* OzmGenericRUHListRelation::GetPrevInMaster() const {
    return Def::MasterNode::GetPrevNodeAsRing()->GetLinkedListNodeOwner();
}
Relation* OzmGenericRUHListRelation::GetNextInSlave() const {
    return Def::SlaveNode::GetNextNodeAsRing()->GetLinkedListNodeOwner();
}
Relation* OzmGenericRUHListRelation::GetPrevInSlave() const {
    return Def::SlaveNode::GetPrevNodeAsRing()->GetLinkedListNodeOwner();
}

// ---- Hook ----

OzmGenericRUHListRelationHook::OzmGenericRUHListRelationHook(std::int32_t iMeaningCode)
    : m_iMeaningCode(iMeaningCode) {}

OzmGenericRUHListRelationHook::~OzmGenericRUHListRelationHook() {
    RemoveAllMasterRelation();
    RemoveAllSlaveRelation();
}

OzmElement* OzmGenericRUHListRelationHook::GetRawOwnerElement() const {
    const OzmGenericRUHList* pzList = Def::HookNode::GetLinkedListOwner();
    return pzList ? pzList->GetRawOwner() : nullptr;
}

OzmElementPtr OzmGenericRUHListRelationHook::GetOwnerElement() const { return GetRawOwnerElement(); }

Hook* OzmGenericRUHListRelationHook::GetNextHook() const { return GetNextNodeAsRing()->GetLinkedListNodeOwner(); }
Hook* OzmGenericRUHListRelationHook::GetPrevHook() const { return GetPrevNodeAsRing()->GetLinkedListNodeOwner(); }

Relation* OzmGenericRUHListRelationHook::GetFirstMasterRelation() const { return GetMasterList().GetFirstNodeOwner(); }
Relation* OzmGenericRUHListRelationHook::GetLastMasterRelation() const { return GetMasterList().GetLastNodeOwner(); }
Relation* OzmGenericRUHListRelationHook::GetFirstSlaveRelation() const { return GetSlaveList().GetFirstNodeOwner(); }
Relation* OzmGenericRUHListRelationHook::GetLastSlaveRelation() const { return GetSlaveList().GetLastNodeOwner(); }

void OzmGenericRUHListRelationHook::InsertMasterRelation(Relation* pPos, Relation* pRelation) try {
    GetMasterList().Insert(pPos, pRelation);
} catch (...) {
    RethrowLogged("OzmGenericRUHListRelationHook::InsertMasterRelation");
}

void OzmGenericRUHListRelationHook::InsertSlaveRelation(Relation* pPos, Relation* pRelation) try {
    GetSlaveList().Insert(pPos, pRelation);
} catch (...) {
    RethrowLogged("OzmGenericRUHListRelationHook::InsertSlaveRelation");
}

void OzmGenericRUHListRelationHook::DetachMasterRelation(Relation* pRelation) try {
    const OzmRUHReference zOwner = st_Hold(this);
    GetMasterList().Erase(pRelation);
    if (!pRelation->GetSlaveRelationHook()) delete pRelation;
} catch (...) {
    RethrowLogged("OzmGenericRUHListRelationHook::DetachMasterRelation");
}

void OzmGenericRUHListRelationHook::DetachSlaveRelation(Relation* pRelation) try {
    const OzmRUHReference zOwner = st_Hold(this);
    GetSlaveList().Erase(pRelation);
    if (!pRelation->GetMasterRelationHook()) delete pRelation;
} catch (...) {
    RethrowLogged("OzmGenericRUHListRelationHook::DetachSlaveRelation");
}

bool OzmGenericRUHListRelationHook::RemoveAllMasterRelation() try {
    if (GetMasterRelationSize() == 0) return false;
    const OzmRUHReference zOwner = st_Hold(this);
    while (Relation* pRelation = GetFirstMasterRelation()) delete pRelation;
    return true;
} catch (...) {
    RethrowLogged("OzmGenericRUHListRelationHook::RemoveAllMasterRelation");
}

bool OzmGenericRUHListRelationHook::RemoveAllSlaveRelation() try {
    if (GetSlaveRelationSize() == 0) return false;
    const OzmRUHReference zOwner = st_Hold(this);
    while (Relation* pRelation = GetFirstSlaveRelation()) delete pRelation;
    return true;
} catch (...) {
    RethrowLogged("OzmGenericRUHListRelationHook::RemoveAllSlaveRelation");
}

Relation* OzmGenericRUHListRelationHook::FindRelationInMaster(const Hook* pSlaveHook) const try {
    OZN_REQUIRE(pSlaveHook, "pSlaveHook != NULL");
    OZN_ASSERT(GetMeaningCode() == pSlaveHook->GetMeaningCode());
    if (GetMasterRelationSize() >= pSlaveHook->GetSlaveRelationSize()) {
        return pSlaveHook->GetSlaveList().FindFirst(
            [this](const Relation* pRelation) { return pRelation->GetMasterRelationHook() == this; });
    }
    return GetMasterList().FindFirst(
        [pSlaveHook](const Relation* pRelation) { return pRelation->GetSlaveRelationHook() == pSlaveHook; });
} catch (...) {
    RethrowLogged("OzmGenericRUHListRelationHook::FindRelationInMaster");
}

bool OzmGenericRUHListRelationHook::IsLinkedTo(const Hook* pSlaveHook) const {
    return FindRelationInMaster(pSlaveHook) != nullptr;
}

}  // namespace ozn
