#include "ozn/model/session/OzmModelSession.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "ozn/model/archive/OzaCollectObject.h"
#include "ozn/model/element/OzmElement.h"
#include "ozn/model/element/OzmModel.h"
#include "ozn/model/object/OzmGlobalFuncs.h"
#include "ozn/model/object/OzmObjectFamily.h"
#include "ozn/model/object/OzmWeakPtr.h"
#include "ozn/model/relation/OzmGenericRUHList.h"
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

/// Frees those of the watched elements that still live only because relations among them hold each other.
///
/// An element that something else holds (the caller, another session, any object that is not one of these relations)
/// stays, and so does every element that a relation of a staying element holds. The others lose their relations,
/// which lets them go. Runs when the session is gone, so that no one hears of it.
void st_FreeRings(const WatchedElements& zWatched) noexcept try {
    std::vector<OzmElementPtr> zAlive;
    for (const OzmWeakPtr<OzmElement>& pzWatched : zWatched) {
        if (OzmElementPtr pzElement = pzWatched.Lock()) zAlive.push_back(std::move(pzElement));
    }
    std::unordered_map<const OzmElement*, std::size_t> zIndex;
    for (std::size_t i = 0; i < zAlive.size(); ++i) zIndex.emplace(zAlive[i].Get(), i);
    const auto indexOf = [&](const OzmElement* pElement) {
        const auto it = zIndex.find(pElement);
        return it != zIndex.end() ? it->second : zAlive.size();
    };
    const auto farEndOf = [](const OzmGenericRUHListRelation& zRelation, bool bFromMaster) {
        const OzmGenericRUHListRelationHook* pHook =
            bFromMaster ? zRelation.GetSlaveRelationHook() : zRelation.GetMasterRelationHook();
        return pHook ? pHook->GetRawOwnerElement() : nullptr;
    };

    // Each relation among them, once, from its master's side.
    std::vector<int> zHeldWithin(zAlive.size(), 0);
    for (std::size_t i = 0; i < zAlive.size(); ++i) {
        for (auto it = zAlive[i]->GetGruhMasterWholeListBegin(); it.GetCurrentRelation(); ++it) {
            const OzmGenericRUHListRelation& zRelation = *it.GetCurrentRelation();
            const std::size_t iSlave = indexOf(farEndOf(zRelation, true));
            if (iSlave == zAlive.size()) continue;
            zHeldWithin[i] += st_Holds(zRelation, true);
            zHeldWithin[iSlave] += st_Holds(zRelation, false);
        }
    }
    // One reference each is ours.
    std::vector<char> zStays(zAlive.size(), 0);
    std::vector<std::size_t> zPending;
    for (std::size_t i = 0; i < zAlive.size(); ++i) {
        if (zAlive[i]->GetObjectHeader()->GetRefCount() > 1 + zHeldWithin[i]) zPending.push_back(i);
    }
    while (!zPending.empty()) {
        const std::size_t i = zPending.back();
        zPending.pop_back();
        if (std::exchange(zStays[i], 1)) continue;
        for (auto it = zAlive[i]->GetGruhWholeListBegin(); it.GetCurrentRelation(); ++it) {
            const OzmGenericRUHListRelation& zRelation = *it.GetCurrentRelation();
            const bool bFromMaster = it.IsIteratingMaster();
            const std::size_t iFar = indexOf(farEndOf(zRelation, bFromMaster));
            if (iFar != zAlive.size() && !zStays[iFar] && st_Holds(zRelation, !bFromMaster)) zPending.push_back(iFar);
        }
    }
    for (std::size_t i = 0; i < zAlive.size(); ++i) {
        if (!zStays[i]) zAlive[i]->RemoveAllGruhPair();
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
