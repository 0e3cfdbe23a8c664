#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ozn/model/point_cloud/OzmTgMospt.h"

namespace ozn {

/// A cube of a point cloud's octree. A leaf owns a point store; an inner node keeps a sample of its children's
/// points, so that a distant part of the cloud can be drawn from one node.
///
/// The point operations are those of OzmTgMospt. An inner node refuses them, except that attaching, detaching and
/// invalidating keys succeed there without effect.
class OZN_API OzmTgMosptNode {
public:
    using TgPointData = OzmTgAdditionalData::TgPointData;

    /// A leaf with an empty store over the cube `box`. The root's parent is -1.
    OzmTgMosptNode(std::int32_t iParent, bool bUseNormal, bool bUseColor, const float box[2][3],
                   std::uint32_t outOfCoreKey);
    /// A leaf that takes over the store.
    OzmTgMosptNode(std::int32_t iParent, OzmTgMospt* pMospt, std::uint32_t outOfCoreKey);
    virtual ~OzmTgMosptNode();

    virtual bool IsValid() const;
    /// Compares the stores, the geometry and the links, but not the samples.
    virtual bool IsSameData(const OzmTgMosptNode& other) const;

    bool HasMospt() const { return m_pMospt != nullptr; }
    /// Takes over the store, unless the node has one.
    bool SetMospt(OzmTgMospt* pMospt);

    bool GetCenter(float center[3]) const;
    /// Half the edge of the cube that the node was made for.
    float GetOriginalMinMaxHalfLength() const { return m_halfLength; }
    /// Of the sphere about the centre that holds the cube and all points as of the last update.
    float GetRadius() const { return m_radius; }
    /// The store's cube; for an inner node the cube around the sphere.
    bool GetMMBox(float box[2][3]) const;
    std::int32_t GetParentNodeIndex() const { return m_iParent; }
    /// The first of the eight consecutive children in the cloud's node table; -1 for a leaf.
    std::int32_t GetChildNodeBeginIndex() const { return m_iFirstChild; }
    void SetChildNodeBeginIndex(std::int32_t index) { m_iFirstChild = index; }
    /// 0 for an inner node.
    std::uint32_t GetPointNum() const { return m_pMospt ? m_pMospt->GetPointNum() : 0; }

    // Drawing: from the store or from the sample. An inner node without a sample answers false.
    bool IsDrawPointDataExist() const { return m_pMospt || m_bHasSample; }
    bool GetRadiusLastIndex(OzmTgRadiusLastIndex aLevel[OZM_TG_LEVEL_COUNT]) const;
    bool GetPointDrawData(std::uint32_t nPoints, float* aPoint, float* aNormal, std::uint8_t* aColor) const;
    bool AccessRawPointDrawData(std::uint32_t nPoints, void* pUser, OzmTgDrawDataCB pfnDraw) const;
    /// Builds an inner node's sample from all but the finest level of its children, which must be drawable.
    bool UpdateDrawPointData(OzmTgMosptNode* const apChild[8], bool bUseNormal, bool bUseColor);

    const std::uint32_t* GetWork() const;
    const float* GetPoint() const;
    const float* GetNormal() const;
    const std::uint8_t* GetColor() const;
    const std::uint64_t* GetOrgIndex() const;
    std::uint32_t* ModifyWork();
    float* ModifyNormal();
    std::uint8_t* ModifyColor();
    void ClearOrgIndex() const;

    bool AttachData(std::uint32_t key, OzmAdditionalDataType eType);
    bool DetachData(std::uint32_t key);
    bool SetTinyData(std::uint32_t item, std::uint32_t key, char value);
    char GetTinyData(std::uint32_t item, std::uint32_t key) const;
    bool SetData(std::uint32_t item, std::uint32_t key, const void* pValue);
    const void* GetData(std::uint32_t item, std::uint32_t key) const;
    bool GetDataSize(std::uint32_t key, std::uint32_t* pnSize) const;
    bool GetDataType(std::uint32_t key, OzmAdditionalDataType* peType) const;

    bool AttachWorkData(std::uint32_t key, std::uint32_t nSize) const;
    bool DetachWorkData(std::uint32_t key) const;
    bool SetWorkTinyData(std::uint32_t item, std::uint32_t key, char value) const;
    char GetWorkTinyData(std::uint32_t item, std::uint32_t key) const;
    bool SetWorkData(std::uint32_t item, std::uint32_t key, const void* pValue) const;
    const void* GetWorkData(std::uint32_t item, std::uint32_t key) const;
    bool GetWorkDataSize(std::uint32_t key, std::uint32_t* pnSize) const;
    bool InvalidateAllWorkData(std::uint32_t key) const;
    bool AddData(std::uint32_t item, const TgPointData* pData);

    bool GetNeighboringPoint(const float* position, float radius, std::vector<std::uint32_t>& result) const;
    bool GetNeighboringPoint(const float* position, const std::uint32_t count[2], float startRadius, float maxRadius,
                             std::vector<std::uint32_t>& result, float* pUsedRadius) const;

    bool AddPoint(const float* point, const float* normal, const std::uint8_t* color, bool* pbFull,
                  const std::uint64_t* pOrgIndex);
    /// Widens the radius that the next update will bring. A leaf also adds the point, and tells whether its
    /// store's cube grew; an inner node always says that it did.
    bool AddPointForEdit(const float* point, const float* normal, const std::uint8_t* color, const TgPointData* pData,
                         bool* pbGrew);
    bool RemovePoint(std::uint32_t index);
    bool UpdateMospt();
    /// Turns a leaf that was never updated into an inner node. The caller owns the new leaves, and sets this node's
    /// first-child index.
    bool DivideToChild(std::int32_t iOwnIndex, OzmTgMosptNode* apChild[8]);

    friend OZN_API OzmArchive& operator<<(OzmArchive& ar, const OzmTgMosptNode& node);
    /// Throws OzmArchiveException when the counts disagree.
    friend OZN_API OzmArchive& operator>>(OzmArchive& ar, OzmTgMosptNode& node);

private:
    friend class OzmPointCloud;
    friend class OzmTgMultiMosptCreator;

    explicit OzmTgMosptNode(std::uint32_t outOfCoreKey);

    OzmTgMospt& MakeEmptyMospt();
    const OzmTgLevelTable& GetLevels() const { return m_pMospt ? m_pMospt->m_aLevel : m_aSampleLevel; }

    std::unique_ptr<OzmTgMospt> m_pMospt;
    float m_aCenter[3] = {};
    float m_halfLength = 0;
    float m_radius = 0;
    float m_editRadius = 0;
    std::int32_t m_iParent = -1;
    std::int32_t m_iFirstChild = -1;
    std::uint32_t m_iOutOfCoreKey;
    bool m_bHasSample = false;
    /// The samples of this node and its ancestors are out of date. The cloud clears this as it rebuilds them.
    bool m_bDrawDataChanged = true;
    OzmTgMosptNodeExPointData m_zSample;
    OzmTgLevelTable m_aSampleLevel{};
};

OZN_API OzmArchive& operator<<(OzmArchive& ar, const OzmTgMosptNode& node);
OZN_API OzmArchive& operator>>(OzmArchive& ar, OzmTgMosptNode& node);

}  // namespace ozn
