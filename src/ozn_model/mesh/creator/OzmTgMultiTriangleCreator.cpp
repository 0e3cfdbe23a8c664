/*
 * Collects points and triangles with their data items and turns them into a mesh once.
 * OzmTgMeshInput holds the lists and the state, and both creators are thin shells around it. The
 * 64-bit creator decides at construction whether a 32-bit twin or an input of its own does the
 * work, and hands each call to that one. Data keys come first, then either SetSize with SetPoint
 * and SetTriangle, or AddPoint and AddTriangle, and at last Create, which empties the input if it
 * succeeds.
 */
#include "ozn/model/mesh/creator/OzmTgMultiTriangleCreator.h"

#include "ozn_model/mesh/creator/OzmTgMeshInput.h"
#include "ozn_model/mesh/facade/OzmTgMeshAccess.h"

namespace ozn {

using Creator = OzmTgMultiTriangleCreator;
using Creator32 = OzmTgMultiTriangleCreator32;

/// What both creators do, for their width of id.
template <class Id>
class OzmTgMeshInput {
public:
    using Items = Creator::Items;

    /// A negative limit is none.
    explicit OzmTgMeshInput(bool bSixteenBits, std::int64_t nMaxTriangles = -1, std::int64_t nMaxPoints = -1)
        : m_bSixteenBits(bSixteenBits), m_nMaxTriangles(nMaxTriangles), m_nMaxPoints(nMaxPoints) {}

    bool SetAdditionalData(const Creator::DataKeys& pointData, const Creator::WorkDataKeys& pointWorkData,
                           const Creator::DataKeys& triangleData, const Creator::WorkDataKeys& triangleWorkData) {
        // Keys can be declared once. A repeated call returns false without going through Refuse.
        if (m_zPoints.HasKeys() || m_zTriangles.HasKeys()) return false;
        // The keys must precede SetSize and the first entry, because replacing the stores later
        // would drop items already written.
        if (!IsEmpty()) return Refuse();
        m_zPoints.m_zData = OzmTgItemStores(pointData);
        m_zPoints.m_zWorkData = OzmTgItemStores(pointWorkData);
        m_zTriangles.m_zData = OzmTgItemStores(triangleData);
        m_zTriangles.m_zWorkData = OzmTgItemStores(triangleWorkData);
        return true;
    }

    bool SetSize(std::uint64_t nTriangles, std::uint64_t nPoints) {
        // A mesh without triangles is allowed, one without points is not.
        if (!IsEmpty() || nPoints == 0 || nPoints > kMaxCount || nTriangles > kMaxCount) return Refuse();
        // Triangles that are never set keep three negative corners and are passed over by the
        // build. Points that are never set stay at 0, 0, 0 and do become vertices.
        m_zTriangles.m_zValues.GrowTo(nTriangles, kNoPoint);
        m_zPoints.m_zValues.GrowTo(nPoints);
        m_eState = State::kSized;
        return true;
    }

    bool SetPoint(std::uint64_t id, const std::array<float, 3>& point, const Items* pData, const Items* pWorkData) {
        // The size is fixed in this state, so an id past the end is refused here before Write
        // could grow the list.
        if (m_eState != State::kSized || id >= m_zPoints.GetSize()) return Refuse();
        return m_zPoints.Write(id, point, pData, pWorkData);
    }

    bool SetTriangle(std::uint64_t id, const std::array<std::int64_t, 3>& corners, const Items* pData,
                     const Items* pWorkData) {
        // Stricter than AddTriangle: three negative corners are refused, so a triangle is left
        // unset only by not setting it. The corners are checked at full width, before Narrow.
        if (m_eState != State::kSized || id >= m_zTriangles.GetSize() || !ArePoints(corners.data())) return Refuse();
        return m_zTriangles.Write(id, Narrow(corners), pData, pWorkData);
    }

    bool AddPoint(const std::array<float, 3>& point, std::int64_t* pId, const Items* pData, const Items* pWorkData) {
        return Append(m_zPoints, point, pId, pData, pWorkData);
    }

    bool AddTriangle(const std::array<std::int64_t, 3>& corners, std::int64_t* pId, const Items* pData,
                     const Items* pWorkData) {
        // Refused here, where the caller can still tell which triangle was wrong.
        if (!IsSoundTriangle(corners.data())) {
            // Append would set this, but it is not reached.
            if (pId) *pId = -1;
            return Refuse();
        }
        return Append(m_zTriangles, Narrow(corners), pId, pData, pWorkData);
    }

    bool Create(OzmTgMultiTriangle* pMesh, std::vector<std::int64_t>* pPointMap,
                std::vector<std::int64_t>* pTriangleMap) {
        // Comes before the change of state, so a creator without points can still be filled after
        // this refusal.
        if (m_zPoints.GetSize() == 0) return Refuse();
        // From here on nothing can be appended, even if Create is refused below. SetPoint and
        // SetTriangle work on the existing entries, so these can be changed before another try.
        m_eState = State::kSized;
        // The triangles must be checked before the build, which uses their corners as indices
        // without a test of its own. A refusal here leaves the caller's maps as they were.
        if (!IsWithinLimits() || !pMesh || pMesh->IsInitialized() || !AreTrianglesSound()) return Refuse();
        if (pPointMap) pPointMap->clear();
        if (pTriangleMap) pTriangleMap->clear();
        // If the build fails, the lists are kept, but the caller's maps have already been cleared.
        if (!BuildMesh(m_zPoints, m_zTriangles, m_bSixteenBits, *pMesh, pPointMap, pTriangleMap)) return Refuse();

        m_zPoints = {};
        m_zTriangles = {};
        // A spent input takes no more calls. As its lists are empty, another Create stops at the
        // test for points, before it could set the state back to kSized.
        m_eState = State::kSpent;
        OzmTgMeshAccess::OnCreate(*pMesh);
        pMesh->ReleaseStatusNotificationCacheData();
        return true;
    }

private:
    // kGrowing accepts the Add calls, kSized the Set calls, and kSpent neither. SetSize or the
    // first Create with points leads from kGrowing to kSized.
    enum class State { kGrowing, kSized, kSpent };

    static constexpr Id kNoPoint = -1;
    // The largest count, so the largest id is one less and kMaxCount itself never names a point.
    static constexpr std::uint64_t kMaxCount = std::numeric_limits<Id>::max();

    /// An id that does not fit becomes one that names no point either.
    static std::array<Id, 3> Narrow(const std::array<std::int64_t, 3>& corners) {
        const auto narrow = [](std::int64_t id) {
            // A plain cast to 32 bits could wrap to a real point: 4,294,967,296 would become 0.
            // Clamped, it becomes 2,147,483,647, and -7 becomes -1.
            return static_cast<Id>(std::clamp<std::int64_t>(id, kNoPoint, kMaxCount));
        };
        return {narrow(corners[0]), narrow(corners[1]), narrow(corners[2])};
    }

    template <class T>
    bool Append(OzmTgInputList<T>& list, const std::array<T, 3>& values, std::int64_t* pId, const Items* pData,
                const Items* pWorkData) {
        // Set first, so that every failure below leaves -1 with the caller.
        if (pId) *pId = -1;
        const std::size_t id = list.GetSize();
        // The new id is the old size. At kMaxCount entries, one more would exceed what Id can
        // count.
        if (m_eState != State::kGrowing || id == kMaxCount) return Refuse();
        // Write has already called Refuse if it fails.
        if (!list.Write(id, values, pData, pWorkData)) return false;
        if (pId) *pId = static_cast<std::int64_t>(id);
        return true;
    }

    bool IsEmpty() const {
        // The state counts too: after SetSize or a successful Create the input is no longer empty
        // in this sense.
        return m_eState == State::kGrowing && m_zPoints.GetSize() == 0 && m_zTriangles.GetSize() == 0;
    }

    bool IsWithinLimits() const {
        const auto isWithin = [](std::size_t count, std::int64_t limit) {
            // A count equal to the limit passes. The comparison handles the mix of unsigned and
            // signed values without converting either. Limits are tested in Create, not while
            // entries are added.
            return limit < 0 || std::cmp_less_equal(count, limit);
        };
        return isWithin(m_zTriangles.GetSize(), m_nMaxTriangles) && isWithin(m_zPoints.GetSize(), m_nMaxPoints);
    }

    template <class AnyId>
    bool ArePoints(const AnyId corners[3]) const {
        // As an unsigned value a negative id is larger than any size, so one comparison covers
        // both ends of the range.
        const auto isPoint = [&](std::int64_t id) { return static_cast<std::uint64_t>(id) < m_zPoints.GetSize(); };
        return isPoint(corners[0]) && isPoint(corners[1]) && isPoint(corners[2]);
    }

    /// Three points, or no corner at all: a triangle left unset, which the build passes over.
    template <class AnyId>
    bool IsSoundTriangle(const AnyId corners[3]) const {
        // The largest corner is negative only if all are. With 3 points, -1, -1, -1 passes, while
        // -1, 0, 2 does not.
        return ArePoints(corners) || std::max({corners[0], corners[1], corners[2]}) < 0;
    }

    bool AreTrianglesSound() const {
        for (std::size_t id = 0; id < m_zTriangles.GetSize(); ++id) {
            if (!IsSoundTriangle(m_zTriangles.m_zValues[id])) return false;
        }
        return true;
    }

    bool m_bSixteenBits;
    std::int64_t m_nMaxTriangles;
    std::int64_t m_nMaxPoints;
    State m_eState = State::kGrowing;
    OzmTgInputList<float> m_zPoints;
    OzmTgInputList<Id> m_zTriangles;
};

namespace {

/// With more divisions, global indices need more than 31 bits.
constexpr std::uint32_t kMaxTwinDivisions = 16;

template <class T>
std::unique_ptr<T> st_Copy(const std::unique_ptr<T>& pSource) {
    // A deep copy. Null stays null, which the 64-bit creator relies on, since its constructor
    // fills only one of its two pointers.
    return pSource ? std::make_unique<T>(*pSource) : nullptr;
}

}  // namespace

Creator::OzmTgMultiTriangleCreator(bool bSixteenBits, std::int64_t nTriangles, std::int64_t nPoints) {
    // Ids of 32 bits are chosen only if a positive number of points is announced and the counts
    // stay within the divisions allowed: at most 209,715,199 triangles and 104,857,599 points. A
    // negative number of triangles counts as 0 in this choice.
    if (nPoints > 0 && GetMeshDivisionCount(static_cast<std::uint64_t>(std::max<std::int64_t>(nTriangles, 0)),
                                            static_cast<std::uint64_t>(nPoints)) <= kMaxTwinDivisions) {
        // The announced counts become limits for the twin, enforced in Create. The 64-bit input
        // below gets none.
        m_pTwin.reset(new Creator32(bSixteenBits, nTriangles, nPoints));
    } else {
        m_pInput = std::make_unique<OzmTgMeshInput<std::int64_t>>(bSixteenBits);
    }
}

Creator::OzmTgMultiTriangleCreator(const Creator& other)
    : m_pInput(st_Copy(other.m_pInput)), m_pTwin(st_Copy(other.m_pTwin)) {}

Creator& Creator::operator=(const Creator& other) {
    // Both copies are made before anything changes, so an exception leaves this creator as it was,
    // and assigning it to itself works. The old contents go with the local copy.
    Creator copy(other);
    m_pInput.swap(copy.m_pInput);
    m_pTwin.swap(copy.m_pTwin);
    return *this;
}

// Defined here because OzmTgMeshInput is complete only in this file, and the pointer to it needs
// the complete type to delete it.
OzmTgMultiTriangleCreator::~OzmTgMultiTriangleCreator() = default;

bool Creator::SetAdditionalData(const DataKeys& pointData, const WorkDataKeys& pointWorkData,
                                const DataKeys& triangleData, const WorkDataKeys& triangleWorkData) {
    return m_pTwin ? m_pTwin->SetAdditionalData(pointData, pointWorkData, triangleData, triangleWorkData)
                   : m_pInput->SetAdditionalData(pointData, pointWorkData, triangleData, triangleWorkData);
}

bool Creator::SetSize(std::uint64_t nTriangles, std::uint64_t nPoints) {
    return m_pTwin ? m_pTwin->SetSize(nTriangles, nPoints) : m_pInput->SetSize(nTriangles, nPoints);
}

bool Creator::SetPoint(std::uint64_t id, float x, float y, float z, const Items* pData, const Items* pWorkData) {
    return m_pTwin ? m_pTwin->SetPoint(id, x, y, z, pData, pWorkData)
                   : m_pInput->SetPoint(id, {x, y, z}, pData, pWorkData);
}

bool Creator::SetTriangle(std::uint64_t id, std::int64_t point0, std::int64_t point1, std::int64_t point2,
                          const Items* pData, const Items* pWorkData) {
    return m_pTwin ? m_pTwin->SetTriangle(id, point0, point1, point2, pData, pWorkData)
                   : m_pInput->SetTriangle(id, {point0, point1, point2}, pData, pWorkData);
}

bool Creator::AddPoint(float x, float y, float z, std::int64_t* pId, const Items* pData, const Items* pWorkData) {
    return m_pTwin ? m_pTwin->AddPoint(x, y, z, pId, pData, pWorkData)
                   : m_pInput->AddPoint({x, y, z}, pId, pData, pWorkData);
}

bool Creator::AddTriangle(std::int64_t point0, std::int64_t point1, std::int64_t point2, std::int64_t* pId,
                          const Items* pData, const Items* pWorkData) {
    return m_pTwin ? m_pTwin->AddTriangle(point0, point1, point2, pId, pData, pWorkData)
                   : m_pInput->AddTriangle({point0, point1, point2}, pId, pData, pWorkData);
}

bool Creator::Create(OzmTgMultiTriangle* pMesh, std::vector<std::int64_t>* pPointMap,
                     std::vector<std::int64_t>* pTriangleMap) {
    return m_pTwin ? m_pTwin->Create(pMesh, pPointMap, pTriangleMap) : m_pInput->Create(pMesh, pPointMap, pTriangleMap);
}

// The counts are limits rather than sizes, and a negative one means no limit.
Creator32::OzmTgMultiTriangleCreator32(bool bSixteenBits, std::int64_t nTriangles, std::int64_t nPoints)
    : m_pInput(std::make_unique<OzmTgMeshInput<std::int32_t>>(bSixteenBits, nTriangles, nPoints)) {}

Creator32::OzmTgMultiTriangleCreator32(const Creator32& other) : m_pInput(st_Copy(other.m_pInput)) {}

Creator32& Creator32::operator=(const Creator32& other) {
    // The copy is finished before the old input is released, so self-assignment is fine here too.
    m_pInput = st_Copy(other.m_pInput);
    return *this;
}

OzmTgMultiTriangleCreator32::~OzmTgMultiTriangleCreator32() = default;

bool Creator32::SetAdditionalData(const DataKeys& pointData, const WorkDataKeys& pointWorkData,
                                  const DataKeys& triangleData, const WorkDataKeys& triangleWorkData) {
    return m_pInput->SetAdditionalData(pointData, pointWorkData, triangleData, triangleWorkData);
}

bool Creator32::SetSize(std::uint64_t nTriangles, std::uint64_t nPoints) {
    return m_pInput->SetSize(nTriangles, nPoints);
}

bool Creator32::SetPoint(std::uint64_t id, float x, float y, float z, const Items* pData, const Items* pWorkData) {
    return m_pInput->SetPoint(id, {x, y, z}, pData, pWorkData);
}

bool Creator32::SetTriangle(std::uint64_t id, std::int64_t point0, std::int64_t point1, std::int64_t point2,
                            const Items* pData, const Items* pWorkData) {
    return m_pInput->SetTriangle(id, {point0, point1, point2}, pData, pWorkData);
}

bool Creator32::AddPoint(float x, float y, float z, std::int64_t* pId, const Items* pData, const Items* pWorkData) {
    return m_pInput->AddPoint({x, y, z}, pId, pData, pWorkData);
}

bool Creator32::AddTriangle(std::int64_t point0, std::int64_t point1, std::int64_t point2, std::int64_t* pId,
                            const Items* pData, const Items* pWorkData) {
    // The corners stay 64 bits wide up to the input, which checks them before narrowing. An id too
    // large for 32 bits is therefore refused and not wrapped.
    return m_pInput->AddTriangle({point0, point1, point2}, pId, pData, pWorkData);
}

bool Creator32::Create(OzmTgMultiTriangle* pMesh, std::vector<std::int64_t>* pPointMap,
                       std::vector<std::int64_t>* pTriangleMap) {
    // The maps have 64-bit entries for either width of id, so the 64-bit creator can pass its
    // caller's vectors straight to its twin.
    return m_pInput->Create(pMesh, pPointMap, pTriangleMap);
}

}  // namespace ozn
