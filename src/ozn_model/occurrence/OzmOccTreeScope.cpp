#include "ozn/model/occurrence/OzmOccTreeScope.h"

#include <new>
#include <vector>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/object/OzmGlobalFuncs.h"
#include "ozn/model/occurrence/OzmOccInst.h"
#include "ozn/model/occurrence/OzmOccTree.h"
#include "ozn/model/reference/OzmAssyElement.h"
#include "ozn_model/component/OwnerScopeLink.h"
#include "ozn_model/object/OzmPrivateFuncs.h"
#include "ozn_model/session/OzmFireModelEvent.h"

namespace ozn {

OzmOccTreeScope::OzmOccTreeScope()
    : m_zOwnerRUH(this), m_zRootRUH(this), m_zOccurrencesRUH(this), m_zOccInstsRUH(this) {}

OzmOccTreeScope::~OzmOccTreeScope() = default;

OzmOccTreePtr OzmOccTreeScope::GetOwnerOccTree() const { return m_zOwnerRUH.GetPair(); }

OzmElementOwnerPtr OzmOccTreeScope::OnGetOwnerElement() const try { return m_zOwnerRUH.GetRawPair(); } catch (...) {
    RethrowLogged("OzmOccTreeScope::OnGetOwnerElement");
}

std::int32_t OzmOccTreeScope::IncreaseOccId() {
    const std::int32_t iId = OzaNextId(m_iLastOccId);
    PreChange();
    return m_iLastOccId = iId;
}

std::int32_t OzmOccTreeScope::IncreaseOccInstId() {
    const std::int32_t iId = OzaNextId(m_iLastOccInstId);
    PreChange();
    return m_iLastOccInstId = iId;
}

OzmOccurrencePtr OzmOccTreeScope::GetRootOccurrence() try {
    if (m_zRootRUH.IsPairSet()) return m_zRootRUH.GetPair();
    const OzmDerivedStateScope zDerived(*this);
    return CreateRootOccurrence(nullptr);
} catch (...) {
    RethrowLogged("OzmOccTreeScope::GetRootOccurrence");
}

void OzmOccTreeScope::LinkRoot(OzmOccurrence& zRoot) {
    m_zRootRUH.Set(&zRoot.m_zRootRUH);
    zRoot.Configure();
}

void OzmOccTreeScope::SetRootOccurrence(const OzmOccurrencePtr& pzRoot) try {
    OZN_ASSERT(!pzRoot.IsNull());
    OZN_ASSERT(pzRoot->GetParentOccInst().IsNull());
    LinkRoot(*pzRoot);
} catch (...) {
    RethrowLogged("OzmOccTreeScope::SetRootOccurrence");
}

OzmOccurrencePtr OzmOccTreeScope::CreateRootOccurrence(OzmOccurrence::UsingOccurrenceRUH* pzUsers) try {
    OzmOccurrencePtr pzRoot = CreateOccurrence(nullptr);
    if (pzUsers) pzRoot->SetRepresentation(pzUsers);
    LinkRoot(*pzRoot);
    return pzRoot;
} catch (...) {
    RethrowLogged("OzmOccTreeScope::CreateRootOccurrence");
}

OzmOccurrencePtr OzmOccTreeScope::CreateOccurrence(const OzmOccurrencePtr& pzBase) try {
    const std::int32_t iId = IncreaseOccId();
    OzmOccurrencePtr pzOcc = OzaCreateObject<OzmOccurrence>(GetObjectFamily());
    if (pzBase) pzOcc->SetBaseOccurrenceForNoxInternalUse(pzBase);
    // Once the new occurrence hangs on its base, a listener cannot stop the making.
    const OzmEditUnderWay zUnderWay(*this);
    pzOcc->SetId(iId);
    m_zOccurrencesRUH.Insert(nullptr, &pzOcc->m_zOwnerScopeRUH);
    return pzOcc;
} catch (...) {
    RethrowLogged("OzmOccTreeScope::CreateOccurrence");
}

OzmOccInstPtr OzmOccTreeScope::CreateOccInst(const OzmOccInstPtr& pzBase) try {
    // The id first, as for an occurrence: once the instance hangs on its base, nothing is left to record here.
    const std::int32_t iId = IncreaseOccInstId();
    OzmOccInstPtr pzInst = OzaCreateObject<OzmOccInst>(GetObjectFamily());
    if (pzBase) pzInst->SetBaseInstanceForNoxInternalUse(pzBase);
    const OzmEditUnderWay zUnderWay(*this);
    pzInst->SetId(iId);
    m_zOccInstsRUH.Insert(nullptr, &pzInst->m_zOwnerScopeRUH);
    return pzInst;
} catch (...) {
    RethrowLogged("OzmOccTreeScope::CreateOccInst");
}

OzmAssyElementPtr OzmOccTreeScope::CreateAssyElement(const OzmOccurrencePtr& pzOccurrence,
                                                     const OzmElementAliasPtr& pzAlias) try {
    OzmAssyElementPtr pzElement = OzaCreateObject<OzmAssyElement>(GetObjectFamily());
    // Binding checks the element's owner, so it has to be listed first.
    AddImportedElement(pzElement);
    try {
        pzElement->SetLoadedAssyElementData(pzOccurrence, pzAlias);
    } catch (...) {
        pzElement->DeleteElement();
        throw;
    }
    return pzElement;
} catch (...) {
    RethrowLogged("OzmOccTreeScope::CreateAssyElement");
}

void OzmOccTreeScope::OnDeleteElement() try {
    const OzmOccTreeScopePtr pzSelf(this);
    DeletePlacingInstances(*GetRootOccurrence());
    m_zOccurrencesRUH.DeleteAllElement();
    m_zOccInstsRUH.DeleteAllElement();
    m_zOwnerRUH.Detach(true);
    OzmElementOwnerScope::OnDeleteElement();
} catch (...) {
    RethrowLogged("OzmOccTreeScope::OnDeleteElement");
}

void OzmOccTreeScope::DeletePlacingInstances(OzmOccurrence& zRoot) {
    // A root has no parent, so its list of what derives from it is complete as it stands.
    OzmOccurrence::DerivedOccurrenceRUH& zPlacedRUH = zRoot.m_zDerivedRUH;
    std::vector<OzmOccurrencePtr> zPlaced;
    try {
        zPlaced = zPlacedRUH.Snapshot();
    } catch (const std::bad_alloc&) {
        // With no room for the list, the walk follows the ring itself. Deleting a placement takes the placed
        // occurrence out of the ring; when that takes the next one too, the walk starts again at the front, which
        // each deletion can make it do only once.
        std::size_t nRestarts = zPlacedRUH.GetCount();
        for (auto* pAt = zPlacedRUH.GetFirstRUH(); pAt && pAt->GetRawObject();) {
            const OzmOccurrencePtr pzPlaced = pAt->GetObject();
            auto* pNext = pAt->GetNextRUH();
            const OzmOccurrencePtr pzNext = pNext->GetRawObject() ? pNext->GetObject() : nullptr;
            if (const OzmOccInstPtr pzPlacing = pzPlaced->GetParentOccInst()) pzPlacing->DeleteElement();
            if (!pzNext || pNext->GetPairRUH() == &zPlacedRUH) {
                pAt = pzNext ? pNext : nullptr;
            } else {
                pAt = nRestarts-- != 0 ? zPlacedRUH.GetFirstRUH() : nullptr;
            }
        }
        return;
    }
    for (const OzmOccurrencePtr& pzPlaced : zPlaced) {
        if (const OzmOccInstPtr pzPlacing = pzPlaced->GetParentOccInst()) pzPlacing->DeleteElement();
    }
}

void OzmOccTreeScope::SerializeContents(OzmArchive& ar) try {
    OzmElementOwnerScope::SerializeContents(ar);
    if (ar.IsStoring()) {
        ar << m_iLastOccId << m_iLastOccInstId;
    } else {
        ar >> m_iLastOccId >> m_iLastOccInstId;
        // The counters only grow from 0: a negative one would hand out ids that are already taken.
        if (m_iLastOccId < 0 || m_iLastOccInstId < 0) ar.Fail();
    }
} catch (...) {
    RethrowLogged("OzmOccTreeScope::SerializeContents");
}

void OzmOccTreeScope::SerializeRelations(OzmArchive& ar) try {
    OzmElementOwnerScope::SerializeRelations(ar);
    SerializeOwnerHandle(ar, m_zOwnerRUH);
    ar.Delay(m_zRootRUH);
    ar.Delay(m_zOccurrencesRUH);
    ar.Delay(m_zOccInstsRUH);
} catch (...) {
    RethrowLogged("OzmOccTreeScope::SerializeRelations");
}

}  // namespace ozn
