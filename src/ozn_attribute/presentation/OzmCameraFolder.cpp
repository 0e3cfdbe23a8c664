#include "ozn/attribute/presentation/OzmCameraFolder.h"

#include "ozn/attribute/presentation/OzmCamera.h"
#include "ozn/model/element/OzmElementOwner.h"
#include "ozn/model/session/OzmModelSession.h"
#include "ozn_attribute/functions/AttributeAccess.h"

namespace ozn {
namespace {

constexpr char kNameKey[] = "$Name";
constexpr char kIsRootKey[] = "$IsRoot";
constexpr char kChildrenKey[] = "$Children";

bool st_IsAllowedAsChild(const OzmAttribute& zFolder, const OzmAttribute& zChild) try {
    const std::int32_t iCode = zFolder.PrepareGruhMeaningCode(kRelatedElementKey);
    return (zChild.GetAttributeType() == TQ_CAMERA || zChild.GetAttributeType() == TQ_CAMERA_FOLDER) &&
           zChild.GetElementOwner() == zFolder.GetElementOwner() &&
           zChild.GetGruhMasterList(iCode).size() == zFolder.GetGruhMasterList(iCode).size();
} catch (...) {
    RethrowLogged("st_IsAllowedAsChild");
}

void st_CheckFolderAndChild(const OzmAttribute& zFolder, const OzmAttributePtr& pzChild) {
    OZN_ASSERT(!pzChild.IsNull());
    OZN_REQUIRE(zFolder.GetAttributeType() == TQ_CAMERA_FOLDER,
                "m_pzAttribute->GetAttributeType() == TQ_CAMERA_FOLDER");
}

void st_GetCameraFolderChildren(const OzmAttributePtr& pzFolder, std::vector<OzmAttributePtr>* pzChildren,
                                bool bTakeCameras, bool bTakeFolders) try {
    OZN_ASSERT(!pzFolder.IsNull());
    OZN_REQUIRE(pzChildren, "pzChildren != NULL");
    for (const OzmElementPtr& pzSlave : pzFolder->GetGruhMasterList(pzFolder->PrepareGruhMeaningCode(kChildrenKey))) {
        const OzmAttributePtr pzChild = pzSlave.DynamicCast<OzmAttribute>();
        if (!pzChild || !st_IsAllowedAsChild(*pzFolder, *pzChild)) continue;
        if (pzChild->GetAttributeType() == TQ_CAMERA ? bTakeCameras : bTakeFolders) pzChildren->push_back(pzChild);
    }
} catch (...) {
    RethrowLogged("OzmCameraFolder::GetCameraFolderChildren");
}

/// Null unless there is exactly one.
OzmElementPtr st_GetParent(const OzmAttribute& zChild) {
    const OzmReadableGruhList zParents = zChild.GetGruhSlaveList(zChild.PrepareGruhMeaningCode(kChildrenKey));
    return zParents.size() == 1 ? *zParents.begin() : nullptr;
}

}  // namespace

OzmCameraFolder::OzmCameraFolder(OzmAttributePtr pzAttribute)
    : OzmAttributeFacade(std::move(pzAttribute), TQ_CAMERA_FOLDER, "TQ_CAMERA_FOLDER") {}

OzmAttributePtr OzmCameraFolder::CreateCameraFolder(OzmModelSessionPtr pzModel, std::string strName,
                                                    std::int32_t bIsRoot) try {
    OZN_ASSERT(!pzModel.IsNull());
    OzmCameraFolder zFolder(CreateAttributeOfType(*pzModel->GetAttributeOwner(), TQ_CAMERA_FOLDER));
    zFolder.SetRootFolder(bIsRoot != 0);
    if (!strName.empty()) zFolder.SetName(strName);
    return zFolder;
} catch (...) {
    RethrowLogged("OzmCameraFolder::CreateCameraFolder");
}

void OzmCameraFolder::GetAllRootCameraFolderInModel(OzmModelSessionPtr pzModel,
                                                    std::vector<OzmAttributePtr>* pzAllRootCameraFolder) try {
    OZN_ASSERT(!pzModel.IsNull());
    OZN_REQUIRE(pzAllRootCameraFolder, "pzAllRootCameraFolder != NULL");
    std::vector<OzmAttributePtr> zFolders;
    pzModel->GetAttributeOwner()->GetAllAttributeOfType(TQ_CAMERA_FOLDER, &zFolders);
    for (const OzmAttributePtr& pzFolder : zFolders) {
        bool bIsRoot = false;
        const bool bOk = pzFolder->GetBoolProperty(kIsRootKey, &bIsRoot);
        OZN_ASSERT(bOk);
        if (bIsRoot) pzAllRootCameraFolder->push_back(pzFolder);
    }
} catch (...) {
    RethrowLogged("OzmCameraFolder::GetAllRootCameraFolderInModel");
}

void OzmCameraFolder::SetName(const std::string& strName) try {
    GetAttribute().SetTextProperty(kNameKey, strName);
} catch (...) {
    RethrowLogged("OzmCameraFolder::SetName");
}

bool OzmCameraFolder::GetName(std::string* pstrName) const try {
    return GetAttribute().GetTextProperty(kNameKey, pstrName);
} catch (...) {
    RethrowLogged("OzmCameraFolder::GetName");
}

bool OzmCameraFolder::IsRootFolder() const try {
    bool bIsRoot = false;
    return GetAttribute().GetBoolProperty(kIsRootKey, &bIsRoot) && bIsRoot;
} catch (...) {
    RethrowLogged("OzmCameraFolder::IsRootFolder");
}

void OzmCameraFolder::SetRootFolder(bool bIsRoot) try {
    GetAttribute().SetBoolProperty(kIsRootKey, bIsRoot);
} catch (...) {
    RethrowLogged("OzmCameraFolder::SetRootFolder");
}

void OzmCameraFolder::AddChild(OzmAttributePtr pzChild) try {
    OzmAttribute& zFolder = GetAttribute();
    st_CheckFolderAndChild(zFolder, pzChild);
    OZN_REQUIRE(st_IsAllowedAsChild(zFolder, *pzChild), "pzChild is not allowed as child.");
    zFolder.AddElementProperty(kChildrenKey, pzChild);
} catch (...) {
    RethrowLogged("OzmCameraFolder::AddChild");
}

void OzmCameraFolder::RemoveChild(OzmAttributePtr pzChild) try {
    OzmAttribute& zFolder = GetAttribute();
    st_CheckFolderAndChild(zFolder, pzChild);
    zFolder.RemoveGruhPair(pzChild, zFolder.PrepareGruhMeaningCode(kChildrenKey));
} catch (...) {
    RethrowLogged("OzmCameraFolder::RemoveChild");
}

void OzmCameraFolder::GetChildren(std::vector<OzmAttributePtr>* pzChildren) const try {
    st_GetCameraFolderChildren(m_pzAttribute, pzChildren, /*bTakeCameras=*/true, /*bTakeFolders=*/true);
} catch (...) {
    RethrowLogged("OzmCameraFolder::GetChildren");
}

void OzmCameraFolder::GetChildCamera(std::vector<OzmAttributePtr>* pzChildren) const try {
    st_GetCameraFolderChildren(m_pzAttribute, pzChildren, /*bTakeCameras=*/true, /*bTakeFolders=*/false);
} catch (...) {
    RethrowLogged("OzmCameraFolder::GetChildCamera");
}

void OzmCameraFolder::GetChildFolder(std::vector<OzmAttributePtr>* pzChildren) const try {
    st_GetCameraFolderChildren(m_pzAttribute, pzChildren, /*bTakeCameras=*/false, /*bTakeFolders=*/true);
} catch (...) {
    RethrowLogged("OzmCameraFolder::GetChildFolder");
}

bool OzmCameraFolder::IsSetParentFolder() const try { return !st_GetParent(GetAttribute()).IsNull(); } catch (...) {
    RethrowLogged("OzmCameraFolder::IsSetParentFolder");
}

OzmAttributePtr OzmCameraFolder::GetParentFolder() const try {
    return st_GetParent(GetAttribute()).DynamicCast<OzmAttribute>();
} catch (...) {
    RethrowLogged("OzmCameraFolder::GetParentFolder");
}

bool OzmCamera::IsSetParentFolder() const try { return !st_GetParent(GetAttribute()).IsNull(); } catch (...) {
    RethrowLogged("OzmCamera::IsSetParentFolder");
}

OzmAttributePtr OzmCamera::GetParentFolder() const try {
    return st_GetParent(GetAttribute()).DynamicCast<OzmAttribute>();
} catch (...) {
    RethrowLogged("OzmCamera::GetParentFolder");
}

}  // namespace ozn
