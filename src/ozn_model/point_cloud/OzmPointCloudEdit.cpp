/*
 * Reads, changes, adds, moves and removes single points, and walks the octree on behalf of an
 * editor object. Access by unique index first resolves the index to a leaf and a local position,
 * then works on that leaf's arrays. Adding a point updates the leaf and its ancestors, and moving
 * one adds a new point before removing the old. The lower-level edits leave the cloud waiting for
 * UpdatePointCloud, which callers run once their edits are done.
 */
#include "ozn/model/mesh/data/OzmTgAssert.h"
#include "ozn/model/point_cloud/OzmPointCloud.h"
#include "ozn/model/point_cloud/OzmTgMosptNode.h"
#include "ozn/utility/core/OzuScopeExit.h"
#include "ozn_model/point_cloud/PointGeometry.h"
#include "ozn_model/point_cloud/PointValues.h"

namespace ozn {
namespace {

// Delivers one point without normal or colour, which lets AddPoint start a cloud that has no nodes
// yet. The coordinates are borrowed and have to outlive the reader.
class OzmTgAPointReader : public OzmTgPointReader {
public:
    explicit OzmTgAPointReader(const float* point) : m_point(point) {}

    bool IsUseNormal() const override { return false; }
    bool IsUseColor() const override { return false; }
    std::int64_t GetPointNum() const override { return 1; }

    // Needs room for one point and does not look at the count passed in. The end mark is set at
    // once, since a second call would deliver the same point again.
    bool ReadPoint(std::uint32_t* pnCount, float* aPoint, float*, std::uint8_t*, std::uint64_t*, bool* pbEnd) override {
        std::copy_n(m_point, 3, aPoint);
        *pnCount = 1;
        *pbEnd = true;
        return true;
    }

private:
    const float* m_point;
};

/// A null array has been refused already.
template <std::size_t Width, class T>
bool st_ReadItem(const T* aItem, std::size_t index, T* pValue) {
    // Width is the number of elements per point: for a colour, with Width 4, index 5 starts at
    // element 20. A null array makes the call fail and leaves the output untouched.
    if (aItem) std::memcpy(pValue, aItem + Width * index, Width * sizeof(T));
    return aItem != nullptr;
}

template <std::size_t Width, class T>
bool st_WriteItem(T* aItem, std::size_t index, const T* pValue) {
    if (aItem) std::memcpy(aItem + Width * index, pValue, Width * sizeof(T));
    return aItem != nullptr;
}

// Bit 0 is kept from callers, and a bit of 32 or more would make the shift undefined. That leaves
// 1 to 31.
bool st_IsCallerFlag(std::uint32_t bit) { return 0 < bit && bit < 32; }

}  // namespace

bool OzmPointCloud::GetPoint(std::uint64_t index, float* point) const {
    if (!point) return Refuse();
    const Place place = ConvertUniqueIndexToArrayItExp(index);
    return place.pLeaf && st_ReadItem<3>(place.pLeaf->GetPoint(), place.local, point);
}

bool OzmPointCloud::GetNormal(std::uint64_t index, float* normal) const {
    if (!normal) return Refuse();
    const Place place = ConvertUniqueIndexToArrayItExp(index);
    return place.pLeaf && st_ReadItem<3>(place.pLeaf->GetNormal(), place.local, normal);
}

bool OzmPointCloud::GetColor(std::uint64_t index, std::uint8_t* color) const {
    if (!color) return Refuse();
    const Place place = ConvertUniqueIndexToArrayItExp(index);
    return place.pLeaf && st_ReadItem<4>(place.pLeaf->GetColor(), place.local, color);
}

// Fails where the leaf has no original indices. The output pointer must not be null.
bool OzmPointCloud::GetOrgIndex(std::uint64_t index, std::uint64_t* pOrgIndex) const {
    const Place place = ConvertUniqueIndexToArrayItExp(index);
    return place.pLeaf && st_ReadItem<1>(place.pLeaf->GetOrgIndex(), place.local, pOrgIndex);
}

bool OzmPointCloud::SetNormal(std::uint64_t index, const float* normal) {
    const Place place = ConvertUniqueIndexToArrayItExp(index);
    // The null test comes before ModifyNormal, so a null normal does not open the leaf for
    // writing.
    return place.pLeaf && normal && st_WriteItem<3>(place.pLeaf->ModifyNormal(), place.local, normal);
}

bool OzmPointCloud::SetColor(std::uint64_t index, const std::uint8_t* color) {
    const Place place = ConvertUniqueIndexToArrayItExp(index);
    return place.pLeaf && color && st_WriteItem<4>(place.pLeaf->ModifyColor(), place.local, color);
}

bool OzmPointCloud::GetFlag(std::uint64_t index, std::uint32_t bit) const {
    if (!st_IsCallerFlag(bit)) return Refuse();
    const Place place = ConvertUniqueIndexToArrayItExp(index);
    const std::uint32_t* aWork = place.pLeaf ? place.pLeaf->GetWork() : nullptr;
    // False can mean a cleared flag as well as an index or leaf that could not be read.
    return aWork && (aWork[place.local] >> bit & 1);
}

bool OzmPointCloud::SetFlag(std::uint64_t index, std::uint32_t bit, bool bValue) {
    if (!st_IsCallerFlag(bit)) return Refuse();
    const Place place = ConvertUniqueIndexToArrayItExp(index);
    std::uint32_t* aWork = place.pLeaf ? place.pLeaf->ModifyWork() : nullptr;
    if (!aWork) return false;
    // Clears the bit, then puts the new value in, leaving the other bits alone. From 0b0101,
    // setting bit 3 gives 0b1101 and clearing bit 2 gives 0b0001. The value is widened before the
    // shift so that bit 31 works too.
    aWork[place.local] = (aWork[place.local] & ~(1u << bit)) | std::uint32_t{bValue} << bit;
    return true;
}

// The place must have a leaf. If the work array cannot be had the answer is false, which is why
// MovePoint pins the leaf's points before asking.
bool OzmPointCloud::IsRemoved(const Place& place) {
    const std::uint32_t* aWork = place.pLeaf->GetWork();
    return aWork && (aWork[place.local] & OzmTgMospt::REMOVED_MARK);
}

bool OzmPointCloud::RemovePoint(std::uint64_t index) {
    const Place place = ConvertUniqueIndexToArrayItExp(index);
    return place.pLeaf && place.pLeaf->RemovePoint(place.local);
}

// Narrows the position to float and supplies the normal (0, 0, 1) and a zero colour, which matter
// if the cloud uses them. The cloud is updated on each call, so for many points the other overload
// with a single update at the end is cheaper. Having no return value, it reports failure through
// the assert hook.
void OzmPointCloud::AddPoint(_qh_vec zPoint) {
    const float point[3] = {static_cast<float>(zPoint.x), static_cast<float>(zPoint.y), static_cast<float>(zPoint.z)};
    constexpr float normal[3] = {0, 0, 1};
    constexpr std::uint8_t color[4] = {};
    OzmTgAPointReader reader(point);
    const bool bAdded =
        m_vpNode.empty() ? CreatePointCloud(&reader) : AddPoint(point, normal, color, nullptr) && UpdatePointCloud();
    if (!bAdded) CallAssertHook();
}

// A normal or colour is required only if the cloud uses it, and attached values are optional. The
// caller has to run UpdatePointCloud afterwards.
bool OzmPointCloud::AddPoint(const float* point, const float* normal, const std::uint8_t* color,
                             const TgPointData* pData) {
    if (!point || (m_bUseNormal && !normal) || (m_bUseColor && !color) || m_vpNode.empty()) return Refuse();
    return AddPoint(DescendTo(point), point, normal, color, pData);
}

bool OzmPointCloud::AddPoint(std::int32_t iLeaf, const float* point, const float* normal, const std::uint8_t* color,
                             const TgPointData* pData) {
    // All the way up, even when the leaf's cube held the point: that cube may reach beyond its ancestors.
    for (std::int32_t iNode = iLeaf; iNode >= 0; iNode = Node(iNode).GetParentNodeIndex()) {
        bool bGrew;
        if (!Node(iNode).AddPointForEdit(point, normal, color, pData, &bGrew)) return Refuse();
    }
    return true;
}

// Adds a copy at the new position with its normal, colour and attached values, then removes the
// old point. Both the removal and the indices are settled by a later UpdatePointCloud.
bool OzmPointCloud::MovePoint(std::uint64_t index, const float* position) {
    const Place place = ConvertUniqueIndexToArrayItExp(index);
    if (!place.pLeaf) return false;
    OzmTgMosptNode& leaf = *place.pLeaf;
    // Once the point is added anew, marking the old one must not fail.
    const OzmTgResidentScope resident(leaf.m_pMospt->m_zPoints);
    // Moving a point already removed would bring it back as a new one.
    if (!position || !resident || IsRemoved(place)) return Refuse();

    // Taken before anything is added, as adding may change the leaf these values live in.
    const PointValues values(place, KeyPairs::WithinCloud(*this, leaf));
    float normal[3];
    std::uint8_t color[4];
    if (!values.IsComplete() || (m_bUseNormal && !GetNormal(index, normal)) ||
        (m_bUseColor && !GetColor(index, color))) {
        return Refuse();
    }
    // A position inside the leaf's own cube spares the descent from the root. One exactly on a
    // face does not count: with centre 0 and half length 1, a coordinate of 1 goes through
    // DescendTo.
    const bool bStays = cloud::IsStrictlyInside(leaf.m_aCenter, leaf.m_halfLength, position);
    // The old point is removed only if the new one was added, so a refused addition does not lose
    // the point.
    return AddPoint(bStays ? place.iLeaf : DescendTo(position), position, m_bUseNormal ? normal : nullptr,
                    m_bUseColor ? color : nullptr, values.GetRecord()) &&
           leaf.RemovePoint(place.local);
}

OzmPointCloud::OzmTgPointEditor::~OzmTgPointEditor() = default;

// Both overloads share one walk. The const one passes null as the modifiable cloud, which leaves
// the editor with read access.
bool OzmPointCloud::DoForPoint(OzmTgPointEditor* pEditor) { return DoForPointImpl(pEditor, this); }

bool OzmPointCloud::DoForPoint(OzmTgPointEditor* pEditor) const { return DoForPointImpl(pEditor, nullptr); }

bool OzmPointCloud::DoForPointImpl(OzmTgPointEditor* pEditor, OzmPointCloud* pModifiable) const {
    if (!pEditor) return Refuse();
    pEditor->m_pModifiableCloud = pModifiable;
    pEditor->m_pCloud = this;
    if (m_vpNode.empty()) return Refuse();
    // A depth, not a flag, so an editor may start another walk from within this one. It drops
    // again on any way out, exceptions included, and UpdateNormal refuses to fit normals while it
    // is not 0.
    ++m_nEditingDepth;
    const OzuScopeExit leave([this] { --m_nEditingDepth; });

    // A node still to visit, and whether a box above it was already judged to lie wholly inside.
    struct Part {
        std::int32_t iNode;
        bool bInside;
    };
    for (std::vector<Part> stack{{0, false}}; !stack.empty();) {
        Part part = stack.back();
        stack.pop_back();
        const OzmTgMosptNode& node = Node(part.iNode);
        if (!part.bInside) {
            float box[2][3];
            node.GetMMBox(box);
            // A minimum above the maximum marks the box of a node without points.
            if (box[0][0] > box[1][0]) continue;
            // Negative skips the whole subtree, 0 leaves the decision to the children or the
            // single points, and positive accepts everything below without further tests.
            const std::int32_t verdict = pEditor->OnCheckMMBox(box);
            if (verdict < 0) continue;
            part.bInside = verdict > 0;
        }
        if (node.HasMospt()) {
            // An editor that stops early makes the whole walk report failure, just like a leaf
            // that cannot be read.
            if (!DoForLeaf(*pEditor, part.iNode, part.bInside)) return Refuse();
        } else {
            for (int k = 0; k < cloud::OCTANT_COUNT; ++k) stack.push_back({node.m_iFirstChild + k, part.bInside});
        }
    }
    return true;
}

// Offers a leaf's points to the editor, testing each position first unless the box was accepted as
// a whole.
bool OzmPointCloud::DoForLeaf(OzmTgPointEditor& editor, std::int32_t iLeaf, bool bInside) const {
    const OzmTgMosptNode& leaf = Node(iLeaf);
    for (std::uint32_t local = 0; local < leaf.GetPointNum(); ++local) {
        if (!bInside) {
            // Fetched anew each time: what the editor does can evict the leaf.
            float point[3];
            if (!st_ReadItem<3>(leaf.GetPoint(), local, point)) return false;
            if (editor.OnCheckPoint(point) <= 0) continue;
        }
        // Turns the local index into a unique one: local 3 in a leaf that starts at 100 is point
        // 103. An answer other than 0 ends the walk.
        if (editor.OnDoForPoint(GetFirstUniqueIndex(iLeaf) + local) != 0) return false;
    }
    return true;
}

}  // namespace ozn
