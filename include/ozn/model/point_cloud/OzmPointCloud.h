#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ozn/model/mesh/data/OzmTgAdditionalData.h"
#include "ozn/model/mesh/data/OzmTgKeyTable.h"
#include "ozn/model/mesh/data/OzmTgOutOfCoreManager.h"
#include "ozn/model/point_cloud/OzmTgMosptNodeData.h"
#include "ozn/model/point_cloud/OzmTgPointReader.h"
#include "ozn/model/polygon/OzmMultiPointImpl.h"

namespace ozn {

class OzmPointCloud;
class OzmTgMosptNode;

/// Stands on one node, or "part", of a cloud's octree.
class OZN_API OzmTgPointArrayIt {
public:
    OzmTgPointArrayIt() = default;

    /// True on a leaf.
    bool IsMosptNodeWithMospt() const;
    /// From a leaf to the next one in the node table, and after the last to no node. From anywhere else to the first.
    OzmTgPointArrayIt& operator++();

private:
    friend class OzmPointCloud;
    friend class OzmTgCompareMultiPointCloudMultiTriangle;

    static constexpr std::int32_t NO_NODE = -1;

    explicit OzmTgPointArrayIt(const OzmPointCloud* pCloud, std::int32_t iNode = NO_NODE)
        : m_pCloud(pCloud), m_iNode(iNode) {}

    OzmTgMosptNode* GetMosptNode() const;

    const OzmPointCloud* m_pCloud = nullptr;
    std::int32_t m_iNode = NO_NODE;
};

/// A large set of single-precision points in an octree, with optional normals, colours and named values.
///
/// Points are addressed by a unique index from 0 to GetPointNum() - 1. Adding, moving and removing only record
/// edits: indices, counts, searches, clones and archives go on showing the last update until UpdatePointCloud,
/// which renumbers all points.
///
/// Bad arguments are refused, not thrown at: the assert hook is called and the answer is false, null or -1. Const
/// operations fill caches, so one cloud serves one thread at a time.
class OZN_API OzmPointCloud : public OzmMultiPointImpl {
public:
    using TgPointData = OzmTgAdditionalData::TgPointData;

    /// A region, and what DoForPoint does to the points in it.
    class OZN_API OzmTgPointEditor {
    public:
        virtual ~OzmTgPointEditor();

        /// Negative: the box is outside the region. 0: ask for each point. Positive: it is wholly inside.
        virtual std::int32_t OnCheckMMBox(const float box[2][3]) = 0;
        /// Positive: the point is inside.
        virtual std::int32_t OnCheckPoint(const float point[3]) = 0;
        /// Anything but 0 ends the walk as a failure.
        virtual std::int32_t OnDoForPoint(std::uint64_t index) = 0;

    protected:
        /// Null under the const DoForPoint.
        OzmPointCloud* ModifyPointCloud() const { return m_pModifiableCloud; }
        const OzmPointCloud* GetPointCloud() const { return m_pCloud; }

    private:
        friend class OzmPointCloud;

        OzmPointCloud* m_pModifiableCloud = nullptr;
        const OzmPointCloud* m_pCloud = nullptr;
    };

    /// With the switch on, clouds made afterwards keep 100 payloads in memory and the rest in a swap file.
    /// Set OzmTgOutOfCoreManager::SetOutOfCoreFileBase first.
    static void SetEnableOutOfCore(bool bEnable) { s_bEnableOutOfCore = bEnable; }
    static bool s_bEnableOutOfCore;

    OzmPointCloud();
    OzmPointCloud(const OzmPointCloud&) = delete;
    OzmPointCloud& operator=(const OzmPointCloud&) = delete;
    ~OzmPointCloud() override;

    // The point container.

    std::uint64_t GetAllPoint(std::uint64_t nAllocated, _qh_vec* aPoint) const override;
    /// Adds a point and updates at once. It gets the normal (0, 0, 1) and a colour of zeros where those are used.
    void AddPoint(_qh_vec zPoint) override;
    void ReservePoint(std::uint64_t nPoint) override;
    /// Updates first. A cloud without normals that stays within its box, give or take a hundredth of the diagonal,
    /// is changed in place; otherwise the answer is a new cloud. Throws OzuRuntimeError when a normal collapses.
    OzmMultiPointImpl* Transform(double dZeroTol, const double* adMatrix) override;
    /// The clone has the same points and named values, but numbers its points and keys afresh, and has no flags.
    OzmMultiPointImpl* CreateClone() override;
    std::int32_t GetRequiredIndexSizeForNoxInternalUse() const override;

    /// A cloud without nodes is not valid.
    virtual bool IsValid() const;
    /// Compares the octree, the order of the points and the attached data.
    virtual bool IsSameData(const OzmPointCloud& other) const;

    // Building. Both are refused inside DoForPoint.

    /// Only for a cloud without nodes, which it still is after a failure.
    bool CreatePointCloud(OzmTgPointReader* pReader);
    bool UpdatePointCloud();

    std::uint64_t GetPointNum() const { return m_vUniqueIndexEnd.empty() ? 0 : m_vUniqueIndexEnd.back(); }
    /// A cloud without nodes calls the hook and answers true.
    bool IsUseNormal() const;
    bool IsUseColor() const;
    /// The cube around the root's sphere, well beyond the points. Without nodes: false and an inverted box.
    bool GetMMBox(float box[2][3]) const;

    // Parts.

    bool GetTopPointCloudPart(OzmTgPointArrayIt& part) const;
    /// Child k is the upper half in x when k & 4, in y when k & 2 and in z when k & 1. Leaves are refused.
    bool GetChildPointCloudPart(const OzmTgPointArrayIt& part, OzmTgPointArrayIt aChild[8]) const;
    bool GetCenter(const OzmTgPointArrayIt& part, float* center) const;
    bool GetRadius(const OzmTgPointArrayIt& part, float* pRadius) const;
    /// The unique index of a leaf's point; `local` is not checked.
    bool ConvertArrayItExpToUniqueIndex(const OzmTgPointArrayIt& part, std::uint32_t local, std::uint64_t& index) const;

    // Drawing. The points of a part run from coarse to fine; `radius` is the spacing that the viewer needs.

    /// Copies the FIRST `nPoints` points of a leaf, so the arrays need room for that many. Give a normal and a
    /// colour array exactly when the cloud uses them.
    bool GetPointDrawData(const OzmTgPointArrayIt& part, std::uint32_t nPoints, float* aPoint, float* aNormal,
                          std::uint8_t* aColor) const;
    /// Shows the first `nPoints` points of a leaf, or of an inner part's sample, to the callback.
    bool AccessRawPointDrawData(const OzmTgPointArrayIt& part, std::uint32_t nPoints, void* pUser,
                                OzmTgDrawDataCB pfnDraw) const;
    /// False when the viewer should go down to the part's children.
    bool IsSufficientDrawDataExist(const OzmTgPointArrayIt& part, float radius) const;
    /// How many leading points to draw, or -1 for none. A leaf shows at least 32, if it has them.
    std::int32_t GetLastIndexToBeDraw(const OzmTgPointArrayIt& part, float radius) const;

    // Single points.

    bool GetPoint(std::uint64_t index, float* point) const;
    bool GetNormal(std::uint64_t index, float* normal) const;
    bool GetColor(std::uint64_t index, std::uint8_t* color) const;
    bool SetNormal(std::uint64_t index, const float* normal);
    bool SetColor(std::uint64_t index, const std::uint8_t* color);
    /// Bits 1 to 31 are the caller's. They follow a point through updates, but not when it is moved.
    bool GetFlag(std::uint64_t index, std::uint32_t bit) const;
    bool SetFlag(std::uint64_t index, std::uint32_t bit, bool bValue);

    /// Needs a cloud with nodes, and a normal and a colour where those are used. `pData` may be null.
    bool AddPoint(const float* point, const float* normal, const std::uint8_t* color, const TgPointData* pData);
    bool RemovePoint(std::uint64_t index);
    /// Removes the point and adds it anew with its normal, colour and values. Refused for a point that was removed
    /// or moved since the last update.
    bool MovePoint(std::uint64_t index, const float* position);

    /// Runs the editor over its region. Removed points are still offered until the next update.
    bool DoForPoint(OzmTgPointEditor* pEditor);
    bool DoForPoint(OzmTgPointEditor* pEditor) const;

    // Attached data: typed values under named keys, archived and copied with the cloud. Attach after building.
    // A value's address is good until the cloud is next changed or, with swapping on, next used.

    /// An unknown name gives false without the hook.
    bool GetDataKey(const std::string& name, std::uint32_t* pKey) const;
    /// A name in use is refused, and its key reported.
    bool AttachData(const std::string& name, OzmAdditionalDataType eType, std::uint32_t* pKey);
    bool DetachData(std::uint32_t key);
    bool GetDataType(std::uint32_t key, OzmAdditionalDataType* peType) const;
    bool SetData(std::uint64_t index, std::uint32_t key, const void* pValue);
    const void* GetData(std::uint64_t index, std::uint32_t key) const;
    bool SetTinyData(std::uint64_t index, std::uint32_t key, char value);
    char GetTinyData(std::uint64_t index, std::uint32_t key) const;

    // Work data: the same for scratch values of any size. They are copied, but neither archived nor compared.

    bool GetWorkDataKey(const std::string& name, std::uint32_t* pKey) const;
    bool AttachWorkData(const std::string& name, std::uint32_t nSize, std::uint32_t* pKey) const;
    bool DetachWorkData(std::uint32_t key) const;
    bool GetWorkDataSize(std::uint32_t key, std::uint32_t* pnSize) const;
    bool SetWorkData(std::uint64_t index, std::uint32_t key, const void* pValue) const;
    const void* GetWorkData(std::uint64_t index, std::uint32_t key) const;
    bool SetWorkTinyData(std::uint64_t index, std::uint32_t key, char value) const;
    char GetWorkTinyData(std::uint64_t index, std::uint32_t key) const;
    /// While on, as at first, a detached work key keeps its memory for the next key of its size, under the name
    /// that GetWorkDataCacheDesc gives. Returns the previous setting.
    bool SetKeepWorkDataAsCache(bool bKeep);
    std::string GetWorkDataCacheDesc(std::uint32_t nSize) const;

    // Neighbours.

    /// All points within the radius, leaf by leaf.
    bool GetNeighboringPoint(const float* position, float radius, std::vector<std::uint64_t>& result) const;
    /// The nearest points: at least bounds[0] and at most bounds[1]. Their number within those bounds, and their
    /// order, depend on earlier searches. False, without the hook, when the cloud has too few.
    bool GetNeighboringPoint(const float* position, const std::uint32_t bounds[2],
                             std::vector<std::uint64_t>& result) const;
    /// Checks by brute force that no other point is nearer than one of `found`, and reports both distances.
    bool CheckNeighboringPoint(const float* position, const std::vector<std::uint64_t>& found, float* pMaxFound,
                               float* pMinOther) const;
    /// Estimates every normal from the five nearest points, on the side that `viewDirection` points to. With five
    /// points or more it also updates the cloud, which renumbers them.
    bool UpdateNormal(const float* viewDirection);

    friend OZN_API OzmArchive& operator<<(OzmArchive& ar, const OzmPointCloud& cloud);
    /// Replaces the contents. Throws OzmArchiveException inside DoForPoint, leaving the cloud as it is, and for a
    /// damaged record, leaving it empty.
    friend OZN_API OzmArchive& operator>>(OzmArchive& ar, OzmPointCloud& cloud);

private:
    friend class OzmTgMultiMosptCreator;
    friend class OzmTgPointArrayIt;

    class OzmTgPointCloudPointReader;
    class PointValues;
    struct KeyPairs;

    /// Where a unique index leads. No leaf: it was refused.
    struct Place {
        OzmTgMosptNode* pLeaf = nullptr;
        std::int32_t iLeaf = OzmTgPointArrayIt::NO_NODE;
        std::uint32_t local = 0;
    };

    /// What one search leaves to the next.
    struct SearchCache {
        std::int32_t iLastLeaf = OzmTgPointArrayIt::NO_NODE;
        float density = -1;  ///< Points per unit of length; negative while unknown.
        std::vector<std::int32_t> viStack;
        std::vector<std::uint32_t> viLocal;
    };

    std::int32_t GetNodeCount() const { return static_cast<std::int32_t>(m_vpNode.size()); }
    OzmTgMosptNode& Node(std::int32_t iNode) const { return *m_vpNode[static_cast<std::size_t>(iNode)]; }
    OzmTgMosptNode* GetMosptNodeBySequentialIndex(std::int32_t iNode) const;
    OzmTgPointArrayIt GetBeginPointArrayIt() const;
    std::uint64_t GetFirstUniqueIndex(std::int32_t iNode) const {
        return iNode > 0 ? m_vUniqueIndexEnd[static_cast<std::size_t>(iNode) - 1] : 0;
    }
    Place ConvertUniqueIndexToArrayItExp(std::uint64_t index) const;
    std::int32_t DescendTo(const float* position) const;

    bool CreateRootMosptNode(bool bUseNormal, bool bUseColor, const float box[2][3]);
    bool DivideToChild(std::int32_t iNode);
    void UpdateUniqueIndexEnd();
    struct FormerSample;
    /// With `bWhole`, a failure leaves every node as it was; without it, as far as it got, for a build that is
    /// thrown away then.
    bool UpdateMultiMospt(bool bWhole);
    /// Keeps each sample that it replaces in `pFormer`, which has room for every node, unless that is null.
    bool UpdateDrawPointData(std::vector<FormerSample>* pFormer);
    void ClearMultiMospt();

    bool GetOrgIndex(std::uint64_t index, std::uint64_t* pOrgIndex) const;
    static bool IsRemoved(const Place& place);
    bool AddPoint(std::int32_t iLeaf, const float* point, const float* normal, const std::uint8_t* color,
                  const TgPointData* pData);
    bool DoForPointImpl(OzmTgPointEditor* pEditor, OzmPointCloud* pModifiable) const;
    bool DoForLeaf(OzmTgPointEditor& editor, std::int32_t iLeaf, bool bInside) const;

    OzmMultiPointImpl* CreateTransformedCopy(double dZeroTol, const double* adMatrix) const;
    bool CopyValuesFrom(const OzmPointCloud& source);
    bool CopyAdditionalDataFrom(std::uint64_t index, const OzmPointCloud& source, const KeyPairs& keys);
    bool IsSelfIntersectMospt(bool* pbResult, bool bCheck) const;

    bool FindContainingLeaf(const float* position, std::int32_t& iLeaf, float& clearance) const;
    bool SearchLeaf(std::int32_t iLeaf, const float* position, float radius, std::vector<std::uint64_t>& result) const;
    bool SearchAllLeaves(const float* position, float radius, std::vector<std::uint64_t>& result) const;
    bool SearchNearestInAllLeaves(const float* position, const std::uint32_t bounds[2], float& radius,
                                  std::vector<std::uint64_t>& result) const;
    bool EstimateNormal(std::uint64_t index, const float* viewDirection, float* normal,
                        std::vector<std::uint64_t>& nearest) const;

    void Read(OzmArchive& ar);
    bool IsOneTree() const;
    bool DoNodesAgree() const;

    OzmTgOutOfCoreManagerKeyOwner m_zKeyOwner;
    /// The root comes first. The eight children of a node are consecutive, and follow it.
    std::vector<std::unique_ptr<OzmTgMosptNode>> m_vpNode;
    /// For each node, the number of points in it and all before it.
    std::vector<std::uint64_t> m_vUniqueIndexEnd;
    OzmTgKeyTable m_zDataKeys;
    mutable OzmTgKeyTable m_zWorkDataKeys;
    bool m_bUseNormal = false;
    bool m_bUseColor = false;
    bool m_bKeepWorkDataAsCache = true;
    bool m_bSelfIntersect = false;  ///< Leaves overlap, so searches cannot prune by octant. Comes from files only.
    mutable std::int32_t m_iLastFoundNode = 0;
    mutable std::uint32_t m_nEditingDepth = 0;
    mutable SearchCache m_zSearch;
};

OZN_API OzmArchive& operator<<(OzmArchive& ar, const OzmPointCloud& cloud);
OZN_API OzmArchive& operator>>(OzmArchive& ar, OzmPointCloud& cloud);

}  // namespace ozn
