#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ozn/attribute/presentation/OzmAttributeFacade.h"

namespace ozn {

/// A named group of cameras and other folders. Keeping them a tree is up to the caller: neither a cycle nor a second
/// parent is refused, and the root flag says nothing about a parent. All lists are appended to.
class OZN_API OzmCameraFolder : public OzmAttributeFacade {
public:
    OzmCameraFolder(OzmAttribute* pzAttribute) : OzmCameraFolder(OzmAttributePtr(pzAttribute)) {}
    OzmCameraFolder(OzmAttributePtr pzAttribute);

    /// An empty name is not stored.
    static OzmAttributePtr CreateCameraFolder(OzmModelSessionPtr pzModel, std::string strName, std::int32_t bIsRoot);
    /// Fails when a folder of the model has no root flag at all.
    static void GetAllRootCameraFolderInModel(OzmModelSessionPtr pzModel,
                                              std::vector<OzmAttributePtr>* pzAllRootCameraFolder);

    void SetName(const std::string& strName);
    /// False when it has none. The output may be null.
    bool GetName(std::string* pstrName) const;
    bool IsRootFolder() const;
    void SetRootFolder(bool bIsRoot);

    /// A child is a camera or folder of the same owner, attached to as many elements as this folder.
    void AddChild(OzmAttributePtr pzChild);
    void RemoveChild(OzmAttributePtr pzChild);
    /// In the order of adding, without those that AddChild would now refuse.
    void GetChildren(std::vector<OzmAttributePtr>* pzChildren) const;
    void GetChildCamera(std::vector<OzmAttributePtr>* pzChildren) const;
    void GetChildFolder(std::vector<OzmAttributePtr>* pzChildren) const;

    /// A child of several folders has no parent.
    bool IsSetParentFolder() const;
    OzmAttributePtr GetParentFolder() const;
};

}  // namespace ozn
