#include "ozn/model/point_cloud/OzmTgMultiMosptCreator.h"

#include <algorithm>
#include <cmath>

#include "ozn/model/mesh/data/OzmTgAssert.h"
#include "ozn/model/point_cloud/OzmPointCloud.h"
#include "ozn/model/point_cloud/OzmTgMosptNode.h"
#include "ozn_model/point_cloud/PointGeometry.h"

namespace ozn {
namespace {

constexpr std::uint32_t BLOCK_POINTS = 65536;
constexpr std::int32_t RESIDENT_BLOCKS = 3;
constexpr std::uint32_t MAX_DEPTH = 10;
/// How much is collected for the leaves before all of it is handed over. More means fewer reloads of swapped leaves.
constexpr std::size_t MAX_PENDING_BYTES = 80 << 20;

template <class T>
std::vector<T> st_Head(const std::vector<T>& items, std::size_t count) {
    return {items.data(), items.data() + std::min(count, items.size())};
}

void st_ShrinkToFit(OzmTgPointArrays& points) {
    points.m_vPoint.shrink_to_fit();
    points.m_vNormal.shrink_to_fit();
    points.m_vColor.shrink_to_fit();
    points.m_vOrgIndex.shrink_to_fit();
}

void st_MakeCube(float box[2][3]) {
    float center[3];
    cloud::GetMidpoint(box, center);
    float half = 0;
    for (int axis = 0; axis < 3; ++axis)
        half = std::max({half, center[axis] - box[0][axis], box[1][axis] - center[axis]});
    cloud::SetCube(center, half, box);
}

/// Replaces the points' box by the one that the reader asks for, or by their union when its cube leaves points out.
bool st_IsNaN(float value) { return std::isnan(value); }

void st_ApplyReaderBox(float wanted[2][3], float box[2][3], bool bHasPoints) {
    for (int axis = 0; axis < 3; ++axis) {
        wanted[0][axis] = std::min(wanted[0][axis], FLT_MAX);
        wanted[1][axis] = std::max(wanted[1][axis], -FLT_MAX);
    }
    float cube[2][3];
    cloud::CopyBox(wanted, cube);
    st_MakeCube(cube);
    if (bHasPoints && (cloud::IsOutside(cube, box[0]) || cloud::IsOutside(cube, box[1]))) {
        cloud::GrowBox(wanted, box[0]);
        cloud::GrowBox(wanted, box[1]);
    }
    cloud::CopyBox(wanted, box);
}

}  // namespace

OzmTgPointReader::~OzmTgPointReader() = default;

bool OzmTgPointReader::IsUseOrgIndex() const { return false; }

bool OzmTgPointReader::GetMMBox(float[2][3]) const { return false; }

/// Deals points to the leaves of a growing octree, with the outcome of adding them one by one. They reach the
/// stores in batches, since unordered points would otherwise reload a swapped store for each of them.
class OzmTgMultiMosptCreator::Dealer {
public:
    Dealer(OzmPointCloud& cloud, std::size_t nBytesPerPoint)
        : m_cloud(cloud), m_nMaxPending(MAX_PENDING_BYTES / nBytesPerPoint) {
        FollowNewLeaves(0);
    }

    bool Deal(const OzmTgPointArrays& block) {
        for (std::size_t i = 0, nPoints = block.GetCount(); i < nPoints; ++i) {
            const std::size_t iLeaf = FindLeaf(&block.m_vPoint[3 * i]);
            Leaf& leaf = m_vzLeaf[iLeaf];
            leaf.pending.Append(block, i);
            ++m_nPending;
            const bool bFull = ++leaf.nPoints > OzmTgMospt::FULL_POINT_COUNT;
            if (bFull && leaf.depth < MAX_DEPTH && !Divide(iLeaf)) return false;
        }
        return m_nPending < m_nMaxPending || HandOverAll();
    }

    bool HandOverAll() {
        for (std::size_t iNode = 0; iNode < m_vzLeaf.size(); ++iNode) {
            if (!HandOver(iNode)) return false;
        }
        return true;
    }

private:
    /// What the descent needs of a node, kept compact.
    struct Fork {
        float center[3];
        std::uint32_t iFirstChild;  ///< 0 for a leaf.
    };

    struct Leaf {
        std::size_t nPoints;
        std::uint32_t depth;
        OzmTgPointArrays pending;
    };

    std::size_t FindLeaf(const float* point) const {
        std::size_t iNode = 0;
        while (m_vzFork[iNode].iFirstChild != 0) {
            iNode =
                m_vzFork[iNode].iFirstChild + static_cast<std::size_t>(cloud::Octant(point, m_vzFork[iNode].center));
        }
        return iNode;
    }

    bool FollowNewLeaves(std::uint32_t depth) {
        while (m_vzFork.size() < m_cloud.m_vpNode.size()) {
            const OzmTgMosptNode& node = *m_cloud.m_vpNode[m_vzFork.size()];
            if (!node.m_pMospt->m_zExPoints.Activate()) return false;
            node.GetCenter(m_vzFork.emplace_back().center);
            m_vzLeaf.push_back({node.m_pMospt->m_zExPoints.GetArrays().GetCount(), depth, {}});
        }
        return true;
    }

    bool HandOver(std::size_t iNode) {
        OzmTgPointArrays points = std::exchange(m_vzLeaf[iNode].pending, {});
        m_nPending -= points.GetCount();
        return points.GetCount() == 0 || m_cloud.m_vpNode[iNode]->m_pMospt->AddPoints(std::move(points));
    }

    bool Divide(std::size_t iLeaf) {
        if (!HandOver(iLeaf) || !m_cloud.DivideToChild(static_cast<std::int32_t>(iLeaf))) return false;
        m_vzFork[iLeaf].iFirstChild = static_cast<std::uint32_t>(m_vzFork.size());
        return FollowNewLeaves(m_vzLeaf[iLeaf].depth + 1);
    }

    OzmPointCloud& m_cloud;
    std::size_t m_nMaxPending;
    std::size_t m_nPending = 0;
    // Both run parallel to the cloud's node table.
    std::vector<Fork> m_vzFork;
    std::vector<Leaf> m_vzLeaf;
};

bool OzmTgMultiMosptCreator::s_bEnableOutOfCore = false;

OzmTgMultiMosptCreator::OzmTgMultiMosptCreator()
    : m_zKeyOwner(OzmTgOutOfCoreManager::GetEmptyManagerKey(s_bEnableOutOfCore ? RESIDENT_BLOCKS : -1)) {}

OzmTgMultiMosptCreator::~OzmTgMultiMosptCreator() { OzmTgOutOfCoreManager::KillManager(m_zKeyOwner.GetKey()); }

bool OzmTgMultiMosptCreator::Create(OzmTgPointReader* pReader, OzmPointCloud* pCloud) {
    if (!pReader || !pCloud) return Refuse();
    m_vpBlock.clear();
    if (pCloud->GetNodeCount() != 0) return Refuse();
    if (!ReadData(*pReader) || !AddPointToMultiMospt(*pCloud) || !pCloud->UpdateMultiMospt(false)) return Refuse();
    return true;
}

bool OzmTgMultiMosptCreator::ReadData(OzmTgPointReader& reader) {
    m_bUseNormal = reader.IsUseNormal();
    m_bUseColor = reader.IsUseColor();
    m_bUseOrgIndex = reader.IsUseOrgIndex();
    cloud::SetEmptyBox(m_aBox);

    OzmTgPointArrays run;
    run.m_vPoint.resize(3 * BLOCK_POINTS);
    run.m_vOrgIndex.resize(BLOCK_POINTS);
    if (m_bUseNormal) run.m_vNormal.resize(3 * BLOCK_POINTS);
    if (m_bUseColor) run.m_vColor.resize(4 * BLOCK_POINTS);
    for (bool bEnd = false; !bEnd;) {
        std::uint32_t count = BLOCK_POINTS;
        if (!reader.ReadPoint(&count, run.m_vPoint.data(), m_bUseNormal ? run.m_vNormal.data() : nullptr,
                              m_bUseColor ? run.m_vColor.data() : nullptr, run.m_vOrgIndex.data(), &bEnd) ||
            count > BLOCK_POINTS) {
            return Refuse();
        }
        if (count != 0) KeepRun(run, count);
    }

    float wanted[2][3];
    cloud::CopyBox(m_aBox, wanted);
    // A box with a coordinate that is no number would keep every point out of every search: it counts as none.
    if (reader.GetMMBox(wanted) && std::ranges::none_of(&wanted[0][0], &wanted[0][0] + 6, st_IsNaN)) {
        st_ApplyReaderBox(wanted, m_aBox, !m_vpBlock.empty());
    } else if (m_vpBlock.empty()) {
        return Refuse();
    }
    st_MakeCube(m_aBox);
    return true;
}

void OzmTgMultiMosptCreator::KeepRun(const OzmTgPointArrays& run, std::size_t count) {
    float box[2][3];
    cloud::CopyBox(m_aBox, box);
    for (std::size_t i = 0; i < count; ++i) cloud::GrowBox(box, &run.m_vPoint[3 * i]);
    cloud::CopyBox(box, m_aBox);

    OzmTgPointArrays points{st_Head(run.m_vPoint, 3 * count), st_Head(run.m_vNormal, 3 * count),
                            st_Head(run.m_vColor, 4 * count), st_Head(run.m_vOrgIndex, m_bUseOrgIndex ? count : 0)};
    // Short runs share a block. The last block is the most recently used one, so it is in memory.
    if (!m_vpBlock.empty() && m_vpBlock.back()->GetArrays().GetCount() + count <= BLOCK_POINTS) {
        m_vpBlock.back()->ModifyArrays().Append(points);
    } else {
        // The block that is full now took its runs one by one, and may have grown room that it will not use.
        if (!m_vpBlock.empty()) st_ShrinkToFit(m_vpBlock.back()->ModifyArrays());
        m_vpBlock.push_back(std::make_unique<OzmTgMosptNodeExPointData>(m_zKeyOwner.GetKey()));
        m_vpBlock.back()->ModifyArrays() = std::move(points);
    }
}

bool OzmTgMultiMosptCreator::AddPointToMultiMospt(OzmPointCloud& cloud) {
    if (!cloud.CreateRootMosptNode(m_bUseNormal, m_bUseColor, m_aBox)) return Refuse();
    Dealer dealer(cloud, 12u + (m_bUseNormal ? 12 : 0) + (m_bUseColor ? 4 : 0) + (m_bUseOrgIndex ? 8 : 0));
    for (auto& pBlock : m_vpBlock) {
        if (!pBlock->Activate() || !dealer.Deal(pBlock->GetArrays())) return Refuse();
        pBlock.reset();
    }
    m_vpBlock.clear();
    return dealer.HandOverAll() || Refuse();
}

}  // namespace ozn
