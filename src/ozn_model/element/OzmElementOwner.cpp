/*
 * Gives an element a child scope for attributes, aliases and references, and keeps the references
 * that wait for an alias not yet loaded. Most calls for the contents go straight to the scope,
 * which does the listing and numbering. Attributes are copied in two passes tied together by an
 * OzmElementMap: first the attributes, then the relations between them. The waiting references
 * hang in a list that the owner itself is, through a base class. PostLoadAlias binds them once
 * their path is loaded, and PrepareToPostLoadAlias, called beforehand, notes what
 * TakeBackPostLoadAlias needs to undo that.
 */
#include "ozn/model/element/OzmElementOwner.h"

#include "ozn/model/attribute/OzmAttribute.h"
#include "ozn/model/element/OzmElementAlias.h"
#include "ozn/model/element/OzmElementMap.h"
#include "ozn/model/object/OzmGlobalFuncs.h"
#include "ozn/model/reference/OzmImportedElementBase.h"
#include "ozn/model/session/OzmModelSession.h"
#include "ozn/utility/error/OzuErrorLog.h"
#include "ozn_model/session/OzmFireModelEvent.h"

namespace ozn {

OzmElementOwner::OzmElementOwner() = default;

OzmElementOwner::~OzmElementOwner() = default;

OzmElementOwnerScope::AttributeRUH::Readable OzmElementOwner::GetAttributeList() {
    return GetChildScope()->GetAttributeList();
}

OzmElementOwnerScope::AliasRUH::Readable OzmElementOwner::GetElementAliasList() {
    return GetChildScope()->GetElementAliasList();
}

OzmElementOwnerScope::ImportedElementRUH::Readable OzmElementOwner::GetImportedElementBaseList() {
    return GetChildScope()->GetImportedElementBaseList();
}

OzmElementOwnerScope::ExtraElementRUH::Readable OzmElementOwner::GetExtraElementList() {
    return GetChildScope()->GetExtraElementList();
}

void OzmElementOwner::AddExtraElement(const OzmExtraElementPtr& pzElement) {
    GetChildScope()->AddExtraElement(pzElement);
}

// Adds nothing to what the base class stores; the list of waiting references is not written here.
void OzmElementOwner::SerializeRelations(OzmArchive& ar) try { OzmElement::SerializeRelations(ar); } catch (...) {
    RethrowLogged("OzmElementOwner::SerializeRelations");
}

// ---- Attributes ----

OzmAttributePtr OzmElementOwner::CreateAttribute() try {
    auto pzAttribute = OzaCreateObject<OzmAttribute>(GetObjectFamily());
    AddAttribute(pzAttribute);
    return pzAttribute;
} catch (...) {
    RethrowLogged("OzmElementOwner::CreateAttribute");
}

void OzmElementOwner::AddAttribute(const OzmAttributePtr& pzAttribute) { GetChildScope()->AddAttribute(pzAttribute); }

// With a null position the scope inserts just as AddAttribute does. In both cases the attribute
// gets a new id from the scope's counter, so ids need not follow the list order.
void OzmElementOwner::InsertAttribute(const OzmAttributePtr& pzPosAttribute,
                                      const OzmAttributePtr& pzInsertedAttribute) {
    GetChildScope()->InsertAttribute(pzPosAttribute, pzInsertedAttribute);
}

OzmAttributePtr OzmElementOwner::GetFirstAttribute() try { return GetAttributeList().front(); } catch (...) {
    RethrowLogged("OzmElementOwner::GetFirstAttribute");
}

OzmAttributePtr OzmElementOwner::GetFirstAttributeOfType(_tag_TQ_ATTR_TYPE eType) try {
    for (OzmAttributePtr pzAttribute : GetAttributeList()) {
        if (pzAttribute->GetAttributeType() == eType) return pzAttribute;
    }
    return nullptr;
} catch (...) {
    RethrowLogged("OzmElementOwner::GetFirstAttributeOfType");
}

// The vector may be null when just the number is wanted. Otherwise it is emptied first, unlike in
// CollectAllGruhPairMasterAttributeOfType, and ends up with as many entries as the number
// returned.
std::int32_t OzmElementOwner::GetAllAttributeOfType(_tag_TQ_ATTR_TYPE eType,
                                                    std::vector<OzmAttributePtr>* pzAttributes) try {
    if (pzAttributes) pzAttributes->clear();
    std::int32_t nFound = 0;
    for (const OzmAttributePtr& pzAttribute : GetAttributeList()) {
        if (pzAttribute->GetAttributeType() != eType) continue;
        if (pzAttributes) pzAttributes->push_back(pzAttribute);
        ++nFound;
    }
    return nFound;
} catch (...) {
    RethrowLogged("OzmElementOwner::GetAllAttributeOfType");
}

void OzmElementOwner::CopyAllAttributeFrom(const OzmElementOwnerPtr& pzSource, OzmElementMap* pzOrgToNew) try {
    CopyAllAttributeWithoutElementPropertyFrom(pzSource, pzOrgToNew);
    // The second pass needs the map to tell which copy belongs to which original, so without a map
    // the relations between the attributes are not copied. It runs after all copies exist, so a
    // relation from the first attribute to the last can already find its target. A null source has
    // been refused by the first pass.
    if (pzOrgToNew) pzSource->CopyAllElementPropertyOfAttributeTo(this, pzOrgToNew);
} catch (...) {
    RethrowLogged("OzmElementOwner::CopyAllAttributeFrom");
}

void OzmElementOwner::CopyAllAttributeWithoutElementPropertyFrom(const OzmElementOwnerPtr& pzSource,
                                                                 OzmElementMap* pzOrgToNew) try {
    OZN_ASSERT(!pzSource.IsNull());
    // A copy of the list is walked because the source may be this same owner, whose list grows
    // with each CreateAttribute. An owner with three attributes copied onto itself gets three
    // more, and the loop ends.
    for (const OzmAttributePtr& pzOriginal : pzSource->GetAttributeList().Snapshot()) {
        const OzmAttributePtr pzCopy = CreateAttribute();
        pzCopy->SetAttributeType(pzOriginal->GetAttributeType());
        pzCopy->CopyPropertiesFrom(pzOriginal);
        // CreateAttribute has already put the copy into the scope.
        // CopyElementReferenceRelationFrom relies on that, since it asserts that the copy has an
        // owner when there are references to carry over.
        pzCopy->CopyElementReferenceRelationFrom(pzOriginal);
        if (pzOrgToNew) pzOrgToNew->InsertAttribute(pzOriginal, pzCopy);
    }
} catch (...) {
    RethrowLogged("OzmElementOwner::CopyAllAttributeWithoutElementPropertyFrom");
}

// Called on the source, not on the target. The copies come from the map alone; pzTarget is merely
// passed on to the listeners.
void OzmElementOwner::CopyAllElementPropertyOfAttributeTo(const OzmElementOwnerPtr& pzTarget,
                                                          OzmElementMap* pzOrgToNew) try {
    OZN_REQUIRE(pzOrgToNew, "pzOrgToNew != NULL");
    for (const OzmAttributePtr& pzOriginal : GetAttributeList().Snapshot()) {
        if (const auto pzCopy = pzOrgToNew->FindAttribute(pzOriginal))
            pzCopy->CopyAttrUseRelationsFrom(pzOriginal, pzOrgToNew);
    }
    // Listeners hear of the copying once all relations are in place, and get the map to carry over
    // data of their own. An owner without a session sends no event.
    if (OzmModelSession* pzSession = GetModelSessionRawPointer()) {
        auto zEvent = OzmNoxElementOwnerEvent::PostCopyAllAttribute(this, pzTarget, pzOrgToNew);
        FireShielded<OzmNoxElementOwnerEvent>(*pzSession->GetElementOwnerEventDispatcherForNoxInternalUse(), zEvent,
                                              "OzmElementOwner::CopyAllElementPropertyOfAttributeTo");
    }
} catch (...) {
    RethrowLogged("OzmElementOwner::CopyAllElementPropertyOfAttributeTo");
}

// ---- Aliases and references ----

bool OzmElementOwner::OnIsAliasLoaded() const { return true; }

OzmElementAliasPtr OzmElementOwner::LookupElementAliasById(std::uint64_t nIndex) {
    return GetChildScope()->LookupElementAliasById(nIndex);
}

// Looks up and never creates: a child without an alias gives null. An element of another owner is
// refused.
OzmElementAliasPtr OzmElementOwner::LookupElementAliasFor(const OzmElementPtr& pzChildElement) const try {
    OZN_ASSERT(!pzChildElement.IsNull());
    OZN_REQUIRE(pzChildElement->GetElementOwner() == this, "pzChildElement->GetElementOwner().GetPointer() == this");
    return pzChildElement->GetIndividualAlias();
} catch (...) {
    RethrowLogged("OzmElementOwner::LookupElementAliasFor");
}

OzmElementAliasPtr OzmElementOwner::CreateElementAlias(const OzmElementPtr& pzElement) {
    return GetChildScope()->CreateElementAlias(pzElement);
}

// Index 0 asks the scope for its next free number. Any other index must not be in use, and the
// scope's counter moves past it if need be: with the counter at 5, index 9 moves it to 10, while a
// free index 3 leaves it at 5.
OzmElementAliasPtr OzmElementOwner::CreateElementAliasWithSpecifiedIndexForNoxInternalUse(
    std::uint64_t nIndex, const OzmElementPtr& pzElement) {
    return GetChildScope()->CreateElementAliasWithSpecifiedIndex(nIndex, pzElement);
}

OzmImportedElementPtr OzmElementOwner::CreateImportedElement(const OzmElementAliasPtr& pzAlias) {
    return GetChildScope()->CreateImportedElement(pzAlias);
}

OzmImportedElementBasePtr OzmElementOwner::CreateElementReference(const OzmOccurrencePtr& pzOccurrence,
                                                                  const OzmElementAliasPtr& pzAlias) {
    return GetChildScope()->CreateElementReference(pzOccurrence, pzAlias);
}

OzmImportedElementBasePtr OzmElementOwner::CreateElementReference(const OzmOccurrencePtr& pzOccurrence,
                                                                  const OzmAliasPath& zAliasPath) {
    return GetChildScope()->CreateElementReference(pzOccurrence, zAliasPath);
}

// ---- References that wait for an alias ----

void OzmElementOwner::AddImportedElementOfReferredUnloadedAlias(
    const OzmImportedElementBasePtr& pzImportedElement) try {
    OZN_ASSERT(!pzImportedElement.IsNull());
    // The node belongs to the reference, so waiting takes no separate list entry.
    OzmAliasUnloadedList::Insert(nullptr, pzImportedElement->GetUnloadedAliasOwnerNode());
} catch (...) {
    RethrowLogged("OzmElementOwner::AddImportedElementOfReferredUnloadedAlias");
}

void OzmElementOwner::PostLoadAlias(const OzmAliasPath& zPath) try {
    // FindLoadedAlias can take a reference out of the waiting list, so the loop walks a copy,
    // whose smart pointers also keep the references alive meanwhile.
    const std::vector<OzmImportedElementBasePtr> zWaiting(OzmAliasUnloadedList::begin(), OzmAliasUnloadedList::end());
    for (const OzmImportedElementBasePtr& pzReference : zWaiting) {
        const OzmAliasPath zWanted = pzReference->GetReferredElementAliasPath();
        // Loading a path also serves references to what lies below it: one that waits for "3/7" is
        // tried when "3" is loaded under the same root.
        if (zPath == zWanted || zPath.IsOwnerOf(zWanted)) pzReference->FindLoadedAlias();
    }
    // References may wait at an owner further up, so the same path is offered to each owner up to
    // the root.
    if (const OzmElementOwnerPtr pzOwner = GetElementOwner()) pzOwner->PostLoadAlias(zPath);
} catch (...) {
    RethrowLogged("OzmElementOwner::PostLoadAlias");
}

// Changes nothing; it must run before PostLoadAlias, while the references still wait. It climbs
// the same owners and applies the same path test, so it notes the references that PostLoadAlias
// would try to bind.
OzmElementOwner::AliasBinding OzmElementOwner::PrepareToPostLoadAlias(const OzmAliasPath& zPath) {
    AliasBinding zBinding;
    for (OzmElementOwnerPtr pzOwner = this; pzOwner; pzOwner = pzOwner->GetElementOwner()) {
        const OzmAliasUnloadedList& zList = *pzOwner;
        for (OzmImportedElementBase* pReference : zList) {
            // A reference that is bound already was not bound by the coming load, and taking the
            // load back must not unbind it.
            if (pReference->m_zReferredAliasRUH.IsPairSet()) continue;
            OzmAliasPath zWanted = pReference->GetReferredAliasPath();
            if (!(zPath == zWanted || zPath.IsOwnerOf(zWanted))) continue;
            zBinding.zWaiting.push_back({pReference, pzOwner, zWanted.GetAliasIndexPath(),
                                         OzmWeakPtr<OzmElementOwner>(zWanted.GetRootElement())});
        }
    }
    return zBinding;
}

void OzmElementOwner::TakeBackPostLoadAlias(AliasBinding& zBinding) noexcept {
    for (AliasBinding::Waiting& zWaiting : zBinding.zWaiting) {
        OzmImportedElementBase& zReference = *zWaiting.pzReference;
        const bool bWaits = zReference.GetUnloadedAliasOwnerNode()->GetNextNode() != nullptr;
        // Without an alias and still in a waiting list, the reference was not touched by the load,
        // or is back already.
        if (!zReference.m_zReferredAliasRUH.IsPairSet() && bWaits) continue;
        try {
            // The alias goes first, then path and root are put right, and last the reference waits
            // again at the owner where it was found. A failure is logged for that one reference
            // and the rest are still handled.
            zReference.m_zReferredAliasRUH.Detach(true);
            // Binding keeps the path; should something have changed it since, the one noted comes back, by a swap.
            if (zReference.m_strAliasIndexPath != zWaiting.strIndexPath) {
                zReference.m_strAliasIndexPath.swap(zWaiting.strIndexPath);
            }
            if (zReference.m_pzRootOwner.Lock() != zWaiting.pzRoot.Lock()) zReference.m_pzRootOwner = zWaiting.pzRoot;
            zReference.WaitForAliasOf(zWaiting.pzWaitingAt);
        } catch (...) {
            OzuErrorLog::ErrorPush("OzmElementOwner::PostLoadAlias", 0, "a reference left bound by a failed load");
        }
    }
}

// Gives each waiting reference its change notice before a load alters it. The copied list keeps
// the walk steady should a notice lead to changes in the list itself.
void OzmElementOwner::RecordWaitingReferences() {
    const std::vector<OzmImportedElementBasePtr> zWaiting(OzmAliasUnloadedList::begin(), OzmAliasUnloadedList::end());
    for (const OzmImportedElementBasePtr& pzReference : zWaiting) pzReference->PreChange();
}

// The successor must be another OzmElementOwner: the cast is not checked, and handing the list
// over to itself would never empty it.
void OzmElementOwner::OnHandOverTo(OzmObject& zSuccessor) {
    OzmAliasUnloadedList& zNewList = static_cast<OzmElementOwner&>(zSuccessor);
    while (OzmAliasUnloadedList::GetCount() != 0) {
        OzmAliasUnloadedList::Node* pNode = GetFirstNode();
        // A node hangs in one list at a time, so it leaves this list before it enters the new one.
        // That also lowers the count that ends the loop.
        pNode->Detach();
        zNewList.Insert(nullptr, pNode);
    }
}

}  // namespace ozn
