/*
 * Saves a point cloud to an archive and loads it back. Each writer and its reader handle the same
 * fields in the same order, so a change to one needs the matching change to the other. The cloud
 * goes out as a node count, the nodes with their leaf stores and samples, then flags and keys.
 * Loading checks sizes and levels as it goes and the links between nodes at the end, and works out
 * the point numbering afresh. The code relies on Fail not returning.
 */
#include <limits>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/point_cloud/OzmPointCloud.h"
#include "ozn/model/point_cloud/OzmTgMosptNode.h"
#include "ozn_model/point_cloud/LevelOfDetail.h"
#include "ozn_model/point_cloud/PointGeometry.h"

namespace ozn {
namespace {

void st_WriteFlag(OzmArchive& ar, bool bFlag) { ar << std::int32_t{bFlag}; }

bool st_ReadFlag(OzmArchive& ar) { return ar.ReadValue<std::int32_t>() != 0; }

void st_WriteCount(OzmArchive& ar, std::size_t count) {
    // The readers narrow counts to 32 bits, so a larger one has to fail here while saving rather
    // than later when loading.
    if (count > std::numeric_limits<std::uint32_t>::max()) ar.Fail();
    ar << static_cast<std::int64_t>(count);
}

/// A count or an index, which takes 64 bits in the file but must fit `T`.
template <class T>
T st_ReadNarrowed(OzmArchive& ar) {
    const auto value = ar.ReadValue<std::int64_t>();
    // The range depends on T: -1 passes for the signed node indices, where it means none, and
    // fails for unsigned counts.
    if (!std::in_range<T>(value)) ar.Fail();
    return static_cast<T>(value);
}

template <class T>
void st_WriteRun(OzmArchive& ar, const std::vector<T>& items) {
    st_WriteCount(ar, items.size());
    ar.WriteArray<T>(items.data(), items.size());
}

/// Reads an array that has `count` elements or none.
template <class T>
void st_ReadOptionalRun(OzmArchive& ar, std::vector<T>& items, std::size_t count) {
    const auto stored = st_ReadNarrowed<std::uint32_t>(ar);
    // Checked before the array is read, so a stored number that does not fit the points never sets
    // its size.
    if (stored != 0 && stored != count) ar.Fail();
    ar.ReadArray<T>(items, stored);
}

void st_WritePoints(OzmArchive& ar, const OzmTgPointPayload& payload, const OzmTgLevelTable& levels) {
    // A payload that cannot be loaded must not be saved as empty.
    const OzmTgResidentScope resident(payload);
    // The scope also holds the arrays in memory while the three runs are written.
    if (!resident) ar.Fail();
    st_WriteRun(ar, payload.GetArrays().m_vPoint);
    st_WriteRun(ar, payload.GetArrays().m_vNormal);
    st_WriteRun(ar, payload.GetArrays().m_vColor);
    for (const auto& [radius, end] : levels) ar << radius << end;
}

// The caller reads the coordinate count, which st_WritePoints puts out at the head of its first
// run. Points come first because the colour count follows from them: 300 coordinates are 100
// points, with 0 or 300 normal values and 0 or 400 colour values.
OzmTgPointArrays st_ReadPoints(OzmArchive& ar, std::uint32_t nCoordinates, OzmTgLevelTable& levels) {
    if (nCoordinates % 3 != 0) ar.Fail();
    OzmTgPointArrays points;
    ar.ReadArray<float>(points.m_vPoint, nCoordinates);
    st_ReadOptionalRun(ar, points.m_vNormal, nCoordinates);
    st_ReadOptionalRun(ar, points.m_vColor, 4 * points.GetCount());
    for (auto& [radius, end] : levels) ar >> radius >> end;
    return points;
}

/// Which keys are in use and how large their values are. Values pass between leaves, so all must agree on this.
std::vector<std::pair<std::uint32_t, std::uint32_t>> st_GetKeySizes(const OzmTgAdditionalData& data) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;
    for (std::uint32_t key = 0, nSize; key < data.GetKeyCount(); ++key) {
        // Keys are visited in rising order, so the lists of two leaves can be compared directly.
        if (data.IsKeyUsed(key) && data.GetDataSize(key, &nSize)) sizes.emplace_back(key, nSize);
    }
    return sizes;
}

}  // namespace

OzmArchive& operator<<(OzmArchive& ar, const OzmTgMospt& store) {
    for (const auto& corner : store.m_aBox) ar.WriteArray<float>(corner, 3);
    st_WriteCount(ar, store.GetPointNum());
    st_WritePoints(ar, store.m_zPoints, store.m_aLevel);
    const OzmTgResidentScope resident(store.m_zData);
    if (!resident) ar.Fail();
    ar << store.m_zData.GetAdditionalData();
    st_WriteFlag(ar, store.m_bUseNormal);
    st_WriteFlag(ar, store.m_bUseColor);
    return ar;
}

OzmArchive& operator>>(OzmArchive& ar, OzmTgMospt& store) {
    float box[2][3];
    for (auto& corner : box) ar.ReadArray<float>(corner, 3);
    const auto nPoints = st_ReadNarrowed<std::uint32_t>(ar);
    const auto nCoordinates = st_ReadNarrowed<std::uint32_t>(ar);
    // Multiplied in 64 bits, since 1431655766 points would otherwise wrap round and match a
    // coordinate count of 2.
    if (nCoordinates != 3 * std::uint64_t{nPoints}) ar.Fail();
    OzmTgLevelTable levels;
    OzmTgPointArrays points = st_ReadPoints(ar, nCoordinates, levels);
    OzmTgAdditionalData data;
    ar >> data;
    const bool bUseNormal = st_ReadFlag(ar);
    const bool bUseColor = st_ReadFlag(ar);
    if (!cloud::DoLevelsEndAt(levels, nPoints) || !points.Keeps(bUseNormal, bUseColor)) ar.Fail();

    // The store is untouched up to here, so input that fails a check leaves it as it was.
    cloud::CopyBox(box, store.m_aBox);
    cloud::CopyBox(box, store.m_aLiveBox);
    store.m_zPoints.ModifyWork().assign(nPoints, 0);
    store.m_zPoints.ModifyArrays() = std::move(points);
    store.m_aLevel = levels;
    store.m_zData.ModifyAdditionalData() = std::move(data);
    // Work data, m_zExPoints and the search grid went with the former points and must not outlive
    // them.
    store.m_zWorkData.ModifyAdditionalData() = {};
    store.m_zExPoints.ModifyArrays() = {};
    store.ClearSearchGrid();
    store.m_bUseNormal = bUseNormal;
    store.m_bUseColor = bUseColor;
    store.m_bMayHaveEdits = store.m_bSmallGrid = false;
    return ar;
}

OzmArchive& operator<<(OzmArchive& ar, const OzmTgMosptNode& node) {
    st_WriteFlag(ar, node.HasMospt());
    if (node.HasMospt()) ar << *node.m_pMospt;
    ar.WriteArray<float>(node.m_aCenter, 3);
    ar << node.m_halfLength << node.m_radius << std::int64_t{node.m_iParent} << std::int64_t{node.m_iFirstChild};
    st_WriteFlag(ar, node.m_bHasSample);
    st_WritePoints(ar, node.m_zSample, node.m_aSampleLevel);
    return ar;
}

OzmArchive& operator>>(OzmArchive& ar, OzmTgMosptNode& node) {
    node.m_pMospt.reset();
    // This flag is not in the file. Set here, it makes the next update rebuild an inner node's
    // sample.
    node.m_bDrawDataChanged = true;
    if (st_ReadFlag(ar)) ar >> node.MakeEmptyMospt();
    ar.ReadArray<float>(node.m_aCenter, 3);
    ar >> node.m_halfLength >> node.m_radius;
    // UpdateMultiMospt copies the edit radius over the radius, so the two must start out equal or
    // the loaded value would be lost.
    node.m_editRadius = node.m_radius;
    node.m_iParent = st_ReadNarrowed<std::int32_t>(ar);
    node.m_iFirstChild = st_ReadNarrowed<std::int32_t>(ar);
    const bool bHasSample = st_ReadFlag(ar);
    OzmTgLevelTable levels;
    OzmTgPointArrays sample = st_ReadPoints(ar, st_ReadNarrowed<std::uint32_t>(ar), levels);
    // A node whose sample was not rebuilt may still carry the old points, but no level reaches into them.
    if (!cloud::DoLevelsEndAt(levels, bHasSample ? sample.GetCount() : 0)) ar.Fail();
    node.m_zSample.ModifyArrays() = std::move(sample);
    node.m_aSampleLevel = levels;
    node.m_bHasSample = bHasSample;
    return ar;
}

OzmArchive& operator<<(OzmArchive& ar, const OzmPointCloud& cloud) {
    st_WriteCount(ar, cloud.m_vpNode.size());
    for (const auto& pNode : cloud.m_vpNode) ar << *pNode;
    st_WriteFlag(ar, cloud.m_bUseNormal);
    st_WriteFlag(ar, cloud.m_bUseColor);
    ar << cloud.m_zDataKeys;
    st_WriteFlag(ar, cloud.m_bSelfIntersect);
    return ar;
}

OzmArchive& operator>>(OzmArchive& ar, OzmPointCloud& cloud) {
    // Thrown before anything is cleared, so a cloud under edit keeps its contents.
    if (cloud.m_nEditingDepth != 0) OzaThrowArchiveException(OzmArchiveException::generic);
    const auto clear = [&cloud] {
        cloud.ClearMultiMospt();
        cloud.m_zDataKeys.Clear();
        cloud.m_zWorkDataKeys.Clear();
        cloud.m_bSelfIntersect = false;
    };
    clear();
    try {
        cloud.Read(ar);
    } catch (...) {
        // A load that fails halfway leaves an empty cloud instead of part of a tree, and the
        // caller still gets the error.
        clear();
        throw;
    }
    return ar;
}

void OzmPointCloud::Read(OzmArchive& ar) {
    const auto nNodes = st_ReadNarrowed<std::int32_t>(ar);
    if (nNodes < 0) ar.Fail();
    // Nodes are made one by one as they are read, so the stored count alone reserves no memory.
    while (GetNodeCount() < nNodes) {
        m_vpNode.push_back(std::unique_ptr<OzmTgMosptNode>(new OzmTgMosptNode(m_zKeyOwner.GetKey())));
        ar >> *m_vpNode.back();
    }
    m_bUseNormal = st_ReadFlag(ar);
    m_bUseColor = st_ReadFlag(ar);
    ar >> m_zDataKeys;
    m_bSelfIntersect = st_ReadFlag(ar);
    // The links are checked before anything follows them, as DescendTo uses them without a test.
    // The flags above must be read by now, because DoNodesAgree compares the nodes with them.
    if (!IsOneTree() || !DoNodesAgree()) ar.Fail();
    UpdateUniqueIndexEnd();
}

bool OzmPointCloud::IsOneTree() const {
    if (m_vpNode.empty()) return true;
    // A child names one parent, so none is counted twice; when the count comes out, every node hangs under the root.
    std::int32_t nReached = 1;
    for (std::int32_t iNode = 0; iNode < GetNodeCount(); ++iNode) {
        const std::int32_t iFirst = Node(iNode).m_iFirstChild;
        if (Node(iNode).HasMospt()) {
            if (iFirst != -1) return false;
            continue;
        }
        // Children must lie behind their parent, which rules out loops and lets
        // UpdateDrawPointData run backwards. All eight must fit: with 9 nodes the root's first
        // child can only be 1.
        if (iFirst <= iNode || iFirst > GetNodeCount() - cloud::OCTANT_COUNT) return false;
        for (int k = 0; k < cloud::OCTANT_COUNT; ++k, ++nReached) {
            if (Node(iFirst + k).m_iParent != iNode) return false;
        }
    }
    return Node(0).m_iParent == -1 && nReached == GetNodeCount();
}

bool OzmPointCloud::DoNodesAgree() const {
    const OzmTgMosptNode* pFirstLeaf = GetBeginPointArrayIt().GetMosptNode();
    if (!pFirstLeaf) return true;
    const auto keySizes = st_GetKeySizes(pFirstLeaf->m_pMospt->m_zData.GetAdditionalData());
    return std::all_of(m_vpNode.begin(), m_vpNode.end(), [&](const std::unique_ptr<OzmTgMosptNode>& pNode) {
        if (!pNode->HasMospt()) return pNode->m_zSample.GetArrays().Keeps(m_bUseNormal, m_bUseColor);
        const OzmTgMospt& store = *pNode->m_pMospt;
        const bool bSameUse = store.m_bUseNormal == m_bUseNormal && store.m_bUseColor == m_bUseColor;
        // An empty leaf may differ in its flags, having no points to mismatch, but its keys and
        // value sizes must still agree with those of the first leaf.
        return (bSameUse || store.GetPointNum() == 0) && st_GetKeySizes(store.m_zData.GetAdditionalData()) == keySizes;
    });
}

}  // namespace ozn
