#include "ozn/model/session/OzmModelSession.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "ozn/model/archive/OzaCollectObject.h"
#include "ozn/model/attribute/OzmAttribute.h"
#include "ozn/model/component/OzmComponent.h"
#include "ozn/model/component/OzmComponentScope.h"
#include "ozn/model/element/OzmElement.h"
#include "ozn/model/element/OzmModel.h"
#include "ozn/model/object/OzmGlobalFuncs.h"
#include "ozn/model/object/OzmObjectFamily.h"
#include "ozn/model/object/OzmWeakPtr.h"
#include "ozn/model/occurrence/OzmOccTree.h"
#include "ozn/model/occurrence/OzmOccTreeScope.h"
#include "ozn/model/reference/OzmExtraElement.h"
#include "ozn/model/reference/OzmImportedElementBase.h"
#include "ozn/model/relation/OzmGenericRUHList.h"
#include "ozn/model/representation/OzmCompRep.h"
#include "ozn/model/representation/OzmCompRepChildElement.h"
#include "ozn/model/representation/OzmCompRepScope.h"
#include "ozn/model/stored_file/OzmFileStorage.h"
#include "ozn/model/undo/OzmUndoManager.h"
#include "ozn/utility/error/OzuGuard.h"
#include "ozn/utility/file/OzuTemporaryDirectory.h"
#include "ozn_model/object/OzmObjectAccess.h"

namespace ozn {
namespace {

constexpr int kDefaultUndoCount = 8;

using WatchedElements = std::vector<OzmWeakPtr<OzmElement>>;

/// Leaves out what is not an element with generic relations.
class WithRelations : public OzuUnaryFunction<OzmObjectPtr, bool> {
    bool operator()(OzmObjectPtr pzObject) override {
        const auto* pElement = dynamic_cast<const OzmElement*>(pzObject.Get());
        return !pElement || !pElement->HasGenericRUHList() || pElement->GetGruhWholeListSize(true, true) == 0;
    }
};

/// The elements of the model that have generic relations, when any relation may hold an element: only such
/// relations can make a ring of references that outlives the model.
WatchedElements st_WatchRelatedElements(const OzmModelPtr& pzModel) noexcept try {
    if (!pzModel || !pzModel->GetObjectFamily() || !pzModel->GetObjectFamily()->HasHadRelationHolds()) return {};
    WithRelations zFilter;
    std::vector<OzmObjectPtr> zReached;
    OzaCollectAllObjectInTopObject({pzModel}, {}, &zFilter, &zReached);
    WatchedElements zWatched;
    zWatched.reserve(zReached.size());
    for (const OzmObjectPtr& pzObject : zReached) zWatched.emplace_back(pzObject.StaticCast<OzmElement>());
    return zWatched;
} catch (...) {
    // Then the rings stay, as they would have.
    return {};
}

/// Whether the relation keeps that end alive.
bool st_Holds(const OzmGenericRUHListRelation& zRelation, bool bMasterEnd) {
    return bMasterEnd ? zRelation.IsIncRefForMasterElement() : zRelation.IsIncRefForSlaveElement();
}

/// The object whose child `pObject` is, when that owner holds it by one counted reference: a scope its attributes,
/// references and extra elements, a representation's scope its elements, a representation its scope, a component's
/// scope its representations and trees, a tree its scope, a component its scope. Null for any other object, which then
/// looks held from outside and stays: occurrences and their instances among them, since each is held twice (by its
/// tree's scope and by its parent or the scope's root slot). The calls name their classes so that an element placed
/// elsewhere (a face answers the scope of its body's representation) is not taken for a child.
OzmObject* st_CountingOwnerOf(OzmObject* pObject) {
    if (const auto* pAttribute = dynamic_cast<const OzmAttribute*>(pObject))
        return pAttribute->OzmAttribute::GetElementOwnerScope().Get();
    if (const auto* pImported = dynamic_cast<const OzmImportedElementBase*>(pObject))
        return pImported->OzmImportedElementBase::GetElementOwnerScope().Get();
    if (const auto* pExtra = dynamic_cast<const OzmExtraElement*>(pObject))
        return pExtra->OzmExtraElement::GetElementOwnerScope().Get();
    if (const auto* pChild = dynamic_cast<const OzmCompRepChildElement*>(pObject))
        return pChild->OzmCompRepChildElement::GetElementOwnerScope().Get();
    if (const auto* pRep = dynamic_cast<const OzmCompRep*>(pObject))
        return pRep->OzmCompRep::GetElementOwnerScope().Get();
    if (const auto* pRepScope = dynamic_cast<const OzmCompRepScope*>(pObject))
        return pRepScope->GetOwnerCompRep().Get();
    if (const auto* pTree = dynamic_cast<const OzmOccTree*>(pObject))
        return pTree->OzmOccTree::GetOwnerComponentScope().Get();
    if (const auto* pTreeScope = dynamic_cast<const OzmOccTreeScope*>(pObject))
        return pTreeScope->GetOwnerOccTree().Get();
    if (const auto* pScope = dynamic_cast<const OzmComponentScope*>(pObject)) return pScope->GetOwnerComponent().Get();
    return nullptr;
}

/// The candidates of a ring: the watched elements that live, first, and then every object on their chains of owners.
/// `zOwnerOf[i]` is the index of the owner that holds candidate i, or the number of candidates when none does.
struct RingCandidates {
    std::vector<OzmObjectPtr> zObjects;
    std::size_t nElements = 0;
    std::vector<std::size_t> zOwnerOf;
    std::unordered_map<const OzmObject*, std::size_t> zIndex;

    std::size_t IndexOf(const OzmObject* pObject) const {
        const auto it = zIndex.find(pObject);
        return it != zIndex.end() ? it->second : zObjects.size();
    }
    OzmElement* Element(std::size_t i) const { return static_cast<OzmElement*>(zObjects[i].Get()); }
};

RingCandidates st_CollectCandidates(const WatchedElements& zWatched) {
    RingCandidates zCandidates;
    for (const OzmWeakPtr<OzmElement>& pzWatched : zWatched) {
        if (OzmElementPtr pzElement = pzWatched.Lock()) {
            zCandidates.zIndex.emplace(pzElement.Get(), zCandidates.zObjects.size());
            zCandidates.zObjects.emplace_back(std::move(pzElement));
        }
    }
    zCandidates.nElements = zCandidates.zObjects.size();
    // The list grows as owners join it; each one is entered once.
    std::vector<OzmObject*> zOwners;
    for (std::size_t i = 0; i < zCandidates.zObjects.size(); ++i) {
        OzmObject* pOwner = st_CountingOwnerOf(zCandidates.zObjects[i].Get());
        zOwners.push_back(pOwner);
        if (pOwner && zCandidates.zIndex.emplace(pOwner, zCandidates.zObjects.size()).second)
            zCandidates.zObjects.emplace_back(pOwner);
    }
    zCandidates.zOwnerOf.reserve(zOwners.size());
    for (OzmObject* pOwner : zOwners)
        zCandidates.zOwnerOf.push_back(pOwner ? zCandidates.IndexOf(pOwner) : zOwners.size());
    return zCandidates;
}

/// Frees those of the watched elements that still live only because relations among them, and the owners that hold
/// them, hold each other.
///
/// An object that something else holds (the caller, another session, any object that is not one of these relations
/// or owners) stays, and so does every child it owns and every element that a relation of a staying element holds.
/// The watched elements that do not stay lose their relations, which lets them go. Runs when the session is gone, so
/// that no one hears of it.
void st_FreeRings(const WatchedElements& zWatched) noexcept try {
    const RingCandidates zCandidates = st_CollectCandidates(zWatched);
    const std::size_t nCount = zCandidates.zObjects.size();
    const auto farEndOf = [](const OzmGenericRUHListRelation& zRelation, bool bFromMaster) {
        const OzmGenericRUHListRelationHook* pHook =
            bFromMaster ? zRelation.GetSlaveRelationHook() : zRelation.GetMasterRelationHook();
        return pHook ? pHook->GetRawOwnerElement() : nullptr;
    };

    // Each relation among the watched elements, once, from its master's side, and each owner's hold on its child.
    std::vector<int> zHeldWithin(nCount, 0);
    for (std::size_t i = 0; i < zCandidates.nElements; ++i) {
        for (auto it = zCandidates.Element(i)->GetGruhMasterWholeListBegin(); it.GetCurrentRelation(); ++it) {
            const OzmGenericRUHListRelation& zRelation = *it.GetCurrentRelation();
            const std::size_t iSlave = zCandidates.IndexOf(farEndOf(zRelation, true));
            if (iSlave >= zCandidates.nElements) continue;
            zHeldWithin[i] += st_Holds(zRelation, true);
            zHeldWithin[iSlave] += st_Holds(zRelation, false);
        }
    }
    // The children of each owner, as a list threaded through the candidates.
    std::vector<std::size_t> zFirstChild(nCount, nCount), zNextSibling(nCount, nCount);
    for (std::size_t i = 0; i < nCount; ++i) {
        const std::size_t iOwner = zCandidates.zOwnerOf[i];
        if (iOwner == nCount) continue;
        ++zHeldWithin[i];
        zNextSibling[i] = std::exchange(zFirstChild[iOwner], i);
    }
    // One reference each is ours.
    std::vector<char> zStays(nCount, 0);
    std::vector<std::size_t> zPending;
    for (std::size_t i = 0; i < nCount; ++i) {
        if (zCandidates.zObjects[i]->GetObjectHeader()->GetRefCount() > 1 + zHeldWithin[i]) zPending.push_back(i);
    }
    while (!zPending.empty()) {
        const std::size_t i = zPending.back();
        zPending.pop_back();
        if (std::exchange(zStays[i], 1)) continue;
        for (std::size_t iChild = zFirstChild[i]; iChild != nCount; iChild = zNextSibling[iChild]) {
            if (!zStays[iChild]) zPending.push_back(iChild);
        }
        if (i >= zCandidates.nElements) continue;
        for (auto it = zCandidates.Element(i)->GetGruhWholeListBegin(); it.GetCurrentRelation(); ++it) {
            const OzmGenericRUHListRelation& zRelation = *it.GetCurrentRelation();
            const bool bFromMaster = it.IsIteratingMaster();
            const std::size_t iFar = zCandidates.IndexOf(farEndOf(zRelation, bFromMaster));
            if (iFar < zCandidates.nElements && !zStays[iFar] && st_Holds(zRelation, !bFromMaster))
                zPending.push_back(iFar);
        }
    }
    for (std::size_t i = 0; i < zCandidates.nElements; ++i) {
        if (!zStays[i]) zCandidates.Element(i)->RemoveAllGruhPair();
    }
} catch (...) {
    // What is left stays alive, as it would have.
}

}  // namespace

OzmModelSession::OzmModelSession()
    : m_pzSingleton(OzmSingleton::GetInstance()), m_pzUndoManager(std::make_unique<OzmUndoManager>(kDefaultUndoCount)) {
    m_pzUndoManager->SetModelSession(this);
    m_zModelEventDispatcher.AddListener(m_pzUndoManager.get());
    m_zAttachedFiles.SetFileStorage(new OzmMemFileController);
}

OzmModelSessionPtr OzmModelSession::CreateModel(OzmRuntimeClassTablePtr pzRuntimeClassTable) try {
    OzmModelSessionPtr pzSession = new OzmModelSession;
    OzmObjectFamily* pzFamily = pzSession->m_pzObjectFamily = new OzmObjectFamily;
    pzFamily->SetModelSession(pzSession.Get());
    pzFamily->SetRuntimeClassTable(pzRuntimeClassTable);
    pzFamily->SetDefaultObjectPlugin(new OzmObjectPlugin);
    pzSession->m_pzModel = OzaCreateObject<OzmModel>(pzFamily);
    return pzSession;
} catch (...) {
    RethrowLogged("OzmModelSession::CreateModel");
}

OzmModelSession::~OzmModelSession() {
    // The hooks of dying objects may take and drop pointers to this session; that must not delete it again.
    IncRef();
    m_zModelEventDispatcher.ReleaseListener(m_pzUndoManager.get());
    m_pzUndoManager.reset();
    const WatchedElements zRelated = st_WatchRelatedElements(m_pzModel);
    m_pzModel.Reset();
    if (m_pzObjectFamily) {
        m_pzObjectFamily->SetModelSession(nullptr);
        st_FreeRings(zRelated);
        std::exchange(m_pzObjectFamily, nullptr)->DecRef();
    }
}

void OzmModelSession::SetModelForOznInternalUse(OzmModelPtr pzModel) try {
    OZN_ASSERT(m_pzModel != pzModel);
    OZN_ASSERT(!m_pzModel.IsNull());
    OZN_ASSERT(!pzModel.IsNull());
    OZN_ASSERT(!GetUndoManager()->IsEnable());
    m_pzModel = pzModel;
    OzmObjectAccess::SetDirtyFlag(*pzModel, false);
} catch (...) {
    RethrowLogged("OzmModelSession::SetModelForOznInternalUse");
}

void OzmModelSession::RegisterObject(OzmObjectPtr pzObject) {
    OZN_ASSERT(!pzObject.IsNull());
    OzmModelEvent zEvent(OzmModelEvent::EVENT_CREATE, pzObject.Get());
    m_zModelEventDispatcher.FireEvent(zEvent);
}

const OzmHatchingPatternContainer& OzmModelSession::GetHatchingPatternContainer() const try {
    OZN_ASSERT(!m_pzModel.IsNull());
    return m_pzModel->GetHatchingPatternContainer();
} catch (...) {
    RethrowLogged("OzmModelSession::GetHatchingPatternContainer");
}

OzmHatchingPatternContainer* OzmModelSession::ModifyHatchingPatternContainer() {
    return m_pzModel->ModifyHatchingPatternContainer();
}

void OzmModelSession::AddModelAttachedFile(const std::string& strId, OzuFile* pzSource) try {
    OZN_REQUIRE(pzSource, "pzSource != NULL");
    m_zAttachedFiles.AddAttachedFile(strId, pzSource);
} catch (...) {
    RethrowLogged("OzmModelSession::AddModelAttachedFile");
}

bool OzmModelSession::GetModelAttachedFile(const std::string& strId, OzuFile* pzDestination) const try {
    OZN_REQUIRE(pzDestination, "pzDestination != NULL");
    const auto pzStoredFile = m_zAttachedFiles.GetAttachedFile(strId);
    if (pzStoredFile.IsNull()) return false;
    pzStoredFile->CopyTo(pzDestination);
    return true;
} catch (...) {
    RethrowLogged("OzmModelSession::GetModelAttachedFile");
}

bool OzmModelSession::IsAttachedFileId(const std::string& strId) const try {
    return m_zAttachedFiles.IsAttachedFileIdExist(strId);
} catch (...) {
    RethrowLogged("OzmModelSession::IsAttachedFileId");
}

bool OzmModelSession::IsModelAttachedFileEmpty() const { return m_zAttachedFiles.IsEmpty(); }

void OzmModelSession::CollectAllAttachedFileId(std::vector<OzuString>* pzIds) const try {
    m_zAttachedFiles.CollectAllAttachedFileId(pzIds);
} catch (...) {
    RethrowLogged("OzmModelSession::CollectAllAttachedFileId");
}

std::string OzmModelSession::GetTemporaryDirectoryPath(const char* pszEnvironmentVariable) try {
    if (!m_pzTemporaryDirectory)
        m_pzTemporaryDirectory = std::make_unique<OzuTemporaryDirectory>(pszEnvironmentVariable);
    if (!m_pzTemporaryDirectory->IsOpened()) m_pzTemporaryDirectory->Open();
    return m_pzTemporaryDirectory->GetDirectoryPath();
} catch (...) {
    RethrowLogged("OzmModelSession::GetTemporaryDirectoryPath");
}

}  // namespace ozn
