/*
 * Copies a cloud by building a new one from the old one's points. A reader hands the source's
 * points over in the order of their unique indices, moved by a matrix if there is one, and
 * CreatePointCloud sorts them into a fresh octree. The source index travels along as the original
 * index, which afterwards tells where to fetch the values attached to a point. Transform moves the
 * points in place when the cloud hardly leaves its box and has no normals; otherwise it takes the
 * copying path.
 */
#include "ozn/model/archive/OzaTransform.h"
#include "ozn/model/mesh/data/OzmTgAssert.h"
#include "ozn/model/point_cloud/OzmPointCloud.h"
#include "ozn/model/point_cloud/OzmTgMosptNode.h"
#include "ozn_model/point_cloud/PointGeometry.h"
#include "ozn_model/point_cloud/PointValues.h"

namespace ozn {
namespace {

// Goes along with a null matrix in CreateClone, where the reader applies no transform, so its size
// has no effect on a clone.
constexpr double CLONE_TOLERANCE = 1e-12;
/// How far, as a share of its diagonal, a cloud may leave its box and still keep its octree.
constexpr double MAX_SHIFT_IN_PLACE = 0.01;

/// Applies OzaTransformCoord or OzaTransformDirection to single-precision triples.
void st_Transform(decltype(OzaTransformCoord)& transform, double dZeroTol, const double* adMatrix, float* aTriple,
                  std::size_t nTriples) {
    // The transform works in double precision and gets the same array as input and output;
    // rounding back to float happens once, at the end.
    for (float* triple = aTriple; triple != aTriple + 3 * nTriples; triple += 3) {
        double wide[3] = {triple[0], triple[1], triple[2]};
        transform(dZeroTol, adMatrix, wide, wide);
        for (int axis = 0; axis < 3; ++axis) triple[axis] = static_cast<float>(wide[axis]);
    }
}

// Tests how far the box's transformed corners stick out of the old box. With a diagonal of 100 the
// limit is 1: a corner outside by 0.6 on one axis and 0.8 on another is at distance 1 and still
// passes. Movement inward costs nothing, so a cloud that shrinks within its box passes too.
bool st_StaysNearBox(const float box[2][3], double dZeroTol, const double* adMatrix) {
    const double limit = std::sqrt(cloud::SquaredDistance(box[0], box[1])) * MAX_SHIFT_IN_PLACE;
    for (int k = 0; k < cloud::OCTANT_COUNT; ++k) {
        double corner[3];
        // The bits of k pick the low or the high side of the box on each axis.
        for (int axis = 0; axis < 3; ++axis) corner[axis] = box[k & cloud::AxisBit(axis) ? 1 : 0][axis];
        OzaTransformCoord(dZeroTol, adMatrix, corner, corner);
        double squaredDistance = 0;
        for (int axis = 0; axis < 3; ++axis) {
            // At most one of the two differences is positive, and between the faces neither is,
            // which leaves 0.
            const double excess = std::max({0.0, corner[axis] - box[1][axis], box[0][axis] - corner[axis]});
            squaredDistance += excess * excess;
        }
        if (std::sqrt(squaredDistance) > limit) return false;
    }
    return true;
}

}  // namespace

/// Delivers the points of a cloud that has nodes, with their unique indices as the original ones.
class OzmPointCloud::OzmTgPointCloudPointReader : public OzmTgPointReader {
public:
    /// A null matrix leaves the points as they are.
    OzmTgPointCloudPointReader(const OzmPointCloud& source, double dZeroTol, const double* adMatrix)
        : m_source(source), m_dZeroTol(dZeroTol), m_adMatrix(adMatrix) {}

    bool IsUseNormal() const override { return m_source.IsUseNormal(); }
    bool IsUseColor() const override { return m_source.IsUseColor(); }
    /// They only serve to fetch the points' values.
    bool IsUseOrgIndex() const override {
        // Looks at the size of the key tables, not at which keys are in use; CopyValuesFrom sorts
        // out the unused ones.
        return m_source.m_zDataKeys.GetSize() + m_source.m_zWorkDataKeys.GetSize() > 0;
    }
    std::int64_t GetPointNum() const override { return static_cast<std::int64_t>(m_source.GetPointNum()); }

    // An empty cloud has no points to take a box from, so the root's cube stands in for it. With
    // points the answer is false.
    bool GetMMBox(float box[2][3]) const override {
        if (m_source.GetPointNum() != 0) return false;
        cloud::SetCube(m_source.Node(0).m_aCenter, m_source.Node(0).m_halfLength, box);
        return true;
    }

    bool ReadPoint(std::uint32_t* pnCount, float* aPoint, float* aNormal, std::uint8_t* aColor,
                   std::uint64_t* aOrgIndex, bool* pbEnd) override {
        // The count comes in as the room in the arrays and goes out as the number delivered. Ten
        // points read with room for four come as 4, 4 and 2, the third call setting the end mark.
        // The position is kept between calls, so a reader serves for one pass.
        const std::size_t count = std::min<std::uint64_t>(*pnCount, m_source.GetPointNum() - m_next);
        for (std::size_t i = 0; i < count; ++i, ++m_next) {
            if (!m_source.GetPoint(m_next, aPoint + 3 * i)) return false;
            if (aNormal && !m_source.GetNormal(m_next, aNormal + 3 * i)) return false;
            if (aColor && !m_source.GetColor(m_next, aColor + 4 * i)) return false;
            aOrgIndex[i] = m_next;
        }
        // Runs over the batch once it is complete. Normals take the direction transform instead of
        // the one for coordinates.
        if (m_adMatrix) st_Transform(OzaTransformCoord, m_dZeroTol, m_adMatrix, aPoint, count);
        if (m_adMatrix && aNormal) st_Transform(OzaTransformDirection, m_dZeroTol, m_adMatrix, aNormal, count);
        *pnCount = static_cast<std::uint32_t>(count);
        *pbEnd = m_next == m_source.GetPointNum();
        return true;
    }

private:
    // Borrowed, like the matrix: both have to outlive the reader.
    const OzmPointCloud& m_source;
    double m_dZeroTol;
    const double* m_adMatrix;
    std::uint64_t m_next = 0;
};

OzmMultiPointImpl* OzmPointCloud::CreateClone() { return CreateTransformedCopy(CLONE_TOLERANCE, nullptr); }

// The caller owns the result. A cloud without nodes gives a new cloud without nodes, which is no
// failure; on a real failure the unique_ptr frees the half-built copy.
OzmMultiPointImpl* OzmPointCloud::CreateTransformedCopy(double dZeroTol, const double* adMatrix) const {
    auto pCopy = std::make_unique<OzmPointCloud>();
    if (m_vpNode.empty()) return pCopy.release();
    OzmTgPointCloudPointReader reader(*this, dZeroTol, adMatrix);
    if (!pCopy->CreatePointCloud(&reader)) return Refuse(nullptr);
    if (reader.IsUseOrgIndex()) {
        if (!pCopy->CopyValuesFrom(*this)) return Refuse(nullptr);
        // The indices have done their work once the values are fetched, and they refer to the
        // source, not to the copy.
        for (const auto& pNode : pCopy->m_vpNode) pNode->ClearOrgIndex();
    }
    return pCopy.release();
}

// Attaches each name anew and notes which source key became which target key. The two can differ:
// where keys 0 and 2 are in use in the source, the copy, filled from its lowest free key, has 0
// and 1.
bool OzmPointCloud::CopyValuesFrom(const OzmPointCloud& source) {
    KeyPairs keys;
    for (std::uint32_t key = 0, target; key < source.m_zDataKeys.GetSize(); ++key) {
        if (!source.m_zDataKeys.IsUsed(key)) continue;
        OzmAdditionalDataType eType;
        if (!source.GetDataType(key, &eType) || !AttachData(source.m_zDataKeys[key].m_strName, eType, &target))
            return false;
        keys.data.push_back({key, target, OzaTguGetDataTypeByteSize(eType)});
    }
    for (std::uint32_t key = 0, target; key < source.m_zWorkDataKeys.GetSize(); ++key) {
        // A cached key is working data that has been detached and waits for reuse, so there are no
        // values worth copying.
        if (!source.m_zWorkDataKeys.IsUsed(key) || source.m_zWorkDataKeys.IsCached(key)) continue;
        const OzmTgKeyTable::Entry& entry = source.m_zWorkDataKeys[key];
        if (!AttachWorkData(entry.m_strName, entry.m_nElementSize, &target)) return false;
        keys.work.push_back({key, target, entry.m_nElementSize});
    }
    for (std::uint64_t index = 0; !keys.IsEmpty() && index < GetPointNum(); ++index) {
        if (!CopyAdditionalDataFrom(index, source, keys)) return false;
    }
    return true;
}

// The index is the point's place in this copy, the original index its place in the source; the new
// octree may have ordered the points differently. If point 7 here has original index 42, it gets
// the values of the source's point 42.
bool OzmPointCloud::CopyAdditionalDataFrom(std::uint64_t index, const OzmPointCloud& source, const KeyPairs& keys) {
    std::uint64_t orgIndex;
    if (!GetOrgIndex(index, &orgIndex)) return false;
    const Place from = source.ConvertUniqueIndexToArrayItExp(orgIndex);
    if (!from.pLeaf) return false;
    const PointValues values(from, keys);
    const Place to = ConvertUniqueIndexToArrayItExp(index);
    return values.IsComplete() && to.pLeaf->AddData(to.local, values.GetRecord());
}

// Returns either this cloud or a new one, so the caller has to compare the result with the cloud
// it called. Pending edits are settled first, so that the box and the indices describe the present
// points.
OzmMultiPointImpl* OzmPointCloud::Transform(double dZeroTol, const double* adMatrix) {
    if (!adMatrix || !UpdatePointCloud()) return Refuse(nullptr);
    if (GetPointNum() == 0) return this;
    float box[2][3];
    GetMMBox(box);
    // MovePoint carries a normal over unchanged, so a cloud with normals has to go through the
    // reader, which turns them.
    if (m_bUseNormal || !st_StaysNearBox(box, dZeroTol, adMatrix)) return CreateTransformedCopy(dZeroTol, adMatrix);

    // Counts on the unique indices staying put while points are moved; UpdatePointCloud settles
    // the moves after the loop.
    for (std::uint64_t index = 0; index < GetPointNum(); ++index) {
        float point[3];
        if (!GetPoint(index, point)) return Refuse(nullptr);
        st_Transform(OzaTransformCoord, dZeroTol, adMatrix, point, 1);
        if (!MovePoint(index, point)) return Refuse(nullptr);
    }
    return UpdatePointCloud() ? this : Refuse(nullptr);
}

}  // namespace ozn
