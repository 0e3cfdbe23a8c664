#include "ozn/model/session/OzmModelSession.h"

#include <utility>

#include "ozn/model/element/OzmModel.h"
#include "ozn/model/object/OzmGlobalFuncs.h"
#include "ozn/model/object/OzmObjectFamily.h"
#include "ozn/model/stored_file/OzmFileStorage.h"
#include "ozn/model/undo/OzmUndoManager.h"
#include "ozn/utility/error/OzuGuard.h"
#include "ozn/utility/file/OzuTemporaryDirectory.h"
#include "ozn_model/object/OzmObjectAccess.h"

namespace ozn {

constexpr int kDefaultUndoCount = 8;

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
    m_pzModel.Reset();
    if (m_pzObjectFamily) {
        m_pzObjectFamily->SetModelSession(nullptr);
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
