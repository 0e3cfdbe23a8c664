/*
 * Gives an occurrence its place in a tree, its derivation from a base, its configured state, its
 * representation and its life cycle. Its relations are paired links, so one change shows at both
 * ends, and many queries walk the chain of bases until one occurrence has the answer. An
 * unconfigured occurrence mirrors its base; configuring copies the base's children first, then
 * marks the parents, then the occurrence itself. Deletion goes through assembly elements, children
 * and derived occurrences before it cuts the links upwards. Loading reads contents and links,
 * refuses cycles and gives an id to an occurrence that lacks one.
 */
#include "ozn/model/occurrence/OzmOccurrence.h"

#include <new>
#include <vector>

#include "ozn/model/attribute/OzmAttribute.h"
#include "ozn/model/component/OzmComponent.h"
#include "ozn/model/occurrence/OzmOccInst.h"
#include "ozn/model/occurrence/OzmOccTree.h"
#include "ozn/model/occurrence/OzmOccTreeScope.h"
#include "ozn/model/reference/OzmAssyElement.h"
#include "ozn/model/representation/OzmCompRep.h"
#include "ozn/utility/core/OzuScopeExit.h"
#include "ozn_model/occurrence/OccurrenceSupport.h"

namespace ozn {
namespace {

/// `collect(owner, pzOut)` returns the number of the owner's attributes, and sets the vector to them if there is one.
template <class Collect>
std::int32_t st_CollectAttributes(OzmOccurrence& zOcc, std::vector<OzmAttributePtr>* pzAttributes, Collect collect) {
    // The tree's attributes come from the original at the end of the base chain, not from the tree
    // that this occurrence lies in. The representation is looked up from this occurrence itself,
    // so a nearer override counts.
    const OzmOccTreePtr pzTree = zOcc.GetOriginalOccurrence()->GetOwnerOccTree();
    OZN_ASSERT(!pzTree.IsNull());
    const OzmCompRepPtr pzRep = zOcc.GetUsedRepresentation();

    std::int32_t nCount = collect(*pzTree, pzAttributes);
    if (pzRep) {
        // The collector replaces the content of its vector, so the representation's attributes
        // need one of their own or the tree's would be lost. With 2 on the tree and 3 on the
        // representation the result is 5, the tree's first. Without a vector both calls only
        // count.
        std::vector<OzmAttributePtr> zOfRep;
        nCount += collect(*pzRep, pzAttributes ? &zOfRep : nullptr);
        if (pzAttributes) pzAttributes->insert(pzAttributes->end(), zOfRep.begin(), zOfRep.end());
    }
    return nCount;
}

}  // namespace

OzmOccurrence::OzmOccurrence()
    : m_zOwnerScopeRUH(this),
      m_zRootRUH(this),
      m_zParentOccInstRUH(this),
      m_zChildOccInstsRUH(this),
      m_zBaseRUH(this),
      m_zDerivedRUH(this),
      m_zRepresentationRUH(this) {}

OzmOccurrence::~OzmOccurrence() = default;

// ---- Place in the tree ----

OzmOccTreeScopePtr OzmOccurrence::GetOwnerOccTreeScope() const { return m_zOwnerScopeRUH.GetPair(); }
OzmElementOwnerScopePtr OzmOccurrence::GetElementOwnerScope() const { return m_zOwnerScopeRUH.GetRawPair(); }
OzmOccInstPtr OzmOccurrence::GetParentOccInst() const { return m_zParentOccInstRUH.GetPair(); }

// Null while the occurrence is linked to no scope, which the callers here test or assert.
OzmOccTreePtr OzmOccurrence::GetOwnerOccTree() const {
    const OzmOccTreeScope* pScope = m_zOwnerScopeRUH.GetRawPair();
    return pScope ? pScope->GetOwnerOccTree() : nullptr;
}

OzmComponentPtr OzmOccurrence::GetComponent() const try {
    const OzmOccTreePtr pzTree = GetOwnerOccTree();
    return pzTree ? pzTree->GetOwnerComponent() : nullptr;
} catch (...) {
    RethrowLogged("OzmOccurrence::GetComponent");
}

// Being a root is a link of its own, not the lack of a parent: an occurrence with no parent yet is
// not a root for that. One outside any tree scope is refused rather than answered with false.
bool OzmOccurrence::IsRoot() const try {
    OZN_REQUIRE(m_zOwnerScopeRUH.IsPairSet(), "!pTreeScope.IsNull()");
    return m_zRootRUH.IsPairSet();
} catch (...) {
    RethrowLogged("OzmOccurrence::IsRoot");
}

// All checks come before the link is set, so a refusal leaves the occurrence as it was. An
// instance that hangs under no occurrence yet skips the cycle checks; AttachChildOccInst makes
// them when that instance gets its parent.
void OzmOccurrence::AttachParentOccInst(const OzmOccInstPtr& pParent) try {
    OZN_ASSERT(!pParent.IsNull());
    OZN_ASSERT(!IsRoot());
    const OzmOccurrencePtr pzAbove = pParent->GetParentOccurrence();
    OZN_REQUIRE(!pzAbove || !IsAtOrBelow(*pzAbove, *this), "an occurrence would lie below itself");
    if (pzAbove) {
        const OzmOccurrence* pBase = m_zBaseRUH.GetRawPair();
        // A base in the parent's own tree would make that tree place itself, and expanding it
        // would not end.
        OZN_REQUIRE(!pBase || pBase->GetOwnerOccTreeScope() != pzAbove->GetOwnerOccTreeScope(),
                    kTreeWouldContainItself);
        // Catches the indirect case, where the way up from the new parent, through parents and
        // derived occurrences, comes back to this one.
        OZN_REQUIRE(!Reaches(*this, *pzAbove), kTreeWouldContainItself);
    }
    m_zParentOccInstRUH.Set(&pParent->m_zChildOccurrenceRUH);
} catch (...) {
    RethrowLogged("OzmOccurrence::AttachParentOccInst");
}

void OzmOccurrence::DetachParentOccInst() try { m_zParentOccInstRUH.Detach(true); } catch (...) {
    RethrowLogged("OzmOccurrence::DetachParentOccInst");
}

// ---- Derivation ----

OzmOccurrencePtr OzmOccurrence::GetBaseOccurrence() const { return m_zBaseRUH.GetPair(); }
OzmOccurrencePtr OzmOccurrence::GetNextInBase() const { return m_zBaseRUH.GetNextAsRing(); }

// The condition is false for every occurrence, so the walk ends at the one without a base: for c
// derived from b and b from a, the result is a.
OzmOccurrencePtr OzmOccurrence::GetOriginalOccurrence() try {
    return FindAlongBases(this, &OzmOccurrence::m_zBaseRUH, [](const OzmOccurrence&) { return false; });
} catch (...) {
    RethrowLogged("OzmOccurrence::GetOriginalOccurrence");
}

OzmOccurrencePtr OzmOccurrence::GetOriginalConfiguredOccurrence() try {
    return FindAlongBases(this, &OzmOccurrence::m_zBaseRUH, [](const OzmOccurrence& z) { return z.m_bConfigured; });
} catch (...) {
    RethrowLogged("OzmOccurrence::GetOriginalConfiguredOccurrence");
}

// The component whose tree holds the original, whereas GetComponent names the one whose tree holds
// this occurrence.
OzmComponentPtr OzmOccurrence::GetOriginalComponent() try {
    return GetOriginalOccurrence()->GetComponent();
} catch (...) {
    RethrowLogged("OzmOccurrence::GetOriginalComponent");
}

// The old children mirror the old base, so they are unlinked, though not deleted. On an
// unconfigured occurrence the empty list then counts as omitted, and the next use builds it from
// the new base.
void OzmOccurrence::SetBaseOccurrenceForNoxInternalUse(const OzmOccurrencePtr& pzNewBase) try {
    OZN_ASSERT(!pzNewBase.IsNull());
    m_zBaseRUH.Detach(true);
    pzNewBase->m_zDerivedRUH.Insert(nullptr, &m_zBaseRUH);
    m_zChildOccInstsRUH.RemoveAll(true);
} catch (...) {
    RethrowLogged("OzmOccurrence::SetBaseOccurrenceForNoxInternalUse");
}

// ---- Configuration ----

void OzmOccurrence::SetConfiguredForNoxInternalUse(bool bConfigured) {
    // Must precede the assignment, so that the state before the change is what gets recorded.
    PreChange();
    m_bConfigured = bConfigured;
}

void OzmOccurrence::Configure() try {
    // Has to run while the flag is still false. A configured occurrence no longer counts its empty
    // list as omitted, so with the flag set first a base with 3 children would leave this one with
    // none.
    if (!m_bConfigured && !IsOriginal()) BuildChildOccInstFromBaseOccurrence();
    ConfigureWithoutBuild();
} catch (...) {
    RethrowLogged("OzmOccurrence::Configure");
}

// Marks the occurrence without taking the base's children, for callers that have built them or
// supply others, as CopyChildrenFrom does. The parent goes first, so if that fails this occurrence
// stays unconfigured; one already configured ends the climb.
void OzmOccurrence::ConfigureWithoutBuild() {
    if (m_bConfigured) return;
    if (const OzmOccInstPtr pzParent = GetParentOccInst()) pzParent->Configure();
    SetConfiguredForNoxInternalUse(true);
}

void OzmOccurrence::Unconfigure() try {
    OZN_ASSERT(!IsRoot());
    if (!m_bConfigured) return;
    // With its own link gone, GetUsedRepresentation finds the base's representation again.
    m_zRepresentationRUH.Detach(true);
    for (const OzmOccInstPtr& pzChild : m_zChildOccInstsRUH) pzChild->Unconfigure();
    SetConfiguredForNoxInternalUse(false);
} catch (...) {
    RethrowLogged("OzmOccurrence::Unconfigure");
}

// ---- Representation ----

OzmCompRepPtr OzmOccurrence::GetRepresentation() const { return m_zRepresentationRUH.GetPair(); }
OzmOccurrencePtr OzmOccurrence::GetNextInRepresentation() const { return m_zRepresentationRUH.GetNextAsRing(); }

// The nearest representation along the bases, beginning with this occurrence. The result is null
// when none of them has one, so callers must test it.
OzmCompRepPtr OzmOccurrence::GetUsedRepresentation() const try {
    const auto hasOwn = [](const OzmOccurrence& z) { return z.m_zRepresentationRUH.IsPairSet(); };
    return FindAlongBases(this, &OzmOccurrence::m_zBaseRUH, hasOwn)->GetRepresentation();
} catch (...) {
    RethrowLogged("OzmOccurrence::GetUsedRepresentation");
}

// The old link is cut first because an occurrence uses one representation at a time. A null
// argument stops there and leaves it without its own.
void OzmOccurrence::LinkRepresentation(const OzmCompRepPtr& pzRep) {
    m_zRepresentationRUH.Detach(true);
    if (pzRep) pzRep->m_zUsersRUH.Insert(nullptr, &m_zRepresentationRUH);
}

void OzmOccurrence::SetRepresentation(const OzmCompRepPtr& pzRep) try {
    // Setting the same representation again must not configure the occurrence, since that would
    // also build its children and configure its parents.
    if (pzRep == m_zRepresentationRUH.GetRawPair()) return;
    Configure();
    LinkRepresentation(pzRep);
} catch (...) {
    RethrowLogged("OzmOccurrence::SetRepresentation");
}

// Takes the user list of a representation in place of the representation. A literal nullptr
// selects this overload, as a plain pointer conversion ranks above one to a smart pointer. It
// clears the link without configuring, while a null OzmCompRepPtr configures first if there is a
// link to clear.
void OzmOccurrence::SetRepresentation(UsingOccurrenceRUH* pzUsers) {
    if (pzUsers) {
        SetRepresentation(pzUsers->GetObject());
    } else {
        SetRepresentationWithoutConfigureForNoxInternalUse(nullptr);
    }
}

void OzmOccurrence::SetRepresentationWithoutConfigureForNoxInternalUse(const OzmCompRepPtr& pzRep) try {
    if (pzRep != m_zRepresentationRUH.GetRawPair()) LinkRepresentation(pzRep);
} catch (...) {
    RethrowLogged("OzmOccurrence::SetRepresentation");
}

std::int32_t OzmOccurrence::GetAllAttribute(std::vector<OzmAttributePtr>* pzAttributes) try {
    return st_CollectAttributes(*this, pzAttributes, [](OzmElementOwner& zOwner, std::vector<OzmAttributePtr>* pzOut) {
        const auto zList = zOwner.GetAttributeList();
        if (pzOut) *pzOut = zList.Snapshot();
        return static_cast<std::int32_t>(zList.size());
    });
} catch (...) {
    RethrowLogged("OzmOccurrence::GetAllAttribute");
}

std::int32_t OzmOccurrence::GetAllAttributeOfType(_tag_TQ_ATTR_TYPE eType,
                                                  std::vector<OzmAttributePtr>* pzAttributes) try {
    return st_CollectAttributes(*this, pzAttributes,
                                [eType](OzmElementOwner& zOwner, std::vector<OzmAttributePtr>* pzOut) {
                                    return zOwner.GetAllAttributeOfType(eType, pzOut);
                                });
} catch (...) {
    RethrowLogged("OzmOccurrence::GetAllAttributeOfType");
}

// ---- Deletion ----

void OzmOccurrence::OnDeleteElement() try {
    // Links set by hand can lead from the children, by way of what derives from them, back to this occurrence.
    if (m_bBeingDeleted) return;
    m_bBeingDeleted = true;
    // Clears the mark on every way out, so a deletion that ends in an exception can be tried
    // again.
    const OzuScopeExit zDone([this] { m_bBeingDeleted = false; });

    // Needs the scope link to tell which elements belong here, so it has to come before that link
    // is cut below.
    DeleteAssyElements();
    // Children and derived occurrences are deleted, while the base, the parent and the scope are
    // only let go. Deleting a base thus takes its placements with it, but deleting a placement
    // leaves the base alone.
    m_zChildOccInstsRUH.DeleteAllElement();
    m_zDerivedRUH.DeleteAllElement();
    m_zBaseRUH.Detach(true);
    m_zParentOccInstRUH.Detach(true);
    m_zRootRUH.Detach(true);
    m_zOwnerScopeRUH.Detach(true);
    OzmElement::OnDeleteElement();
} catch (...) {
    RethrowLogged("OzmOccurrence::OnDeleteElement");
}

// The list can also hold elements of other scopes; those are left in place. The elements are
// gathered first as owning pointers, because deleting one changes the list that is being walked.
void OzmOccurrence::DeleteAssyElements() {
    const OzmOccTreeScope* pScope = m_zOwnerScopeRUH.GetRawPair();
    if (!pScope) return;
    AssyElementList& zList = *this;
    std::vector<OzmAssyElementPtr> zElements;
    try {
        for (OzmAssyElement* pElement : zList) {
            if (pElement->GetElementOwnerScope() == pScope) zElements.emplace_back(pElement);
        }
    } catch (const std::bad_alloc&) {
        // A deletion that has begun does not stop for want of the list: the walk follows the list itself, holding
        // only the element that it deletes and the one after it. A deleted element stays in the list until it ends,
        // and then leaves it. Should the one after it leave too, the walk starts again at the front, once for each
        // element at most; what it has deleted is in no scope by then, and is passed over.
        std::uint64_t nRestarts = zList.GetCount();
        for (AssyElementList::Node* pNode = zList.GetFirstNode(); pNode && !pNode->IsDummyNode();) {
            const OzmAssyElementPtr pzElement(pNode->GetLinkedListNodeOwner());
            AssyElementList::Node* pNext = pNode->GetNextNode();
            const OzmAssyElementPtr pzNext(pNext->IsDummyNode() ? nullptr : pNext->GetLinkedListNodeOwner());
            if (pzElement->GetElementOwnerScope() == pScope) pzElement->DeleteElement();
            // The owning pointer keeps the next element alive through the deletion, so its node
            // can still be asked which list it is in.
            if (pzNext && pNext->GetLinkedList() != &zList) {
                // With 3 elements at the start, three restarts are allowed and a fourth ends the
                // walk. The count wraps below zero only in that last case, after which it is not
                // read again.
                pNode = nRestarts-- != 0 ? zList.GetFirstNode() : nullptr;
            } else {
                pNode = pzNext ? pNext : nullptr;
            }
        }
        return;
    }
    for (const OzmAssyElementPtr& pzElement : zElements) pzElement->DeleteElement();
}

// ---- Archives and undo ----

void OzmOccurrence::OnHandOverTo(OzmObject& zSuccessor) {
    // The cast is unchecked, so the successor has to be an occurrence too. Going through
    // OzmOccurrence lets the compiler find the list base inside it.
    AssyElementList& zTarget = static_cast<OzmOccurrence&>(zSuccessor);
    // Each pass takes the first node anew, since detaching it shortens the list; an iterator would
    // be left on a node that has moved to the other list.
    while (AssyElementList::GetCount() != 0) {
        AssyElementList::Node* pNode = AssyElementList::GetFirstNode();
        pNode->Detach();
        zTarget.Insert(nullptr, pNode);
    }
}

void OzmOccurrence::SerializeContents(OzmArchive& ar) try {
    // The base class comes first in both directions, and a new field must be written and read at
    // the same position.
    OzmElement::SerializeContents(ar);
    if (ar.IsStoring()) {
        ar << m_bConfigured;
    } else {
        ar >> m_bConfigured;
    }
} catch (...) {
    RethrowLogged("OzmOccurrence::SerializeContents");
}

void OzmOccurrence::SerializeRelations(OzmArchive& ar) try {
    OzmElement::SerializeRelations(ar);
    // No branch on the direction: the same sequence of seven links serves storing and loading.
    ar.Delay(m_zOwnerScopeRUH);
    ar.Delay(m_zRootRUH);
    ar.Delay(m_zParentOccInstRUH);
    ar.Delay(m_zChildOccInstsRUH);
    ar.Delay(m_zBaseRUH);
    ar.Delay(m_zDerivedRUH);
    ar.Delay(m_zRepresentationRUH);
} catch (...) {
    RethrowLogged("OzmOccurrence::SerializeRelations");
}

// A cycle runs through the object whose links close it, and is caught here before anything else can follow it.
void OzmOccurrence::OnPostSerializeRelations(OzmArchive& ar) try {
    OzmElement::OnPostSerializeRelations(ar);
    if (!IsLoadingDocument(ar)) return;
    RefuseParentCycle();
    // Each member of a cycle of bases has something derived from it, so an occurrence with nothing
    // derived needs no walk.
    OZN_REQUIRE(!m_zDerivedRUH.IsPairSet() || !IsOwnBase(this, &OzmOccurrence::m_zBaseRUH),
                "an occurrence is derived from itself");
} catch (...) {
    RethrowLogged("OzmOccurrence::OnPostSerializeRelations");
}

void OzmOccurrence::RefuseParentCycle() {
    // An occurrence without children cannot be part of a cycle of parents, which spares the leaves
    // the climb.
    if (!m_zChildOccInstsRUH.IsPairSet()) return;
    const OzmOccurrence* pAbove = this;
    // The step comes before the test because the climb starts at this occurrence. If A lies under
    // B and B under A, it goes from A to B and back to A, and stops there; in a sound tree it ends
    // with null at the top.
    do {
        const OzmOccInst* pInst = pAbove->m_zParentOccInstRUH.GetRawPair();
        pAbove = pInst ? pInst->m_zParentOccurrenceRUH.GetRawPair() : nullptr;
    } while (pAbove && pAbove != this);
    // The members of the cycle would keep each other alive.
    if (pAbove) m_zParentOccInstRUH.Detach(false);
    OZN_REQUIRE(!pAbove, "an occurrence lies below itself");
}

void OzmOccurrence::OnPostSerialize(const OzmArchive& ar) try {
    OzmElement::OnPostSerialize(ar);
    // A negative id means that none has been given. Such an occurrence draws one from its scope's
    // counter, so it needs the scope link; an id of 0 or more is kept.
    if (GetId() < 0 && m_zOwnerScopeRUH.IsPairSet()) SetId(m_zOwnerScopeRUH.GetRawPair()->IncreaseOccId());
} catch (...) {
    RethrowLogged("OzmOccurrence::OnPostSerialize");
}

}  // namespace ozn
