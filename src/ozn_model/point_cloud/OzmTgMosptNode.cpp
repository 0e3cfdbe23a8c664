/*
 * Represents one node of a tree in which a node divides into eight. A node with a store in
 * m_pMospt passes point work on to it, and one without draws from a sample gathered from its
 * children. DivideToChild turns the first kind into the second, after which UpdateDrawPointData
 * has to fill the sample, children before parents. Edits widen m_editRadius at once, and
 * UpdateMospt then takes it over as m_radius. Without a store, access to single points is refused,
 * while attaching or detaching a key succeeds with nothing to do.
 */
#include "ozn/model/point_cloud/OzmTgMosptNode.h"

#include "ozn/model/mesh/data/OzmTgAssert.h"
#include "ozn_model/point_cloud/LevelOfDetail.h"
#include "ozn_model/point_cloud/PointGeometry.h"

namespace ozn {

OzmTgMosptNode::OzmTgMosptNode(std::uint32_t outOfCoreKey) : m_iOutOfCoreKey(outOfCoreKey), m_zSample(outOfCoreKey) {}

OzmTgMosptNode::OzmTgMosptNode(std::int32_t iParent, bool bUseNormal, bool bUseColor, const float box[2][3],
                               std::uint32_t outOfCoreKey)
    : OzmTgMosptNode(iParent, new OzmTgMospt(bUseNormal, bUseColor, box, outOfCoreKey), outOfCoreKey) {}

// Takes ownership of the store and derives center and size from its box. With a null store those
// members keep their defaults.
OzmTgMosptNode::OzmTgMosptNode(std::int32_t iParent, OzmTgMospt* pMospt, std::uint32_t outOfCoreKey)
    : m_pMospt(pMospt), m_iParent(iParent), m_iOutOfCoreKey(outOfCoreKey), m_zSample(outOfCoreKey) {
    if (!pMospt) {
        CallAssertHook();
        return;
    }
    cloud::GetMidpoint(pMospt->m_aBox, m_aCenter);
    m_halfLength = cloud::HalfLength(pMospt->m_aBox);
    m_radius = m_editRadius = cloud::BoundingRadius(m_halfLength);
}

OzmTgMosptNode::~OzmTgMosptNode() = default;

// Only a node without a store accepts one. When refused, the caller still owns pMospt. Center and
// radii are not derived again from the new store.
bool OzmTgMosptNode::SetMospt(OzmTgMospt* pMospt) {
    if (m_pMospt) return Refuse();
    m_pMospt.reset(pMospt);
    m_bDrawDataChanged = true;
    return true;
}

// Destroys a store the node already has, so pointers into it end here. The node owns the returned
// one.
OzmTgMospt& OzmTgMosptNode::MakeEmptyMospt() {
    m_pMospt.reset(new OzmTgMospt(m_iOutOfCoreKey));
    return *m_pMospt;
}

bool OzmTgMosptNode::GetCenter(float center[3]) const {
    std::copy_n(m_aCenter, 3, center);
    return true;
}

bool OzmTgMosptNode::GetMMBox(float box[2][3]) const {
    if (m_pMospt) return m_pMospt->GetMMBox(box);
    // Uses m_radius and not m_halfLength, so that the cube also covers points which edits have put
    // outside the original box.
    cloud::SetCube(m_aCenter, m_radius, box);
    return true;
}

bool OzmTgMosptNode::GetRadiusLastIndex(OzmTgRadiusLastIndex aLevel[OZM_TG_LEVEL_COUNT]) const {
    std::copy(GetLevels().begin(), GetLevels().end(), aLevel);
    return true;
}

bool OzmTgMosptNode::GetPointDrawData(std::uint32_t nPoints, float* aPoint, float* aNormal,
                                      std::uint8_t* aColor) const {
    if (m_pMospt) return m_pMospt->GetPointDrawData(nPoints, aPoint, aNormal, aColor);
    return m_bHasSample && m_zSample.GetPointDrawData(nPoints, aPoint, aNormal, aColor);
}

bool OzmTgMosptNode::AccessRawPointDrawData(std::uint32_t nPoints, void* pUser, OzmTgDrawDataCB pfnDraw) const {
    if (m_pMospt) return m_pMospt->AccessRawPointDrawData(nPoints, pUser, pfnDraw);
    return m_bHasSample && m_zSample.AccessRawPointDrawData(nPoints, pUser, pfnDraw);
}

// A node with a store draws from that and needs no sample. Otherwise the sample is rebuilt from
// all eight children, each of which must already have its own draw data.
bool OzmTgMosptNode::UpdateDrawPointData(OzmTgMosptNode* const apChild[8], bool bUseNormal, bool bUseColor) {
    if (m_pMospt) return true;
    if (!apChild) return Refuse();
    // The old sample goes first, so a failure further down leaves the node with none instead of an
    // outdated one.
    m_bHasSample = false;
    m_aSampleLevel = {};
    if (!m_zSample.Activate()) return false;
    m_zSample.ModifyArrays() = {};

    // A child contributes the count in its next-to-last level entry, which keeps its finest level
    // out of the parent's sample.
    const auto shareOf = [](const OzmTgMosptNode& child) { return child.GetLevels()[OZM_TG_LEVEL_COUNT - 2].second; };
    std::size_t nPoints = 0;
    for (int k = 0; k < cloud::OCTANT_COUNT; ++k) {
        if (!apChild[k] || !apChild[k]->IsDrawPointDataExist()) return Refuse();
        nPoints += shareOf(*apChild[k]);
    }
    OzmTgPointArrays gathered;
    gathered.m_vPoint.resize(3 * nPoints);
    if (bUseNormal) gathered.m_vNormal.resize(3 * nPoints);
    if (bUseColor) gathered.m_vColor.resize(4 * nPoints);
    std::size_t next = 0;
    // The step adds the share of the child just read and only then moves k on. If child 0 gives 10
    // points, child 1 starts at point 10, which is float 30 of the positions and byte 40 of the
    // colors.
    for (int k = 0; k < cloud::OCTANT_COUNT; next += shareOf(*apChild[k++])) {
        if (!apChild[k]->GetPointDrawData(shareOf(*apChild[k]), gathered.m_vPoint.data() + 3 * next,
                                          bUseNormal ? gathered.m_vNormal.data() + 3 * next : nullptr,
                                          bUseColor ? gathered.m_vColor.data() + 4 * next : nullptr)) {
            return Refuse();
        }
    }

    // Without a store this is the cube from m_radius, so a radius widened by edits counts here
    // only once UpdateMospt has run.
    float box[2][3];
    GetMMBox(box);
    m_zSample.ModifyArrays() = gathered.Gather(cloud::OrderByLevelOfDetail(gathered.m_vPoint, box, m_aSampleLevel));
    m_bHasSample = true;
    return true;
}

// Leaves the box and the radii alone, so a point that may lie outside belongs in AddPointForEdit.
bool OzmTgMosptNode::AddPoint(const float* point, const float* normal, const std::uint8_t* color, bool* pbFull,
                              const std::uint64_t* pOrgIndex) {
    m_bDrawDataChanged = true;
    return m_pMospt ? m_pMospt->AddPoint(point, normal, color, pbFull, pOrgIndex, nullptr) : Refuse();
}

// A node without a store only widens its radius for the point and reports growth every time. With
// a store, the report comes from the store's live box.
bool OzmTgMosptNode::AddPointForEdit(const float* point, const float* normal, const std::uint8_t* color,
                                     const TgPointData* pData, bool* pbGrew) {
    if (!point || !pbGrew) return Refuse();
    *pbGrew = true;
    // The store goes first, so that a refused point does not widen the radius.
    if (m_pMospt && !m_pMospt->AddPointForEdit(point, normal, color, pData, pbGrew)) return false;
    m_bDrawDataChanged = true;
    const float squaredDistance = cloud::SquaredDistance(point, m_aCenter);
    // Comparing squares avoids the root for points already inside. With an edit radius of 5, a
    // point at distance 6 gives 36 > 25 and the radius becomes 6. The maximum keeps rounding in
    // the root from putting it below m_radius.
    if (squaredDistance > m_editRadius * m_editRadius) m_editRadius = std::max(std::sqrt(squaredDistance), m_radius);
    return true;
}

bool OzmTgMosptNode::RemovePoint(std::uint32_t index) {
    m_bDrawDataChanged = true;
    return m_pMospt ? m_pMospt->RemovePoint(index) : Refuse();
}

// The flag goes up when the pointer is handed out, because writes through it cannot be noticed.
// Writing later through a pointer kept from before does not raise it again.
float* OzmTgMosptNode::ModifyNormal() {
    m_bDrawDataChanged = true;
    return m_pMospt ? m_pMospt->ModifyNormalPtr() : Refuse(nullptr);
}

std::uint8_t* OzmTgMosptNode::ModifyColor() {
    m_bDrawDataChanged = true;
    return m_pMospt ? m_pMospt->ModifyColorPtr() : Refuse(nullptr);
}

// The radius is taken over even if the store then fails to update. A node without a store has
// nothing else to do here.
bool OzmTgMosptNode::UpdateMospt() {
    m_radius = m_editRadius;
    return !m_pMospt || m_pMospt->UpdateMospt();
}

// Replaces the node's store with eight child nodes that record iOwnIndex as their parent. The
// caller owns the nodes it receives, and m_iFirstChild is not set here.
bool OzmTgMosptNode::DivideToChild(std::int32_t iOwnIndex, OzmTgMosptNode* apChild[8]) {
    OzmTgMospt* apStore[cloud::OCTANT_COUNT];
    if (!apChild || !m_pMospt || !m_pMospt->CreateChildMospt(apStore)) return Refuse();
    std::unique_ptr<OzmTgMospt> stores[cloud::OCTANT_COUNT];
    // Owned at once, so that the stores are freed if creating a node throws.
    for (int k = 0; k < cloud::OCTANT_COUNT; ++k) stores[k].reset(apStore[k]);
    std::unique_ptr<OzmTgMosptNode> children[cloud::OCTANT_COUNT];
    for (int k = 0; k < cloud::OCTANT_COUNT; ++k) {
        children[k].reset(new OzmTgMosptNode(iOwnIndex, stores[k].release(), m_iOutOfCoreKey));
    }
    for (int k = 0; k < cloud::OCTANT_COUNT; ++k) apChild[k] = children[k].release();
    // The children hold copies of the points, so the store can go, but not before all eight nodes
    // exist.
    m_pMospt.reset();
    return true;
}

bool OzmTgMosptNode::IsValid() const {
    if (m_pMospt && !m_pMospt->IsValid()) return Refuse();
    // The edit radius may lag behind by up to 0.001 to allow for rounding. The negated form also
    // rejects a NaN radius.
    if (m_halfLength < 0 || !(m_radius >= 0 && m_radius - 0.001 <= m_editRadius)) return Refuse();
    // The root's children are nodes 1 to 8.
    if (m_iFirstChild >= 0 && (m_iParent < 0 ? m_iFirstChild != 1 : m_iFirstChild <= cloud::OCTANT_COUNT)) {
        return Refuse();
    }
    const OzmTgPointArrays& sample = m_zSample.GetArrays();
    // Store and sample exclude each other, and without a sample its arrays must be empty.
    const bool bSampleValid =
        m_bHasSample ? !m_pMospt && cloud::AreLevelsValid(m_aSampleLevel, sample.GetCount()) : sample.m_vPoint.empty();
    return (bSampleValid && sample.IsConsistent()) || Refuse();
}

bool OzmTgMosptNode::IsSameData(const OzmTgMosptNode& other) const {
    // Unless both nodes have a store, the pointers are equal only when both are null. The sample
    // and the edit radius are not compared.
    const bool bSameStore =
        m_pMospt && other.m_pMospt ? m_pMospt->IsSameData(*other.m_pMospt) : m_pMospt == other.m_pMospt;
    return (bSameStore && std::equal(m_aCenter, m_aCenter + 3, other.m_aCenter) && m_halfLength == other.m_halfLength &&
            m_radius == other.m_radius && m_iParent == other.m_iParent && m_iFirstChild == other.m_iFirstChild) ||
           Refuse();
}

void OzmTgMosptNode::ClearOrgIndex() const {
    if (m_pMospt) m_pMospt->ClearOrgIndex();
}

const std::uint32_t* OzmTgMosptNode::GetWork() const { return m_pMospt ? m_pMospt->GetWorkPtr() : Refuse(nullptr); }

const float* OzmTgMosptNode::GetPoint() const { return m_pMospt ? m_pMospt->GetPointPtr() : Refuse(nullptr); }

const float* OzmTgMosptNode::GetNormal() const { return m_pMospt ? m_pMospt->GetNormalPtr() : Refuse(nullptr); }

const std::uint8_t* OzmTgMosptNode::GetColor() const { return m_pMospt ? m_pMospt->GetColorPtr() : Refuse(nullptr); }

const std::uint64_t* OzmTgMosptNode::GetOrgIndex() const {
    return m_pMospt ? m_pMospt->GetOrgIndexPtr() : Refuse(nullptr);
}

std::uint32_t* OzmTgMosptNode::ModifyWork() { return m_pMospt ? m_pMospt->ModifyWorkPtr() : Refuse(nullptr); }

// Succeeds without a store, so a key can be attached to all nodes in turn without singling out
// those that hold points.
bool OzmTgMosptNode::AttachData(std::uint32_t key, OzmAdditionalDataType eType) {
    return !m_pMospt || m_pMospt->AttachData(key, eType);
}

bool OzmTgMosptNode::DetachData(std::uint32_t key) { return !m_pMospt || m_pMospt->DetachData(key); }

bool OzmTgMosptNode::SetTinyData(std::uint32_t item, std::uint32_t key, char value) {
    return m_pMospt ? m_pMospt->SetTinyData(item, key, value) : Refuse();
}

char OzmTgMosptNode::GetTinyData(std::uint32_t item, std::uint32_t key) const {
    // The -1 fits the rule in st_WriteValues, where a negative tiny value stands for none.
    return m_pMospt ? m_pMospt->GetTinyData(item, key) : Refuse<char>(-1);
}

bool OzmTgMosptNode::SetData(std::uint32_t item, std::uint32_t key, const void* pValue) {
    return m_pMospt ? m_pMospt->SetData(item, key, pValue) : Refuse();
}

const void* OzmTgMosptNode::GetData(std::uint32_t item, std::uint32_t key) const {
    return m_pMospt ? m_pMospt->GetData(item, key) : Refuse(nullptr);
}

bool OzmTgMosptNode::GetDataSize(std::uint32_t key, std::uint32_t* pnSize) const {
    return m_pMospt ? m_pMospt->GetDataSize(key, pnSize) : Refuse();
}

bool OzmTgMosptNode::GetDataType(std::uint32_t key, OzmAdditionalDataType* peType) const {
    return m_pMospt ? m_pMospt->GetDataType(key, peType) : Refuse();
}

bool OzmTgMosptNode::AttachWorkData(std::uint32_t key, std::uint32_t nSize) const {
    return !m_pMospt || m_pMospt->AttachWorkData(key, nSize);
}

bool OzmTgMosptNode::DetachWorkData(std::uint32_t key) const { return !m_pMospt || m_pMospt->DetachWorkData(key); }

bool OzmTgMosptNode::SetWorkTinyData(std::uint32_t item, std::uint32_t key, char value) const {
    return m_pMospt ? m_pMospt->SetWorkTinyData(item, key, value) : Refuse();
}

char OzmTgMosptNode::GetWorkTinyData(std::uint32_t item, std::uint32_t key) const {
    return m_pMospt ? m_pMospt->GetWorkTinyData(item, key) : Refuse<char>(-1);
}

bool OzmTgMosptNode::SetWorkData(std::uint32_t item, std::uint32_t key, const void* pValue) const {
    return m_pMospt ? m_pMospt->SetWorkData(item, key, pValue) : Refuse();
}

const void* OzmTgMosptNode::GetWorkData(std::uint32_t item, std::uint32_t key) const {
    return m_pMospt ? m_pMospt->GetWorkData(item, key) : Refuse(nullptr);
}

bool OzmTgMosptNode::GetWorkDataSize(std::uint32_t key, std::uint32_t* pnSize) const {
    return m_pMospt ? m_pMospt->GetWorkDataSize(key, pnSize) : Refuse();
}

bool OzmTgMosptNode::InvalidateAllWorkData(std::uint32_t key) const {
    return !m_pMospt || m_pMospt->InvalidateAllWorkData(key);
}

// Without a store even a null record is refused, although the store itself would accept it.
bool OzmTgMosptNode::AddData(std::uint32_t item, const TgPointData* pData) {
    return m_pMospt ? m_pMospt->AddData(item, pData) : Refuse();
}

// Searches this node's own store and does not go down to the children, so the caller has to pick
// the nodes that hold points.
bool OzmTgMosptNode::GetNeighboringPoint(const float* position, float radius,
                                         std::vector<std::uint32_t>& result) const {
    return m_pMospt ? m_pMospt->GetNeighboringPoint(position, radius, result) : Refuse();
}

// When refused for lack of a store, neither result nor *pUsedRadius is written.
bool OzmTgMosptNode::GetNeighboringPoint(const float* position, const std::uint32_t count[2], float startRadius,
                                         float maxRadius, std::vector<std::uint32_t>& result,
                                         float* pUsedRadius) const {
    return m_pMospt ? m_pMospt->GetNeighboringPoint(position, count, startRadius, maxRadius, result, pUsedRadius)
                    : Refuse();
}

}  // namespace ozn
