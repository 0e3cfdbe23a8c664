/*
 * Keeps a point cloud as an octree in one flat table: node 0 is the root, the eight children of a
 * node lie side by side behind it, leaves own the points and inner nodes own a sample of what lies
 * below. Building starts with CreateRootMosptNode and goes on with DivideToChild. Changes to the
 * leaves take effect through UpdateMultiMospt, which refreshes the leaves, then the samples from
 * the bottom up, then the numbering. That numbering, a running total of points over the table, is
 * what the lookups between a cloud-wide index and a leaf rely on.
 */
#include "ozn/model/point_cloud/OzmPointCloud.h"

#include <bit>
#include <memory>

#include "ozn/model/mesh/data/OzmTgAssert.h"
#include "ozn/model/point_cloud/OzmTgMosptNode.h"
#include "ozn/model/point_cloud/OzmTgMultiMosptCreator.h"
#include "ozn/utility/core/OzuScopeExit.h"
#include "ozn/utility/error/OzuGuard.h"
#include "ozn_model/point_cloud/PointGeometry.h"

namespace ozn {
namespace {

constexpr std::int32_t RESIDENT_PAYLOADS = 100;
constexpr std::uint32_t LEAST_POINTS_DRAWN = 32;

}  // namespace

OzmTgMosptNode* OzmTgPointArrayIt::GetMosptNode() const {
    return m_pCloud && m_pCloud->GetNodeCount() != 0 ? m_pCloud->GetMosptNodeBySequentialIndex(m_iNode) : nullptr;
}

bool OzmTgPointArrayIt::IsMosptNodeWithMospt() const {
    const OzmTgMosptNode* pNode = GetMosptNode();
    return pNode && pNode->HasMospt();
}

// From a leaf the search goes on behind it; from anywhere else it starts again at node 0. After
// the last leaf the iterator rests on NO_NODE, and one more step would begin a new round, so a
// loop must stop there.
OzmTgPointArrayIt& OzmTgPointArrayIt::operator++() {
    if (!m_pCloud) return *this;
    for (m_iNode = IsMosptNodeWithMospt() ? m_iNode + 1 : 0; m_iNode < m_pCloud->GetNodeCount(); ++m_iNode) {
        if (IsMosptNodeWithMospt()) return *this;
    }
    m_iNode = NO_NODE;
    return *this;
}

bool OzmPointCloud::s_bEnableOutOfCore = false;

OzmPointCloud::OzmPointCloud()
    : m_zKeyOwner(OzmTgOutOfCoreManager::GetEmptyManagerKey(s_bEnableOutOfCore ? RESIDENT_PAYLOADS : -1)) {}

OzmPointCloud::~OzmPointCloud() { OzmTgOutOfCoreManager::KillManager(m_zKeyOwner.GetKey()); }

bool OzmPointCloud::IsUseNormal() const { return m_vpNode.empty() ? Refuse(true) : m_bUseNormal; }

bool OzmPointCloud::IsUseColor() const { return m_vpNode.empty() ? Refuse(true) : m_bUseColor; }

// Bits needed for the point count itself, not just for the last index: 8 points give 4, 1000 give
// 10 and none gives 0.
std::int32_t OzmPointCloud::GetRequiredIndexSizeForNoxInternalUse() const {
    return static_cast<std::int32_t>(std::bit_width(GetPointNum()));
}

void OzmPointCloud::ReservePoint(std::uint64_t) {}

// Returns the full count however few points fit, so a call with 0 and null asks for the size, and
// a caller can tell that its array was too short.
std::uint64_t OzmPointCloud::GetAllPoint(std::uint64_t nAllocated, _qh_vec* aPoint) const {
    if (nAllocated != 0 && !aPoint) return Refuse(GetPointNum());
    for (std::uint64_t index = 0; index < std::min(nAllocated, GetPointNum()); ++index) {
        float point[3] = {};
        GetPoint(index, point);
        aPoint[index] = {point[0], point[1], point[2]};
    }
    return GetPointNum();
}

bool OzmPointCloud::GetMMBox(float box[2][3]) const {
    if (!box) return Refuse();
    cloud::SetEmptyBox(box);
    if (m_vpNode.empty()) return false;
    cloud::SetCube(Node(0).m_aCenter, Node(0).GetRadius(), box);
    return true;
}

bool OzmPointCloud::GetTopPointCloudPart(OzmTgPointArrayIt& part) const {
    if (m_vpNode.empty()) return Refuse();
    part = OzmTgPointArrayIt(this, 0);
    return true;
}

bool OzmPointCloud::GetChildPointCloudPart(const OzmTgPointArrayIt& part, OzmTgPointArrayIt aChild[8]) const {
    const OzmTgMosptNode* pNode = part.GetMosptNode();
    if (!aChild || !pNode || pNode->HasMospt()) return Refuse();
    // The node comes from the part's own cloud, which need not be this one, so the children must
    // refer to that same table.
    const OzmPointCloud* pCloud = part.m_pCloud;
    for (int k = 0; k < cloud::OCTANT_COUNT; ++k) aChild[k] = OzmTgPointArrayIt(pCloud, pNode->m_iFirstChild + k);
    return true;
}

bool OzmPointCloud::GetCenter(const OzmTgPointArrayIt& part, float* center) const {
    const OzmTgMosptNode* pNode = part.GetMosptNode();
    return pNode && center ? pNode->GetCenter(center) : Refuse();
}

bool OzmPointCloud::GetRadius(const OzmTgPointArrayIt& part, float* pRadius) const {
    const OzmTgMosptNode* pNode = part.GetMosptNode();
    if (!pNode || !pRadius) return Refuse();
    *pRadius = pNode->GetRadius();
    return true;
}

OzmTgMosptNode* OzmPointCloud::GetMosptNodeBySequentialIndex(std::int32_t iNode) const {
    if (iNode < 0) return nullptr;
    return iNode < GetNodeCount() ? &Node(iNode) : Refuse(nullptr);
}

OzmTgPointArrayIt OzmPointCloud::GetBeginPointArrayIt() const { return ++OzmTgPointArrayIt(this); }

// Tries the leaf of the previous lookup first, which spares runs of neighbouring indices the
// search. Otherwise the first end above the index names the node: with ends 0, 3, 3, 7 index 3
// gives node 3 and local 0, and nodes without points are stepped over. Although const, it rewrites
// m_iLastFoundNode.
OzmPointCloud::Place OzmPointCloud::ConvertUniqueIndexToArrayItExp(std::uint64_t index) const {
    if (index >= GetPointNum()) return Refuse(Place{});
    if (index < GetFirstUniqueIndex(m_iLastFoundNode) || index >= GetFirstUniqueIndex(m_iLastFoundNode + 1)) {
        const auto end = std::upper_bound(m_vUniqueIndexEnd.begin(), m_vUniqueIndexEnd.end(), index);
        m_iLastFoundNode = static_cast<std::int32_t>(end - m_vUniqueIndexEnd.begin());
    }
    const Place place{&Node(m_iLastFoundNode), m_iLastFoundNode,
                      static_cast<std::uint32_t>(index - GetFirstUniqueIndex(m_iLastFoundNode))};
    // The ends are only as fresh as the last UpdateUniqueIndexEnd, so the offset is checked
    // against the leaf's present count.
    return place.local < place.pLeaf->GetPointNum() ? place : Refuse(Place{});
}

bool OzmPointCloud::ConvertArrayItExpToUniqueIndex(const OzmTgPointArrayIt& part, std::uint32_t local,
                                                   std::uint64_t& index) const {
    if (part.m_iNode < 0 || part.m_iNode >= GetNodeCount()) return false;
    index = GetFirstUniqueIndex(part.m_iNode) + local;
    return true;
}

// Needs at least a root. Children have higher indices than their parent, so the walk ends, and the
// leaf it reaches is the one IsValid demands for a stored point.
std::int32_t OzmPointCloud::DescendTo(const float* position) const {
    std::int32_t iNode = 0;
    while (!Node(iNode).HasMospt()) iNode = Node(iNode).m_iFirstChild + cloud::Octant(position, Node(iNode).m_aCenter);
    return iNode;
}

bool OzmPointCloud::CreatePointCloud(OzmTgPointReader* pReader) {
    if (m_nEditingDepth != 0 || !pReader || !m_vpNode.empty()) return Refuse();
    bool bBuilt = false;
    // Runs on a false return and on an exception alike, so a failed build leaves the cloud empty
    // and ready for another try.
    const OzuScopeExit clearUnlessBuilt([&] {
        if (!bBuilt) ClearMultiMospt();
    });
    bBuilt = OzmTgMultiMosptCreator().Create(pReader, this);
    return bBuilt || Refuse();
}

bool OzmPointCloud::UpdatePointCloud() {
    if (m_nEditingDepth != 0) return Refuse();
    return m_vpNode.empty() || UpdateMultiMospt(true) || Refuse();
}

bool OzmPointCloud::CreateRootMosptNode(bool bUseNormal, bool bUseColor, const float box[2][3]) {
    if (!m_vpNode.empty()) return Refuse();
    m_bUseNormal = bUseNormal;
    m_bUseColor = bUseColor;
    m_vpNode.push_back(std::make_unique<OzmTgMosptNode>(-1, bUseNormal, bUseColor, box, m_zKeyOwner.GetKey()));
    m_vUniqueIndexEnd.assign(1, 0);
    return true;
}

bool OzmPointCloud::DivideToChild(std::int32_t iNode) {
    OzmTgMosptNode* pNode = GetMosptNodeBySequentialIndex(iNode);
    const std::size_t nNodes = m_vpNode.size() + cloud::OCTANT_COUNT;
    // Make room first, so that the children have an owner as soon as they exist.
    if (nNodes > m_vpNode.capacity()) m_vpNode.reserve(2 * nNodes);
    m_vUniqueIndexEnd.resize(nNodes);
    OzmTgMosptNode* apChild[cloud::OCTANT_COUNT];
    if (!pNode || !pNode->DivideToChild(iNode, apChild)) return Refuse();
    // Must come before the children are appended, while the node count still equals the index of
    // the first one: dividing a lone root gives 1.
    pNode->SetChildNodeBeginIndex(GetNodeCount());
    for (OzmTgMosptNode* pChild : apChild) m_vpNode.emplace_back(pChild);
    return true;
}

void OzmPointCloud::UpdateUniqueIndexEnd() {
    m_vUniqueIndexEnd.resize(m_vpNode.size());
    std::uint64_t nPoints = 0;
    // Node counts 0, 3, 0, 4 give ends 0, 3, 3, 7; a node's first index is the end of the node
    // before it.
    for (std::size_t i = 0; i < m_vpNode.size(); ++i) m_vUniqueIndexEnd[i] = nPoints += m_vpNode[i]->GetPointNum();
}

// What UpdateDrawPointData replaces in one inner node, held so that UpdateMultiMospt can put it
// back.
struct OzmPointCloud::FormerSample {
    std::int32_t iNode;
    OzmTgPointArrays sample;
    OzmTgLevelTable level;
    bool bHasSample;
    /// Keeps the node's sample in memory while this waits, so that putting it back needs no swap-in.
    std::unique_ptr<OzmTgResidentScope> pinned;
};

// With bWhole, a failure at any leaf or sample has the earlier changes put back. Without it
// nothing is kept aside, so the nodes handled before a failure stay updated.
bool OzmPointCloud::UpdateMultiMospt(bool bWhole) {
    // Also after a failure the numbering must describe the leaves as they are.
    const OzuScopeExit renumber([this] { UpdateUniqueIndexEnd(); });
    if (!bWhole) {
        for (const auto& pNode : m_vpNode) {
            pNode->m_radius = pNode->m_editRadius;
            if (pNode->m_pMospt && !pNode->m_pMospt->UpdateMospt(nullptr)) return Refuse();
        }
        return UpdateDrawPointData(nullptr) || Refuse();
    }

    // A leaf that has been updated keeps its former state aside until every leaf and every sample has gone
    // through, so that a failure anywhere takes the whole update back. What is kept is the state before the update
    // of the leaves that the edits change (their points, flags and values) and the samples above them. The room for
    // the lists is made before anything changes.
    struct Leaf {
        std::int32_t iNode;
        std::unique_ptr<OzmTgMospt::Former> former;
    };
    const std::size_t nNodes = m_vpNode.size();
    std::vector<Leaf> leaves;
    // Each node adds at most one entry to either list, so with this room push_back need not
    // reallocate and cannot throw between a change and its record.
    leaves.reserve(nNodes);
    std::vector<FormerSample> samples;
    samples.reserve(nNodes);
    std::vector<float> radii(nNodes);
    std::vector<std::uint8_t> changed(nNodes);
    for (std::size_t i = 0; i < nNodes; ++i) {
        // Taken for all nodes, because the flags spread to parents and are cleared along the way,
        // and radii change even where no leaf does.
        radii[i] = m_vpNode[i]->m_radius;
        changed[i] = m_vpNode[i]->m_bDrawDataChanged;
    }
    bool bDone = false;
    // Declared after the lists and after renumber, so it runs before they go: the former states
    // still exist, and the numbering is then made from leaves already put back.
    const OzuScopeExit takeBackUnlessDone([&] {
        if (bDone) return;
        try {
            for (auto sample = samples.rbegin(); sample != samples.rend(); ++sample) {
                OzmTgMosptNode& node = Node(sample->iNode);
                node.m_zSample.ModifyArrays() = std::move(sample->sample);
                node.m_aSampleLevel = sample->level;
                node.m_bHasSample = sample->bHasSample;
            }
            for (auto leaf = leaves.rbegin(); leaf != leaves.rend(); ++leaf) {
                Node(leaf->iNode).m_pMospt->PutBack(*leaf->former);
            }
        } catch (...) {
            // The changed leaves and samples stay in memory until here, so this needs none; should it fail all the
            // same, the cloud keeps what it could not undo.
            ClearCaught("OzmPointCloud::UpdateMultiMospt", "an update could not be taken back whole");
        }
        // Stands outside the try block, so radii and flags return even when the arrays could not
        // be put back.
        for (std::size_t i = 0; i < nNodes; ++i) {
            m_vpNode[i]->m_radius = radii[i];
            m_vpNode[i]->m_bDrawDataChanged = changed[i] != 0;
        }
    });
    for (std::size_t i = 0; i < nNodes; ++i) {
        OzmTgMosptNode& node = *m_vpNode[i];
        node.m_radius = node.m_editRadius;
        if (!node.m_pMospt) continue;
        std::unique_ptr<OzmTgMospt::Former> former;
        if (!node.m_pMospt->UpdateMospt(&former)) return Refuse();
        if (former) leaves.push_back({static_cast<std::int32_t>(i), std::move(former)});
    }
    // Samples are built from the children, so they wait until all leaves are updated.
    bDone = UpdateDrawPointData(&samples);
    return bDone || Refuse();
}

bool OzmPointCloud::UpdateDrawPointData(std::vector<FormerSample>* pFormer) {
    // Backwards through the table, children come before their parents.
    for (std::int32_t iNode = GetNodeCount() - 1; iNode >= 0; --iNode) {
        OzmTgMosptNode& node = Node(iNode);
        if (!node.m_bDrawDataChanged) continue;
        // The parent has a lower index and is still to come, so one changed leaf causes rebuilds
        // up to the root: leaf 12 marks node 1, which marks node 0.
        if (node.m_iParent >= 0) Node(node.m_iParent).m_bDrawDataChanged = true;
        if (!node.HasMospt()) {
            if (pFormer) {
                if (!node.m_zSample.Activate()) return Refuse();
                auto pPinned = std::make_unique<OzmTgResidentScope>(node.m_zSample);
                pFormer->push_back({iNode, std::move(node.m_zSample.ModifyArrays()), node.m_aSampleLevel,
                                    node.m_bHasSample, std::move(pPinned)});
            }
            OzmTgMosptNode* apChild[cloud::OCTANT_COUNT];
            for (int k = 0; k < cloud::OCTANT_COUNT; ++k) apChild[k] = &Node(node.m_iFirstChild + k);
            if (!node.UpdateDrawPointData(apChild, m_bUseNormal, m_bUseColor)) return Refuse();
        }
        // Cleared only after success, so a node whose rebuild failed is still marked for the next
        // update.
        node.m_bDrawDataChanged = false;
    }
    return true;
}

void OzmPointCloud::ClearMultiMospt() {
    m_vpNode.clear();
    m_vUniqueIndexEnd.clear();
    m_bUseNormal = m_bUseColor = false;
    // This and the last leaf below are node indices, which would mean other nodes once a new tree
    // is built.
    m_iLastFoundNode = 0;
    m_zSearch.iLastLeaf = OzmTgPointArrayIt::NO_NODE;
}

bool OzmPointCloud::GetPointDrawData(const OzmTgPointArrayIt& part, std::uint32_t nPoints, float* aPoint,
                                     float* aNormal, std::uint8_t* aColor) const {
    if (!part.IsMosptNodeWithMospt() || !aPoint) return Refuse();
    // The arrays must match the cloud's flags both ways: a missing array is refused and so is a
    // superfluous one.
    if (m_bUseNormal != (aNormal != nullptr) || m_bUseColor != (aColor != nullptr)) return Refuse();
    return part.GetMosptNode()->GetPointDrawData(nPoints, aPoint, aNormal, aColor);
}

bool OzmPointCloud::AccessRawPointDrawData(const OzmTgPointArrayIt& part, std::uint32_t nPoints, void* pUser,
                                           OzmTgDrawDataCB pfnDraw) const {
    const OzmTgMosptNode* pNode = part.GetMosptNode();
    return pNode ? pNode->AccessRawPointDrawData(nPoints, pUser, pfnDraw) : Refuse();
}

bool OzmPointCloud::IsSufficientDrawDataExist(const OzmTgPointArrayIt& part, float radius) const {
    const OzmTgMosptNode* pNode = part.GetMosptNode();
    if (!pNode) return Refuse();
    // A leaf has its own points and always suffices. A sample does when half its finest radius is
    // within the one asked for: a finest radius of 2 serves 1 and up.
    return pNode->HasMospt() || (pNode->IsDrawPointDataExist() && pNode->GetLevels().back().first * 0.5 <= radius);
}

// Walks from coarse to fine while the levels' radii exceed the one asked for. With radii 8, 4, 2
// and ends 1, 9, 50, a radius of 3 stops at 9, which a leaf of 50 points then raises to 32. The
// result is an end, one past the last point to draw, and -1 means there is none.
std::int32_t OzmPointCloud::GetLastIndexToBeDraw(const OzmTgPointArrayIt& part, float radius) const {
    const OzmTgMosptNode* pNode = part.GetMosptNode();
    if (!pNode) return Refuse(-1);
    std::uint32_t last = 0;
    for (const auto& [levelRadius, levelEnd] : pNode->GetLevels()) {
        if (radius >= levelRadius) break;
        last = levelEnd;
    }
    last = std::max(last, std::min(pNode->GetPointNum(), LEAST_POINTS_DRAWN));
    return last == 0 ? -1 : static_cast<std::int32_t>(last);
}

bool OzmPointCloud::IsSelfIntersectMospt(bool* pbResult, bool bCheck) const {
    if (!pbResult || (bCheck && m_vpNode.empty())) return Refuse();
    // A leaf's edge has to equal its parent's half length within 0.01 percent either way: half
    // length 4 against an edge of 3.9 counts as outgrown. The root has no parent to compare with,
    // and an inner node is reported only for a negative half length above it.
    const auto hasOutgrownItsCell = [this](const std::unique_ptr<OzmTgMosptNode>& pNode) {
        if (pNode->m_iParent < 0) return false;
        const float cell = Node(pNode->m_iParent).m_halfLength;
        if (cell < 0) return true;
        if (!pNode->HasMospt()) return false;
        const float edge = 2 * cloud::HalfLength(pNode->m_pMospt->m_aBox);
        return cell > edge * 1.0001 || edge * 0.9999 > cell;
    };
    *pbResult = bCheck ? std::any_of(m_vpNode.begin(), m_vpNode.end(), hasOutgrownItsCell) : m_bSelfIntersect;
    return true;
}

// Goes through every point: each must lead DescendTo back to the node that holds it, which also
// rules out points in inner nodes.
bool OzmPointCloud::IsValid() const {
    if (m_vpNode.empty() || m_vUniqueIndexEnd.size() != m_vpNode.size()) return Refuse();
    if (!m_zDataKeys.IsValid() || !m_zWorkDataKeys.IsValid() || m_bSelfIntersect) return Refuse();
    for (std::int32_t iNode = 0; iNode < GetNodeCount(); ++iNode) {
        const OzmTgMosptNode& node = Node(iNode);
        const std::size_t nPoints = node.GetPointNum();
        if (!node.IsValid() || GetFirstUniqueIndex(iNode) + nPoints != GetFirstUniqueIndex(iNode + 1)) return Refuse();
        if (nPoints == 0) continue;
        const float* aPoint = node.GetPoint();
        for (std::size_t i = 0; i < nPoints; ++i) {
            if (!aPoint || DescendTo(aPoint + 3 * i) != iNode) return Refuse();
        }
    }
    return true;
}

// Nodes are compared pairwise in table order, so the same points divided differently count as
// different.
bool OzmPointCloud::IsSameData(const OzmPointCloud& other) const {
    const auto isSame = [](const auto& pA, const auto& pB) { return pA->IsSameData(*pB); };
    return (std::equal(m_vpNode.begin(), m_vpNode.end(), other.m_vpNode.begin(), other.m_vpNode.end(), isSame) &&
            m_zDataKeys == other.m_zDataKeys && m_bSelfIntersect == other.m_bSelfIntersect) ||
           Refuse();
}

}  // namespace ozn
