#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "ozn/model/mesh/data/OzmTgOutOfCoreAdditionalData.h"
#include "ozn/model/point_cloud/OzmTgMosptNodeData.h"

namespace ozn {

/// One level of detail: the bounding radius of its cells, and how many leading points make it up.
using OzmTgRadiusLastIndex = std::pair<float, std::uint32_t>;
inline constexpr std::size_t OZM_TG_LEVEL_COUNT = 7;
/// From the coarsest level to the finest, which ends with the last point.
using OzmTgLevelTable = std::array<OzmTgRadiusLastIndex, OZM_TG_LEVEL_COUNT>;

/// The point store of an octree leaf.
///
/// Its built points are numbered from 0, coarse ones first, so that any leading run is an even thinning. Added
/// points wait unseen, and removed ones stay in place, until UpdateMospt, which renumbers everything. Pointers
/// into a store are good until it changes or another payload of its out-of-core key is used.
class OZN_API OzmTgMospt {
public:
    using TgPointData = OzmTgAdditionalData::TgPointData;

    /// A store with more waiting points than this reports that it is full.
    static constexpr std::uint32_t FULL_POINT_COUNT = 10000;
    /// The bit of a work word that marks a removed point. The others are the caller's flags.
    static constexpr std::uint32_t REMOVED_MARK = 1;

    /// `box` is a cube, given as its least and its greatest corner.
    OzmTgMospt(bool bUseNormal, bool bUseColor, const float box[2][3], std::uint32_t outOfCoreKey);
    virtual ~OzmTgMospt();

    virtual bool IsValid() const;
    /// Compares the box, the built points and the attached data.
    virtual bool IsSameData(const OzmTgMospt& other) const;

    /// The number of built points.
    std::uint32_t GetPointNum() const { return m_aLevel.back().second; }
    /// The cube as of the last update.
    bool GetMMBox(float box[2][3]) const;
    bool GetRadiusLastIndex(OzmTgRadiusLastIndex aLevel[OZM_TG_LEVEL_COUNT]) const;
    bool GetPointDrawData(std::uint32_t nPoints, float* aPoint, float* aNormal, std::uint8_t* aColor) const;
    bool AccessRawPointDrawData(std::uint32_t nPoints, void* pUser, OzmTgDrawDataCB pfnDraw) const;

    // The arrays of the built points. An empty one is refused.
    const std::uint32_t* GetWorkPtr() const;
    const float* GetPointPtr() const;
    const float* GetNormalPtr() const;
    const std::uint8_t* GetColorPtr() const;
    const std::uint64_t* GetOrgIndexPtr() const;
    std::uint32_t* ModifyWorkPtr();
    float* ModifyNormalPtr();
    std::uint8_t* ModifyColorPtr();
    void ClearOrgIndex() const;

    // Attached data. An item is a built point's index; waiting points follow, in the order of their arrival.
    bool AttachData(std::uint32_t key, OzmAdditionalDataType eType);
    bool DetachData(std::uint32_t key);
    bool SetTinyData(std::uint32_t item, std::uint32_t key, char value);
    char GetTinyData(std::uint32_t item, std::uint32_t key) const;
    bool SetData(std::uint32_t item, std::uint32_t key, const void* pValue);
    const void* GetData(std::uint32_t item, std::uint32_t key) const;
    bool GetDataSize(std::uint32_t key, std::uint32_t* pnSize) const;
    bool GetDataType(std::uint32_t key, OzmAdditionalDataType* peType) const;

    // Work data: scratch values that are neither archived nor compared.
    bool AttachWorkData(std::uint32_t key, std::uint32_t nSize) const;
    bool DetachWorkData(std::uint32_t key) const;
    bool SetWorkTinyData(std::uint32_t item, std::uint32_t key, char value) const;
    char GetWorkTinyData(std::uint32_t item, std::uint32_t key) const;
    bool SetWorkData(std::uint32_t item, std::uint32_t key, const void* pValue) const;
    const void* GetWorkData(std::uint32_t item, std::uint32_t key) const;
    bool GetWorkDataSize(std::uint32_t key, std::uint32_t* pnSize) const;
    bool InvalidateAllWorkData(std::uint32_t key) const;
    /// Room for attaching the key, to data or to work data, so that the attaching needs no memory while the values
    /// stay in memory.
    bool MakeRoomForKey(std::uint32_t key, bool bWork);

    /// Room for writing the values of a record under the item, so that AddData needs no memory while the values stay
    /// in memory.
    bool MakeRoomForValues(std::uint32_t item, const TgPointData& record);
    /// Writes the values of a record, which may be null. After a failure the keys it had reached are unset.
    bool AddData(std::uint32_t item, const TgPointData* pData);

    /// Adds a waiting point. A normal and a colour are required when the store keeps them; the rest may be null.
    /// Where only some points have an original index, the others get one with all bits set.
    bool AddPoint(const float* point, const float* normal, const std::uint8_t* color, bool* pbFull,
                  const std::uint64_t* pOrgIndex, const TgPointData* pData);
    /// Adds a waiting point that may lie outside the cube, which then grows at the next update.
    bool AddPointForEdit(const float* point, const float* normal, const std::uint8_t* color, const TgPointData* pData,
                         bool* pbBoxGrew);
    bool RemovePoint(std::uint32_t index);

    /// Deals the waiting points of a store without built ones to eight new stores, which the caller deletes.
    /// Octant k is the upper half in x when k & 4, in y when k & 2 and in z when k & 1. Data is not carried.
    bool CreateChildMospt(OzmTgMospt* apChild[8]) const;
    /// Drops removed points, takes in waiting ones and restores the order. Flags and data follow their points.
    bool UpdateMospt();
    /// Orders the built points by level of detail. Point i has its data under item `newToOld[i]`.
    bool ConstructMospt(const std::vector<std::int32_t>& newToOld);

    /// Builds the search grid. The first search after an update does so by itself.
    bool UpdataSearchTree() const;
    /// The run of sorted positions that belongs to a grid cell; cells are in Morton order.
    bool GetSearchIndexRange(std::uint32_t cell, std::uint32_t range[2]) const;
    /// The built points within `radius`, cell by cell.
    bool GetNeighboringPoint(const float* position, float radius, std::vector<std::uint32_t>& result) const;
    /// Widens a radius search until it finds count[0] points. More than count[1] are cut to the nearest count[0],
    /// nearest first. False, without the hook, when there are too few within `maxRadius`.
    bool GetNeighboringPoint(const float* position, const std::uint32_t count[2], float startRadius, float maxRadius,
                             std::vector<std::uint32_t>& result, float* pUsedRadius) const;

    /// Writes the state of the last update: no waiting points, removed marks, flags or work data.
    friend OZN_API OzmArchive& operator<<(OzmArchive& ar, const OzmTgMospt& store);
    /// Throws OzmArchiveException when the counts disagree.
    friend OZN_API OzmArchive& operator>>(OzmArchive& ar, OzmTgMospt& store);

private:
    friend class OzmPointCloud;
    friend class OzmTgMosptNode;
    friend class OzmTgMultiMosptCreator;

    explicit OzmTgMospt(std::uint32_t outOfCoreKey);

    /// What an update of the store changes, kept aside so that a later failure can take the update back.
    struct Former {
        OzmTgPointArrays points, waiting;  ///< The waiting arrays hold the original indices of all points.
        std::vector<std::uint32_t> work;
        OzmTgAdditionalData data, workData;
        float box[2][3] = {};
        OzmTgLevelTable level{};
        /// The store's payloads, kept in memory while this waits, so that PutBack needs no swap-in.
        std::optional<OzmTgResidentScope> pinned[5];
    };

    /// The same as UpdateMospt, but with a choice of what a failure leaves. With `pFormer` null, a store that fails
    /// is left part done, for a build that is thrown away then; otherwise it is as before, and if the store changed,
    /// `*pFormer` receives its state from before, for PutBack.
    bool UpdateMospt(std::unique_ptr<Former>* pFormer);
    /// Takes an update back. Needs no memory while the store's payloads stay in memory.
    void PutBack(Former& former);
    bool AddPoints(OzmTgPointArrays points);
    void MergeEdits(const std::vector<std::uint32_t>& kept);
    bool IsSearchGridValid() const;
    void ClearSearchGrid() const;
    std::uint32_t GetPlaneCount() const { return m_bSmallGrid ? 3 : 7; }

    float m_aBox[2][3] = {};
    float m_aLiveBox[2][3] = {};  ///< Also holds the waiting points.
    OzmTgLevelTable m_aLevel{};
    std::uint32_t m_iOutOfCoreKey;
    bool m_bUseNormal = false;
    bool m_bUseColor = false;
    bool m_bMayHaveEdits = false;  ///< While false, an update need not load anything.
    mutable bool m_bSmallGrid = false;
    OzmTgMosptNodePointData m_zPoints;
    mutable OzmTgMosptNodeSearchData m_zGrid;
    /// The waiting points. Its original indices run over all points, built ones first.
    mutable OzmTgMosptNodeExPointData m_zExPoints;
    OzmTgOutOfCoreAdditionalData m_zData;
    mutable OzmTgOutOfCoreAdditionalData m_zWorkData;
};

OZN_API OzmArchive& operator<<(OzmArchive& ar, const OzmTgMospt& store);
OZN_API OzmArchive& operator>>(OzmArchive& ar, OzmTgMospt& store);

}  // namespace ozn
