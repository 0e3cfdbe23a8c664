/*
 * Stores the points of one box, with optional normals and colors and with values held per point
 * under keys. New points wait in m_zExPoints and a removal only sets a mark in the point's work
 * word, so the numbers of built points hold until UpdateMospt merges, drops and reorders. Values
 * are filed by point number, with waiting points counted on after the built ones, so a reorder has
 * to carry them along, as ConstructMospt does. The payloads can be swapped out of memory, and code
 * that works across several of them pins them with OzmTgResidentScope first. A store that has only
 * waiting points can instead be split over eight children.
 */
#include "ozn/model/point_cloud/OzmTgMospt.h"

#include <memory>

#include "ozn/model/mesh/data/OzmTgAssert.h"
#include "ozn_model/point_cloud/LevelOfDetail.h"
#include "ozn_model/point_cloud/PointGeometry.h"

namespace ozn {
namespace {

// Fills the places of points that came without an index once another point has one, so that the
// index array stays aligned with the point numbers.
constexpr std::uint64_t NO_ORG_INDEX = ~std::uint64_t{0};

// An empty array is refused with a null pointer, because data() of an empty vector need not be
// null and a caller could take it for usable storage.
template <class Items>
auto st_DataOrRefuse(Items& items) {
    return items.empty() ? Refuse(nullptr) : items.data();
}

// Works on the first nKeys keys only, so that a write which stopped part of the way takes back
// just what it reached.
void st_Invalidate(OzmTgAdditionalData& data, std::uint32_t item, const std::vector<std::uint32_t>& keys,
                   std::size_t nKeys) {
    for (std::size_t i = 0; i < nKeys; ++i) data.InvalidateData(item, keys[i]);
}

// The three vectors run in parallel, one entry per key. A null value or a negative tiny value
// means there is nothing to write for that part of the key, and with no keys the payload is not
// touched at all.
bool st_WriteValues(OzmTgOutOfCoreAdditionalData& payload, std::uint32_t item, const std::vector<std::uint32_t>& keys,
                    const std::vector<char>& tinies, const std::vector<const void*>& values) {
    if (keys.empty()) return true;
    if (tinies.size() != keys.size() || values.size() != keys.size()) return Refuse();
    OzmTgAdditionalData& data = payload.ModifyAdditionalData();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // The value goes first: it may point into the arrays, which the first write can move.
        if ((values[i] && !data.SetData(item, keys[i], values[i])) ||
            (tinies[i] >= 0 && !data.SetTinyData(item, keys[i], tinies[i]))) {
            CallAssertHook();
            // Key i is included, since its value may already be in place when its tiny value
            // fails. A failure at i = 2 therefore invalidates keys 0, 1 and 2.
            st_Invalidate(data, item, keys, i + 1);
            return false;
        }
    }
    return true;
}

/// Room for `nNeeded` elements, growing as appending would, so that repeated additions stay cheap.
template <class T>
void st_MakeRoom(std::vector<T>& items, std::size_t nNeeded) {
    // With a capacity of 12 and 15 elements needed this reserves max(15, 24) = 24. Reserving
    // exactly 15 each time would copy the whole array for every added point.
    if (items.capacity() < nNeeded) items.reserve(std::max(nNeeded, 2 * items.capacity()));
}

// The sides may differ by at most 0.01 in absolute terms, whatever the size of the box. An
// inverted box has a negative extent and fails, and so does one with a NaN, since comparisons with
// NaN are false.
bool st_IsCube(const float box[2][3]) {
    constexpr double TOLERANCE = 0.01;
    const auto extent = [box](int axis) { return static_cast<double>(box[1][axis]) - box[0][axis]; };
    return extent(0) >= 0 && extent(1) >= 0 && extent(2) >= 0 && std::abs(extent(0) - extent(1)) <= TOLERANCE &&
           std::abs(extent(0) - extent(2)) <= TOLERANCE;
}

bool st_AreValid(const OzmTgPointArrays& points, bool bUseNormal, bool bUseColor) {
    if (!points.IsConsistent() || !points.Keeps(bUseNormal, bUseColor)) return false;
    constexpr float origin[3] = {};
    for (std::size_t i = 0; i < points.m_vNormal.size(); i += 3) {
        const double squaredLength = cloud::SquaredDistance(&points.m_vNormal[i], origin);
        // The limits apply to the squared length, so a normal may be about 0.995 to 1.005 long.
        // The negated form also rejects NaN, which would slip through a test for being too short
        // or too long.
        if (!(0.99 <= squaredLength && squaredLength <= 1.01)) return false;
    }
    return true;
}

}  // namespace

OzmTgMospt::OzmTgMospt(std::uint32_t outOfCoreKey)
    : m_iOutOfCoreKey(outOfCoreKey),
      m_zPoints(outOfCoreKey),
      m_zGrid(outOfCoreKey),
      m_zExPoints(outOfCoreKey),
      m_zData(outOfCoreKey),
      m_zWorkData(outOfCoreKey) {}

// Both boxes start out equal. Afterwards m_aLiveBox follows edits at once, while m_aBox keeps
// describing the built points until MergeEdits copies the live box over it.
OzmTgMospt::OzmTgMospt(bool bUseNormal, bool bUseColor, const float box[2][3], std::uint32_t outOfCoreKey)
    : OzmTgMospt(outOfCoreKey) {
    m_bUseNormal = bUseNormal;
    m_bUseColor = bUseColor;
    cloud::CopyBox(box, m_aBox);
    cloud::CopyBox(box, m_aLiveBox);
}

OzmTgMospt::~OzmTgMospt() = default;

// Gives the box of the last update, so growth caused by AddPointForEdit shows here only after
// UpdateMospt.
bool OzmTgMospt::GetMMBox(float box[2][3]) const {
    cloud::CopyBox(m_aBox, box);
    return true;
}

bool OzmTgMospt::GetRadiusLastIndex(OzmTgRadiusLastIndex aLevel[OZM_TG_LEVEL_COUNT]) const {
    std::copy(m_aLevel.begin(), m_aLevel.end(), aLevel);
    return true;
}

bool OzmTgMospt::GetPointDrawData(std::uint32_t nPoints, float* aPoint, float* aNormal, std::uint8_t* aColor) const {
    return m_zPoints.GetPointDrawData(nPoints, aPoint, aNormal, aColor);
}

bool OzmTgMospt::AccessRawPointDrawData(std::uint32_t nPoints, void* pUser, OzmTgDrawDataCB pfnDraw) const {
    return m_zPoints.AccessRawPointDrawData(nPoints, pUser, pfnDraw);
}

const std::uint32_t* OzmTgMospt::GetWorkPtr() const { return st_DataOrRefuse(m_zPoints.GetWork()); }
const float* OzmTgMospt::GetPointPtr() const { return st_DataOrRefuse(m_zPoints.GetPoint()); }
const float* OzmTgMospt::GetNormalPtr() const { return st_DataOrRefuse(m_zPoints.GetNormal()); }
const std::uint8_t* OzmTgMospt::GetColorPtr() const { return st_DataOrRefuse(m_zPoints.GetColor()); }
const std::uint64_t* OzmTgMospt::GetOrgIndexPtr() const { return st_DataOrRefuse(m_zExPoints.GetExOrgIndex()); }
float* OzmTgMospt::ModifyNormalPtr() { return st_DataOrRefuse(m_zPoints.ModifyNormal()); }
std::uint8_t* OzmTgMospt::ModifyColorPtr() { return st_DataOrRefuse(m_zPoints.ModifyColor()); }

// Handing out the pointer already counts as an edit. UpdateMospt returns at once while the flag is
// down and would miss a mark set through this pointer.
std::uint32_t* OzmTgMospt::ModifyWorkPtr() {
    m_bMayHaveEdits = true;  // The removed mark is among the bits.
    return st_DataOrRefuse(m_zPoints.ModifyWork());
}

// Swapping with a temporary gives the memory back, whereas clear() would keep the capacity.
void OzmTgMospt::ClearOrgIndex() const { std::vector<std::uint64_t>().swap(m_zExPoints.ModifyExOrgIndex()); }

// The payload is activated before the key is added, and the key starts with GetPointNum() items,
// which leaves out points still waiting. Room for those is made in MakeRoomForValues when they are
// added with values.
bool OzmTgMospt::AttachData(std::uint32_t key, OzmAdditionalDataType eType) {
    return m_zData.Activate() && m_zData.ModifyAdditionalData().AddKey(key, eType, GetPointNum());
}

bool OzmTgMospt::DetachData(std::uint32_t key) { return m_zData.ModifyAdditionalData().RemoveKey(key); }

bool OzmTgMospt::SetTinyData(std::uint32_t item, std::uint32_t key, char value) {
    return m_zData.ModifyAdditionalData().SetTinyData(item, key, value);
}

char OzmTgMospt::GetTinyData(std::uint32_t item, std::uint32_t key) const {
    return m_zData.GetAdditionalData().GetTinyData(item, key);
}

bool OzmTgMospt::SetData(std::uint32_t item, std::uint32_t key, const void* pValue) {
    return m_zData.ModifyAdditionalData().SetData(item, key, pValue);
}

const void* OzmTgMospt::GetData(std::uint32_t item, std::uint32_t key) const {
    return m_zData.GetAdditionalData().GetData(item, key);
}

bool OzmTgMospt::GetDataSize(std::uint32_t key, std::uint32_t* pnSize) const {
    return m_zData.GetAdditionalData().GetDataSize(key, pnSize);
}

bool OzmTgMospt::GetDataType(std::uint32_t key, OzmAdditionalDataType* peType) const {
    return m_zData.GetAdditionalData().GetDataType(key, peType);
}

// Working values can be changed through a const store, unlike those in m_zData, and IsSameData
// leaves them out of its comparison.
bool OzmTgMospt::AttachWorkData(std::uint32_t key, std::uint32_t nSize) const {
    return m_zWorkData.Activate() && m_zWorkData.ModifyAdditionalData().AddKey(key, nSize, GetPointNum());
}

bool OzmTgMospt::DetachWorkData(std::uint32_t key) const { return m_zWorkData.ModifyAdditionalData().RemoveKey(key); }

bool OzmTgMospt::SetWorkTinyData(std::uint32_t item, std::uint32_t key, char value) const {
    return m_zWorkData.ModifyAdditionalData().SetTinyData(item, key, value);
}

char OzmTgMospt::GetWorkTinyData(std::uint32_t item, std::uint32_t key) const {
    return m_zWorkData.GetAdditionalData().GetTinyData(item, key);
}

bool OzmTgMospt::SetWorkData(std::uint32_t item, std::uint32_t key, const void* pValue) const {
    return m_zWorkData.ModifyAdditionalData().SetData(item, key, pValue);
}

const void* OzmTgMospt::GetWorkData(std::uint32_t item, std::uint32_t key) const {
    return m_zWorkData.GetAdditionalData().GetData(item, key);
}

bool OzmTgMospt::GetWorkDataSize(std::uint32_t key, std::uint32_t* pnSize) const {
    return m_zWorkData.GetAdditionalData().GetDataSize(key, pnSize);
}

bool OzmTgMospt::InvalidateAllWorkData(std::uint32_t key) const {
    return m_zWorkData.ModifyAdditionalData().InvalidateAllData(key);
}

bool OzmTgMospt::MakeRoomForKey(std::uint32_t key, bool bWork) {
    OzmTgOutOfCoreAdditionalData& payload = bWork ? m_zWorkData : m_zData;
    if (!payload.Activate()) return false;
    payload.ModifyAdditionalData().MakeRoomForKey(key);
    return true;
}

// Does the part of adding values that may need memory, ahead of the writing in AddData. A payload
// for which the record has no keys is not activated.
bool OzmTgMospt::MakeRoomForValues(std::uint32_t item, const TgPointData& record) {
    const auto makeRoom = [item](OzmTgOutOfCoreAdditionalData& payload, const std::vector<std::uint32_t>& keys) {
        if (keys.empty()) return true;
        if (!payload.Activate()) return false;
        OzmTgAdditionalData& data = payload.ModifyAdditionalData();
        for (const std::uint32_t key : keys) data.MakeRoomToWrite(item, key);
        return true;
    };
    return makeRoom(m_zData, record.m_viKey) && makeRoom(m_zWorkData, record.m_viWorkKey);
}

// Writes both sets of values or neither. Each st_WriteValues takes back its own partial work, so
// only the first set is left to undo here when the second one fails. A null record counts as
// success.
bool OzmTgMospt::AddData(std::uint32_t item, const TgPointData* pData) {
    if (!pData) return true;
    if (!st_WriteValues(m_zData, item, pData->m_viKey, pData->m_vcTinyData, pData->m_vpData)) return false;
    if (st_WriteValues(m_zWorkData, item, pData->m_viWorkKey, pData->m_vcWorkTinyData, pData->m_vpWorkData)) {
        return true;
    }
    st_Invalidate(m_zData.ModifyAdditionalData(), item, pData->m_viKey, pData->m_viKey.size());
    return false;
}

// The new point gets the next number after the built and waiting ones: with 100 built and 4
// waiting it becomes 104. Room is made for all arrays before the first write, and the values are
// written before the point, because writing them is the last step that can be refused.
bool OzmTgMospt::AddPoint(const float* point, const float* normal, const std::uint8_t* color, bool* pbFull,
                          const std::uint64_t* pOrgIndex, const TgPointData* pData) {
    if (!point || (m_bUseNormal && !normal) || (m_bUseColor && !color)) return Refuse();
    // Pinned because `waiting` is held as a reference while MakeRoomForValues activates other
    // payloads.
    const OzmTgResidentScope resident(m_zExPoints);
    if (!resident) return false;
    OzmTgPointArrays& waiting = m_zExPoints.ModifyArrays();
    const auto item = static_cast<std::uint32_t>(GetPointNum() + waiting.GetCount());
    // Once one point has an index, later ones need an entry too, or the array would fall out of
    // step with the numbers.
    const bool bOrgIndex = pOrgIndex || !waiting.m_vOrgIndex.empty();
    if (pData && !MakeRoomForValues(item, *pData)) return false;
    st_MakeRoom(waiting.m_vPoint, waiting.m_vPoint.size() + 3);
    if (m_bUseNormal) st_MakeRoom(waiting.m_vNormal, waiting.m_vNormal.size() + 3);
    if (m_bUseColor) st_MakeRoom(waiting.m_vColor, waiting.m_vColor.size() + 4);
    if (bOrgIndex) st_MakeRoom(waiting.m_vOrgIndex, std::max<std::size_t>(waiting.m_vOrgIndex.size(), item) + 1);
    // From here on nothing needs memory, so the point arrives whole or not at all.
    if (!AddData(item, pData)) return false;

    m_bMayHaveEdits = true;
    waiting.m_vPoint.insert(waiting.m_vPoint.end(), point, point + 3);
    if (m_bUseNormal) waiting.m_vNormal.insert(waiting.m_vNormal.end(), normal, normal + 3);
    if (m_bUseColor) waiting.m_vColor.insert(waiting.m_vColor.end(), color, color + 4);
    if (bOrgIndex) {
        // The index array covers built points as well as waiting ones. If point 104 is the first
        // with an index, 104 placeholders go in before it.
        waiting.m_vOrgIndex.resize(item, NO_ORG_INDEX);
        waiting.m_vOrgIndex.push_back(pOrgIndex ? *pOrgIndex : NO_ORG_INDEX);
    }
    // The count includes the point just added, so the report comes when FULL_POINT_COUNT is
    // exceeded, not when it is reached. The point is kept either way.
    if (pbFull) *pbFull = waiting.GetCount() > FULL_POINT_COUNT;
    return true;
}

// Taking the arrays by value lets a store with nothing waiting adopt them without a copy. Empty
// input succeeds without activating the payload or counting as an edit.
bool OzmTgMospt::AddPoints(OzmTgPointArrays points) {
    if (points.GetCount() == 0) return true;
    if (!m_zExPoints.Activate()) return false;
    OzmTgPointArrays& waiting = m_zExPoints.ModifyArrays();
    m_bMayHaveEdits = true;
    if (waiting.GetCount() == 0) {
        waiting = std::move(points);
    } else {
        waiting.Append(points);
    }
    return true;
}

// Unlike AddPoint, this takes points outside the box and grows the live box around them. The box
// changes only after the point is in, so a refused point leaves it alone.
bool OzmTgMospt::AddPointForEdit(const float* point, const float* normal, const std::uint8_t* color,
                                 const TgPointData* pData, bool* pbBoxGrew) {
    if (!point || !pbBoxGrew) return Refuse();
    const OzmTgResidentScope waiting(m_zExPoints), data(m_zData), workData(m_zWorkData);
    if (!waiting || !data || !workData) return false;

    // An earlier point may have left values under this number: one dropped by an update, or lost by saving.
    const auto item = static_cast<std::uint32_t>(GetPointNum() + m_zExPoints.GetArrays().GetCount());
    m_zData.ModifyAdditionalData().InvalidateData(item);
    m_zWorkData.ModifyAdditionalData().InvalidateData(item);
    if (!AddPoint(point, normal, color, nullptr, nullptr, pData)) return false;

    *pbBoxGrew = cloud::IsOutside(m_aLiveBox, point);
    if (*pbBoxGrew) {
        cloud::GrowBox(m_aLiveBox, point);
        float center[3];
        cloud::GetMidpoint(m_aLiveBox, center);
        // The longest side decides, so that the box is a cube again, as IsValid demands. A live
        // box from 0 to 2 on each axis that takes in (6, 1, 1) has center (3, 1, 1) and half
        // length 3, and ends up as 0 to 6 in x and -2 to 4 in y and z.
        const float half = std::max(
            {cloud::HalfLength(m_aLiveBox, 0), cloud::HalfLength(m_aLiveBox, 1), cloud::HalfLength(m_aLiveBox, 2)});
        cloud::SetCube(center, half, m_aLiveBox);
    }
    return true;
}

// Only built points can be marked, since waiting ones have no work word yet. The point keeps its
// place and number until UpdateMospt drops it, and marking it twice changes nothing.
bool OzmTgMospt::RemovePoint(std::uint32_t index) {
    if (index >= m_zPoints.GetWork().size()) return Refuse();
    ModifyWorkPtr()[index] |= REMOVED_MARK;
    return true;
}

// Copies the waiting points into eight new stores, one per octant of m_aBox, and needs a store in
// which nothing is built yet. The caller owns the stores it receives. An octant without points
// still gets a store, so all eight entries are filled.
bool OzmTgMospt::CreateChildMospt(OzmTgMospt* apChild[8]) const {
    const OzmTgResidentScope resident(m_zExPoints);
    const OzmTgPointArrays& waiting = m_zExPoints.GetArrays();
    if (!apChild || waiting.GetCount() == 0 || GetPointNum() != 0) return Refuse();

    float center[3];
    cloud::GetMidpoint(m_aBox, center);
    std::vector<std::uint32_t> members[cloud::OCTANT_COUNT];
    for (std::size_t i = 0; i < waiting.GetCount(); ++i) {
        members[cloud::Octant(&waiting.m_vPoint[3 * i], center)].push_back(static_cast<std::uint32_t>(i));
    }

    std::unique_ptr<OzmTgMospt> children[cloud::OCTANT_COUNT];
    for (int k = 0; k < cloud::OCTANT_COUNT; ++k) {
        float box[2][3];
        cloud::CopyBox(m_aBox, box);
        // A set bit means the upper half on that axis, so the lower bound moves to the center,
        // otherwise the upper bound does. An axis from 0 to 8 gives 4 to 8 with the bit set and 0
        // to 4 without it.
        for (int axis = 0; axis < 3; ++axis) box[k & cloud::AxisBit(axis) ? 0 : 1][axis] = center[axis];
        children[k] = std::make_unique<OzmTgMospt>(m_bUseNormal, m_bUseColor, box, m_iOutOfCoreKey);
        if (!children[k]->AddPoints(waiting.Gather(members[k]))) return Refuse();
    }
    // Released only when all eight are complete, so a failure on the way frees them and leaves
    // apChild as it was.
    for (int k = 0; k < cloud::OCTANT_COUNT; ++k) apChild[k] = children[k].release();
    return true;
}

// The saved state lives only as long as this call, since a failed update has already been put back
// by the time the other overload returns.
bool OzmTgMospt::UpdateMospt() {
    std::unique_ptr<Former> former;
    return UpdateMospt(&former);
}

// On success *pFormer receives the state from before the update, which PutBack can restore if a
// later step fails. It is left alone when there was nothing to rebuild. With a null pFormer no
// copy is made, and a failure is not undone.
bool OzmTgMospt::UpdateMospt(std::unique_ptr<Former>* pFormer) {
    if (!m_bMayHaveEdits) return true;
    const OzmTgResidentScope built(m_zPoints), waiting(m_zExPoints);
    if (!built || !waiting) return false;

    const std::vector<std::uint32_t>& work = m_zPoints.GetWork();
    const std::size_t nAll = work.size() + m_zExPoints.GetArrays().GetCount();
    std::vector<std::uint32_t> kept;
    kept.reserve(nAll);
    for (std::size_t i = 0; i < nAll; ++i) {
        // Numbers from work.size() on are waiting points, which cannot carry the mark. With 5
        // built points, number 2 marked, and 2 waiting, kept becomes 0, 1, 3, 4, 5, 6.
        if (i >= work.size() || !(work[i] & REMOVED_MARK)) kept.push_back(static_cast<std::uint32_t>(i));
    }
    // Work bits may have changed without any point being added or removed, and then lowering the
    // flag is enough.
    if (kept.size() != nAll || nAll != work.size()) {
        // Load everything before changing anything.
        const OzmTgResidentScope grid(m_zGrid), data(m_zData), workData(m_zWorkData);
        if (!grid || !data || !workData) return false;
        if (!pFormer) {
            MergeEdits(kept);
            if (!ConstructMospt({kept.begin(), kept.end()})) return false;
            m_bMayHaveEdits = false;
            return true;
        }
        // Running out of memory part of the way must leave the store as it was, so its state waits aside until the
        // update is whole.
        auto former = std::make_unique<Former>();
        former->points = m_zPoints.GetArrays();
        former->waiting = m_zExPoints.GetArrays();
        former->work = m_zPoints.GetWork();
        former->data = m_zData.GetAdditionalData();
        former->workData = m_zWorkData.GetAdditionalData();
        former->level = m_aLevel;
        cloud::CopyBox(m_aBox, former->box);
        // Resident already, so pinning them swaps nothing in; it only stops the later leaves of the same update from
        // swapping them out, which would leave putting them back in need of memory.
        const OzmTgOutOfCoreData* const apPayloads[] = {&m_zPoints, &m_zExPoints, &m_zData, &m_zWorkData, &m_zGrid};
        for (std::size_t i = 0; i < std::size(apPayloads); ++i) former->pinned[i].emplace(*apPayloads[i]);
        try {
            MergeEdits(kept);
            if (!ConstructMospt({kept.begin(), kept.end()})) {
                PutBack(*former);
                return false;
            }
        } catch (...) {
            PutBack(*former);
            throw;
        }
        *pFormer = std::move(former);
    }
    m_bMayHaveEdits = false;
    return true;
}

// Moves the saved state back instead of copying it, so that it needs no new memory, and this uses
// the Former up. The flag goes up again because the edits are pending once more. m_aLiveBox needs
// no restoring, since an update does not change it.
void OzmTgMospt::PutBack(Former& former) {
    ClearSearchGrid();
    m_zPoints.ModifyArrays() = std::move(former.points);
    m_zPoints.ModifyWork() = std::move(former.work);
    m_zExPoints.ModifyArrays() = std::move(former.waiting);
    m_zData.ModifyAdditionalData() = std::move(former.data);
    m_zWorkData.ModifyAdditionalData() = std::move(former.workData);
    cloud::CopyBox(former.box, m_aBox);
    m_aLevel = former.level;
    m_bMayHaveEdits = true;
}

// Appends the waiting points to the built ones and then drops those not in `kept`, whose numbers
// count both groups in that order. Afterwards the arrays are complete but not yet in level order,
// so ConstructMospt has to follow.
void OzmTgMospt::MergeEdits(const std::vector<std::uint32_t>& kept) {
    cloud::CopyBox(m_aLiveBox, m_aBox);
    OzmTgPointArrays& points = m_zPoints.ModifyArrays();
    std::vector<std::uint32_t>& work = m_zPoints.ModifyWork();
    OzmTgPointArrays waiting = std::exchange(m_zExPoints.ModifyArrays(), {});
    std::vector<std::uint64_t>& orgIndices = m_zExPoints.ModifyExOrgIndex();
    // The indices already cover the built points too, so they stay with m_zExPoints and must not
    // be appended along with the waiting points.
    orgIndices.swap(waiting.m_vOrgIndex);
    if (points.GetCount() == 0) {
        points = std::move(waiting);
    } else {
        points.Append(waiting);
    }
    // New words are zero, so the appended points start without the removed mark.
    work.resize(points.GetCount());
    if (kept.size() == work.size()) return;
    points = points.Gather(kept);
    work = cloud::Gather<1>(work, kept);
    orgIndices = cloud::Gather<1>(orgIndices, kept);
}

// newToOld[i] is the number under which the values of the point now at place i are filed. The
// arrays must already be merged, with one entry in newToOld per point.
bool OzmTgMospt::ConstructMospt(const std::vector<std::int32_t>& newToOld) {
    const OzmTgResidentScope built(m_zPoints), waiting(m_zExPoints), grid(m_zGrid), data(m_zData),
        workData(m_zWorkData);
    if (!built || !waiting || !grid || !data || !workData) return false;
    OzmTgPointArrays& points = m_zPoints.ModifyArrays();
    std::vector<std::uint64_t>& orgIndices = m_zExPoints.ModifyExOrgIndex();
    if (newToOld.size() != points.GetCount()) return Refuse();
    if (!orgIndices.empty() && orgIndices.size() != points.GetCount()) return Refuse();

    // The order of the points is about to change, so a grid built on the old one must go, even if
    // no points are left.
    ClearSearchGrid();
    if (newToOld.empty()) {
        m_aLevel = {};
        return true;
    }
    const std::vector<std::uint32_t> order = cloud::OrderByLevelOfDetail(points.m_vPoint, m_aBox, m_aLevel);
    points = points.Gather(order);
    m_zPoints.ModifyWork() = cloud::Gather<1>(m_zPoints.GetWork(), order);
    orgIndices = cloud::Gather<1>(orgIndices, order);
    // Chains both renumberings. With newToOld = {0, 1, 3} and order = {2, 0, 1} the result is {3,
    // 0, 1}: the point now first has its values under number 3.
    const std::vector<std::int32_t> oldItems = cloud::Gather<1>(newToOld, order);
    // The result is kept aside so that the working values are moved even when this step fails.
    const bool bDataMoved = m_zData.ModifyAdditionalData().UpdateMospt(oldItems);
    return m_zWorkData.ModifyAdditionalData().UpdateMospt(oldItems) && bDataMoved;
}

// Checks built and waiting points against the same rules for normals and colors, and asks for one
// work word per built point. The residency test comes first in the chain, so the arrays are not
// examined if loading failed.
bool OzmTgMospt::IsValid() const {
    const OzmTgResidentScope built(m_zPoints);
    const std::size_t nPoints = m_zPoints.GetWork().size();
    const bool bValid =
        built && st_IsCube(m_aBox) && st_IsCube(m_aLiveBox) && m_zPoints.GetArrays().GetCount() == nPoints &&
        st_AreValid(m_zPoints.GetArrays(), m_bUseNormal, m_bUseColor) && cloud::AreLevelsValid(m_aLevel, nPoints) &&
        m_zData.GetAdditionalData().IsValid() && m_zWorkData.GetAdditionalData().IsValid() &&
        st_AreValid(m_zExPoints.GetArrays(), m_bUseNormal, m_bUseColor) && IsSearchGridValid();
    return bValid || Refuse();
}

// Compares exactly and in order, so the same points in another order count as different. Waiting
// points, work words, levels and the live box are left out.
bool OzmTgMospt::IsSameData(const OzmTgMospt& other) const {
    const OzmTgResidentScope built(m_zPoints), otherBuilt(other.m_zPoints), data(m_zData), otherData(other.m_zData);
    return built && otherBuilt && data && otherData && std::equal(m_aBox[0], m_aBox[0] + 3, other.m_aBox[0]) &&
           std::equal(m_aBox[1], m_aBox[1] + 3, other.m_aBox[1]) &&
           m_zPoints.GetPoint() == other.m_zPoints.GetPoint() && m_zPoints.GetNormal() == other.m_zPoints.GetNormal() &&
           m_zPoints.GetColor() == other.m_zPoints.GetColor() &&
           m_zData.GetAdditionalData().IsSameData(other.m_zData.GetAdditionalData()) &&
           m_bUseNormal == other.m_bUseNormal && m_bUseColor == other.m_bUseColor;
}

}  // namespace ozn
