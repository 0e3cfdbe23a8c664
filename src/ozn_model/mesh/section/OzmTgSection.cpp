/*
 * Holds one section of a mesh: arrays of vertex, edge and triangle records, their points and
 * attached values, and a table of indices that lie in other sections. New records take a free slot
 * near a moving cursor or are appended, once the placeholder vertex is there. A neighbour
 * elsewhere is reached through the table, while a vertex from elsewhere gets an instance here,
 * linked to its base. Counts and boxes are cached; edits mark them as outdated and UpdateIfChanged
 * brings them up to date. A split section links to two children, and its box takes in the points
 * below it.
 */
#include "ozn/model/mesh/section/OzmTgSection.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ozn/model/mesh/section/OzmTgMultiSection.h"

namespace ozn {
namespace {

constexpr std::int32_t kNearlyFullCount = 29500;
constexpr std::size_t kMaxProbes = 100;
constexpr std::size_t kInitialExternalSize = 101;

// A test limit of 0 counts as set; only a negative one falls back to the built-in count.
std::int32_t st_GetNearlyFullCount() {
    return OzmTgSection::s_iPrimitiveLimitFotTest >= 0 ? OzmTgSection::s_iPrimitiveLimitFotTest : kNearlyFullCount;
}

/// Looks at a bounded number of the slots from `first` on, starting at the cursor, and leaves the cursor on the free
/// one it finds. Cursors are archived, so the cursor also moves when the looking is known to be pointless.
template <class Record>
bool st_FindFreeSlot(const std::vector<Record>& records, std::size_t first, bool bMayHaveFree, std::uint16_t& cursor) {
    // Slots before `first` are left out, which keeps the placeholder vertex from being handed out.
    // The array must hold at least `first` records, or the subtraction would wrap around.
    const std::size_t size = records.size();
    std::size_t nProbes = std::min(size - first, kMaxProbes);
    if (cursor < first) cursor = static_cast<std::uint16_t>(first);
    if (nProbes == 0) return false;
    if (!bMayHaveFree && !records.back().IsInvalid()) {
        // Puts the cursor where a fruitless search would leave it. With 250 records, `first` 0 and
        // the cursor at 200, 100 probes give 300, which becomes 50: the loop below would look at
        // 200 to 249, then at 0 to 49.
        const std::size_t end = (cursor < size ? cursor : first) + nProbes;
        cursor = static_cast<std::uint16_t>(end > size ? end - size + first : end);
        return false;
    }
    // On success the cursor stays on the slot, which remains invalid until the caller fills in the
    // record.
    for (; nProbes > 0; --nProbes, ++cursor) {
        if (cursor >= size) cursor = static_cast<std::uint16_t>(first);
        if (records[cursor].IsInvalid()) return true;
    }
    return false;
}

/// Sections are many, so their arrays grow by a fifth only.
template <class T>
void st_MakeRoom(std::vector<T>& items, std::size_t nMore) {
    // 100 items that need one more get room for 100 + 20 + 16 = 136. The last part keeps small
    // arrays from growing in tiny steps.
    if (items.size() + nMore > items.capacity()) items.reserve(items.size() + items.size() / 5 + 16 * nMore);
}

template <class T>
void st_AppendZeroPoint(std::vector<T>& points) {
    st_MakeRoom(points, 3);
    for (int axis = 0; axis < 3; ++axis) points.push_back(0);
}

void st_CollapseToCenter(OzmTguMMBox& box) {
    for (int axis = 0; axis < 3; ++axis) box.m_afMin[axis] = box.m_afMax[axis] = box.GetCenter(axis);
}

/// The section tree takes a point for the box of a section without vertices, so a lone vertex needs a wider one.
void st_WidenPoint(OzmTguMMBox& box) {
    const double x = box.m_afMin[0];
    // The margin that scales with x comes first, because a float near 1000 has steps of about
    // 0.00006 and would swallow a margin of 0.00001; there the first margin is 0.01. At x = 0 the
    // first margin is 0 and the box is still a point, so the fixed one is used.
    for (const double margin : {std::abs(x) * 1e-5, 1e-5}) {
        box.m_afMin[0] = static_cast<float>(x - margin);
        box.m_afMax[0] = static_cast<float>(x + margin);
        if (!box.IsPoint()) break;
    }
}

// Ties go to the later axis: three equal extents give 2, and extents 5, 5, 1 give 1.
int st_GetLongestAxis(const OzmTguMMBox& box) {
    const auto extent = [&](int axis) { return std::abs(box.m_afMax[axis] - box.m_afMin[axis]); };
    if (extent(0) > extent(1) && extent(0) > extent(2)) return 0;
    return extent(1) > extent(2) ? 1 : 2;
}

}  // namespace

void (*OzmTgSection::s_pfnSectionPreChange)(std::uint64_t) = nullptr;
std::int32_t OzmTgSection::s_iPrimitiveLimitFotTest = -1;

void OzmTgSection::SetPrimitiveLimitFotTest(std::int32_t limit) { s_iPrimitiveLimitFotTest = limit; }

OzmTgSection::OzmTgSection() = default;

OzmTgSection::~OzmTgSection() {
    if (m_pMesh) m_pMesh->Forget(*this);
}

// Copies the contents but not the tie to a mesh: the target is taken from its own mesh, and its
// element id and member flags are cleared. The links to parent and children are copied as plain
// indices. A refusal comes after the records were copied, so the target then lacks some of the
// attached values.
bool OzmTgSection::Duplicate_OzmTgSection(OzmTgSection& target, std::uint32_t outOfCoreKey) const {
    if (target.m_pMesh) target.m_pMesh->Forget(target);
    target.m_iElementId.reset();
    target.m_vzVertex = m_vzVertex;
    target.m_vzEdge = m_vzEdge;
    target.m_vzTriangle = m_vzTriangle;
    target.m_viExternal = m_viExternal;
    target.m_vfPoint = m_vfPoint;
    target.m_vdPoint = m_vdPoint;
    target.m_anCount = m_anCount;
    target.m_aiCursor = m_aiCursor;
    target.m_iExternalCursor = m_iExternalCursor;
    target.m_bMayHaveFreeVertex = m_bMayHaveFreeVertex;
    target.m_bCountsChecked = m_bCountsChecked;
    target.m_bBoxDirty = m_bBoxDirty;
    target.m_zBox = m_zBox;
    target.m_zOwnPointBox = m_zOwnPointBox;
    target.m_iOwn = m_iOwn;
    target.m_iParent = m_iParent;
    target.m_aiChild = m_aiChild;
    target.InvalidateLocalSection();
    for (std::uint32_t kind = 0; kind < tg::kKindCount; ++kind) {
        target.m_azMemberFlags[kind] = {};
        if (!m_azData[kind].Duplicate_OzmTgOutOfCoreAdditionalData(target.m_azData[kind], outOfCoreKey) ||
            !m_azWorkData[kind].Duplicate_OzmTgOutOfCoreAdditionalData(target.m_azWorkData[kind], outOfCoreKey)) {
            return Refuse();
        }
    }
    return true;
}

// The caller may write through the span, so the cached box is dropped beforehand. The box would
// miss writes through a span that is kept until after GetOwnPointBox has run again.
std::span<float> OzmTgSection::ModifyDrawingPoints() {
    m_zOwnPointBox.reset();
    return m_vfPoint;
}

std::span<double> OzmTgSection::ModifyPrecisePoints() {
    m_zOwnPointBox.reset();
    return m_vdPoint;
}

// Follows the links from an instance to the base and remembers the answer in m_iBase. Only a base
// has a negative link, so no sign needs dropping on the way. The step limit ends the walk on a
// broken ring, and then the vertex's own index is returned.
std::int64_t OzmTgSection::FindBaseVertex(std::uint16_t local, std::uint64_t section) const {
    const OzmTgVertex* pMember = &m_vzVertex[local];
    // A ring has at most one member in each section.
    for (std::uint64_t nLeft = m_pMesh ? m_pMesh->GetSectionCount() : 0; nLeft > 0; --nLeft) {
        const OzmTgVertexRef next = m_pMesh->GetVertexSlot(pMember->m_iLink);
        if (!next) break;
        if (next->IsBaseInstance()) return m_vzVertex[local].m_iBase = next.GetIndex();
        pMember = next.GetRecord();
    }
    return Refuse(tg::JoinIndex(section, local));
}

// The first record settles which point arrays the section has, from the mesh's settings, or
// drawing points only when there is no mesh. Later records follow the arrays already in use, so
// each array holds either nothing or three numbers per record.
void OzmTgSection::AppendVertexRecord() {
    const bool bFirst = m_vzVertex.empty();
    const bool bDrawing = bFirst ? !m_pMesh || m_pMesh->IsUseDrawingPoint() : !m_vfPoint.empty();
    const bool bPrecise = bFirst ? m_pMesh && m_pMesh->IsUsePrecisePoint() : !m_vdPoint.empty();
    // Room in every array first, so that running out of memory leaves the points and the records in step.
    if (bDrawing) st_MakeRoom(m_vfPoint, 3);
    if (bPrecise) st_MakeRoom(m_vdPoint, 3);
    st_MakeRoom(m_vzVertex, 1);
    if (bDrawing) st_AppendZeroPoint(m_vfPoint);
    if (bPrecise) st_AppendZeroPoint(m_vdPoint);
    m_vzVertex.emplace_back();
}

// Slot 0 is not given to a real vertex, so a link of 0 can mean that there are no other instances.
// CreateNewVertex refuses until the placeholder is there.
void OzmTgSection::AppendPlaceholderVertex() {
    if (m_vzVertex.empty()) AppendVertexRecord();
}

// The vertex count is not raised here; clearing m_bCountsChecked makes the next update count
// again.
std::uint16_t OzmTgSection::AppendUnusedVertex(const float point[3]) {
    if (m_vzVertex.empty() || m_vzVertex.size() >= tg::kMaxRecords) return Refuse(tg::kNoLocal);
    AppendVertexRecord();
    m_vzVertex.back().SetNotUsedForMultiTriangleCreator();
    if (!m_vfPoint.empty()) std::copy_n(point, 3, m_vfPoint.end() - 3);
    if (!m_vdPoint.empty()) std::copy_n(point, 3, m_vdPoint.end() - 3);
    m_zOwnPointBox.reset();
    m_bCountsChecked = false;
    return static_cast<std::uint16_t>(m_vzVertex.size() - 1);
}

// Takes the choice of point arrays from the mesh, because it may run before the first vertex has
// settled it.
void OzmTgSection::Reserve(std::size_t nVertices, std::size_t nEdges, std::size_t nTriangles, std::size_t nExternal) {
    m_vzVertex.reserve(nVertices);
    if (!m_pMesh || m_pMesh->IsUseDrawingPoint()) m_vfPoint.reserve(3 * nVertices);
    if (m_pMesh && m_pMesh->IsUsePrecisePoint()) m_vdPoint.reserve(3 * nVertices);
    m_vzEdge.reserve(nEdges);
    m_vzTriangle.reserve(nTriangles);
    m_viExternal.reserve(nExternal);
}

// Unlike Reserve, this counts from the present sizes and gives the attached values room too, so
// that the stated numbers can be appended without the arrays growing.
void OzmTgSection::MakeRoom(std::size_t nVertices, std::size_t nEdges, std::size_t nTriangles, std::size_t nExternal) {
    if (nVertices > 0 && !m_vzVertex.empty()) {
        if (!m_vfPoint.empty()) st_MakeRoom(m_vfPoint, 3 * nVertices);
        if (!m_vdPoint.empty()) st_MakeRoom(m_vdPoint, 3 * nVertices);
        st_MakeRoom(m_vzVertex, nVertices);
        ReservePayloads(tg::kVertex, m_vzVertex.capacity());
    }
    if (nEdges > 0) {
        st_MakeRoom(m_vzEdge, nEdges);
        ReservePayloads(tg::kEdge, m_vzEdge.capacity());
    }
    if (nTriangles > 0) {
        st_MakeRoom(m_vzTriangle, nTriangles);
        ReservePayloads(tg::kTriangle, m_vzTriangle.capacity());
    }
    if (nExternal > 0) {
        // A new table is filled with 101 entries at once, so 5 references need room for 101 at
        // first, but for 106 in a table that already has 101.
        const std::size_t nNeeded = std::max(kInitialExternalSize, m_viExternal.size() + nExternal);
        if (m_viExternal.capacity() < nNeeded) m_viExternal.reserve(nNeeded);
    }
}

void OzmTgSection::ShrinkToFit() {
    m_vzVertex.shrink_to_fit();
    m_vfPoint.shrink_to_fit();
    m_vdPoint.shrink_to_fit();
    m_vzEdge.shrink_to_fit();
    m_vzTriangle.shrink_to_fit();
    m_viExternal.shrink_to_fit();
}

// States a box and a vertex count ahead of the records. The count goes through ChangeCount, so the
// mesh's total follows and the next update checks it against the records.
void OzmTgSection::Preset(const OzmTguMMBox& box, std::uint16_t nVertices) {
    m_zBox = box;
    ChangeCount(tg::kVertex, nVertices - m_anCount[tg::kVertex]);
}

inline void OzmTgSection::ExpandPayloads(std::uint32_t kind, std::size_t nRecords, std::size_t nCapacity) {
    const auto nItems = static_cast<std::uint32_t>(nRecords), nReserve = static_cast<std::uint32_t>(nCapacity);
    ModifyAdditionalData(kind).ExpandDataSize(nItems, nReserve);
    ModifyWorkAdditionalData(kind).ExpandDataSize(nItems, nReserve);
}

// Raises the room only. The item count stays, since the records are not there yet.
inline void OzmTgSection::ReservePayloads(std::uint32_t kind, std::size_t nCapacity) {
    const auto nItems = static_cast<std::uint32_t>(ModifyAdditionalData(kind).GetItemCount());
    ModifyAdditionalData(kind).ExpandDataSize(nItems, static_cast<std::uint32_t>(nCapacity));
    const auto nWorkItems = static_cast<std::uint32_t>(ModifyWorkAdditionalData(kind).GetItemCount());
    ModifyWorkAdditionalData(kind).ExpandDataSize(nWorkItems, static_cast<std::uint32_t>(nCapacity));
}

// The returned slot is already counted but its record is not filled in; that is left to the
// caller. A recount before then would not count it.
std::uint16_t OzmTgSection::CreateNewVertex() {
    if (m_vzVertex.empty() || m_vzVertex.size() >= tg::kMaxRecords) return Refuse(tg::kNoLocal);
    std::uint16_t& cursor = m_aiCursor[tg::kVertex];
    if (st_FindFreeSlot(m_vzVertex, 1, m_bMayHaveFreeVertex, cursor)) {
        // The slot of an instance keeps its values when the vertex is deleted.
        InvalidateItem(tg::kVertex, cursor);
        IncVertexNum();
        return cursor;
    }
    // The values attached to vertices get their room before the record is appended, so that a failure to find
    // memory leaves no record without its values behind. They keep room for as many records as the array has, so
    // they need more only when it grows.
    const std::size_t nCapacity = m_vzVertex.capacity();
    st_MakeRoom(m_vzVertex, 1);
    if (m_vzVertex.capacity() != nCapacity) ReservePayloads(tg::kVertex, m_vzVertex.capacity());
    AppendVertexRecord();
    IncVertexNum();
    ExpandPayloads(tg::kVertex, m_vzVertex.size(), m_vzVertex.capacity());
    return static_cast<std::uint16_t>(m_vzVertex.size() - 1);
}

template <class Record>
std::uint16_t OzmTgSection::CreateNewRecord(std::uint32_t kind, std::vector<Record>& records) {
    // Each end or corner may need an instance in this section.
    const std::size_t nInstances = kind == tg::kEdge ? 2 : 3;
    if (m_vzVertex.size() + nInstances > tg::kMaxRecords || records.size() >= tg::kMaxRecords) {
        return Refuse(tg::kNoLocal);
    }
    // For edges and triangles a count that differs from the array size shows that there are free
    // slots, so no separate flag is needed.
    if (st_FindFreeSlot(records, 0, m_anCount[kind] != records.size(), m_aiCursor[kind])) {
        ChangeCount(kind, 1);
        return m_aiCursor[kind];
    }
    // As for vertices: the values get their room first, and need more only when the array grows.
    const std::size_t nCapacity = records.capacity();
    st_MakeRoom(records, 1);
    if (records.capacity() != nCapacity) ReservePayloads(kind, records.capacity());
    records.emplace_back();
    ChangeCount(kind, 1);
    ExpandPayloads(kind, records.size(), records.capacity());
    return static_cast<std::uint16_t>(records.size() - 1);
}

std::uint16_t OzmTgSection::CreateNewEdge(std::uint64_t) { return CreateNewRecord(tg::kEdge, m_vzEdge); }

std::uint16_t OzmTgSection::CreateNewTriangle(std::uint64_t) { return CreateNewRecord(tg::kTriangle, m_vzTriangle); }

std::uint16_t OzmTgSection::GetOrCreateDummyVertex(OzmTgVertexRef* pBase, std::uint64_t section) {
    return GetOrCreateDummyVertex(pBase, section, nullptr);
}

void OzmTgSection::MakeRoomForInstance(const OzmTgVertexRef& base, OzmTgRichList& prepared) {
    // Room for the edges that the edit adds, as GetOrCreateDummyVertex gives its own copy.
    prepared.Reset().reserve(base->m_zEdges.GetSize() + 2);
    // The instance may take a free slot or one past the end, so there must be values for at least
    // one more record than now.
    const std::size_t nItems = std::max(m_vzVertex.capacity(), m_vzVertex.size() + 1);
    const OzmTgSection& source = *base.GetSection();
    ModifyAdditionalData(tg::kVertex)
        .MakeRoomToCopy(source.GetAdditionalData(tg::kVertex), base.GetLocalIndex(), nItems);
    ModifyWorkAdditionalData(tg::kVertex)
        .MakeRoomToCopy(source.GetWorkAdditionalData(tg::kVertex), base.GetLocalIndex(), nItems);
}

std::uint16_t OzmTgSection::GetOrCreateDummyVertex(OzmTgVertexRef* pBase, std::uint64_t section,
                                                   OzmTgRichList* pPrepared) {
    if (!m_pMesh || !pBase || !*pBase || !(*pBase)->IsBaseInstance()) return Refuse(tg::kNoLocal);
    std::uint16_t local = tg::kNoLocal;
    // The base is part of its ring. If nothing is found here the base lies in another section, so
    // appending a vertex to this one cannot move its record.
    pBase->ForEachInstance([&](const OzmTgVertexRef& member) {
        if (member.GetSectionIndex() == section) local = member.GetLocalIndex();
        return local == tg::kNoLocal;
    });
    if (local != tg::kNoLocal) return local;

    // The instance's copy of the list is made before the slot, so that running out of memory leaves no slot behind;
    // it has room for the edges that the edit adds.
    OzmTgRichList edges;
    if (const OzmTgRichList& baseEdges = (*pBase)->m_zEdges; baseEdges.Exists()) {
        const bool bPrepared = pPrepared && pPrepared->Exists();
        if (bPrepared) edges = std::move(*pPrepared);
        const std::span<const std::int64_t> entries = baseEdges.GetEntries();
        std::vector<std::int64_t>& copy = edges.Reset();
        // A prepared list has room for the base's edges and those that the edit adds to it.
        if (!bPrepared) copy.reserve(entries.size() + 2);
        copy.assign(entries.begin(), entries.end());
    }
    local = CreateNewVertex();
    if (local == tg::kNoLocal) return Refuse(tg::kNoLocal);
    // Takes back the count made by CreateNewVertex, because an instance is not a vertex of its
    // own: CountPrimitives counts live bases only, so a vertex shared by three sections counts
    // once.
    DecVertexNum();
    OzmTgVertexRef instance(m_pMesh, this, section, local, &m_vzVertex[local]);
    instance.SetBaseVertex(pBase->GetIndex());
    const OzmTgSection& source = *pBase->GetSection();
    const std::uint16_t sourceLocal = pBase->GetLocalIndex();
    OzmTgAdditionalData& workData = ModifyWorkAdditionalData(tg::kVertex);
    if (!pBase->CopyDataAndInsertToDummyList(instance, std::move(edges)) ||
        !source.GetAdditionalData(tg::kVertex).CopyTo(ModifyAdditionalData(tg::kVertex), sourceLocal, local) ||
        !source.GetWorkAdditionalData(tg::kVertex).CopyTo(workData, sourceLocal, local)) {
        return Refuse(tg::kNoLocal);
    }
    // In sets and maps each instance is a member in its own right.
    for (std::uint32_t key = 0; key < workData.GetKeyCount(); ++key) {
        if (m_pMesh->IsMembershipKey(tg::kVertex, key)) workData.InvalidateData(local, key);
    }
    return local;
}

// Each call takes an entry of its own, even for an index that is already in the table, so
// releasing one reference leaves the others intact. Entry 0 is kept out of use: negated it would
// look like local index 0, and it also reports failure. The search steps on before it looks, so a
// new table with the cursor at 0 gives entries 1, 3, 5; the ones between are found after the wrap.
std::int16_t OzmTgSection::AddExternalPrimitiveIndex(std::uint64_t index) {
    if (m_viExternal.empty()) m_viExternal.assign(kInitialExternalSize, -1);
    const std::size_t size = m_viExternal.size();
    std::size_t entry = m_iExternalCursor;
    for (std::size_t probe = 0; probe < kMaxProbes && size > 1; ++probe) {
        if (++entry >= size) entry = 1;
        if (m_viExternal[entry] < 0) {
            m_viExternal[entry] = static_cast<std::int64_t>(index);
            m_iExternalCursor = static_cast<std::uint16_t>(entry + 1);
            return static_cast<std::int16_t>(entry);
        }
    }
    m_iExternalCursor = static_cast<std::uint16_t>(entry);
    // The last entry that can be appended is kMaxExternal itself, the largest that
    // ReleaseReference still takes for a table entry once it is negated.
    if (size > static_cast<std::size_t>(tg::kMaxExternal)) return Refuse(std::int16_t{0});
    st_MakeRoom(m_viExternal, 1);
    m_viExternal.push_back(static_cast<std::int64_t>(index));
    return static_cast<std::int16_t>(size);
}

void OzmTgSection::ReleaseExternalPrimitiveIndex(std::int16_t entry) {
    if (entry < 1 || entry >= std::ssize(m_viExternal)) return CallAssertHook();
    m_viExternal[static_cast<std::size_t>(entry)] = -1;
}

// Packs an index into 16 bits. A negative index is a code and is kept as it is, an index in this
// section becomes its local part, and one from elsewhere becomes the negated number of a table
// entry, so entry 7 is stored as -7. `section` must be this section's own index. When the table is
// full the reference keeps its old value.
bool OzmTgSection::StoreReference(std::int64_t index, std::uint64_t section, std::int16_t& reference) {
    if (index < 0) {
        reference = static_cast<std::int16_t>(index);
    } else if (static_cast<std::uint64_t>(index >> tg::kLocalBits) == section) {
        reference = static_cast<std::int16_t>(tg::LocalOf(index));
    } else {
        const std::int16_t entry = AddExternalPrimitiveIndex(static_cast<std::uint64_t>(index));
        if (entry == 0) return Refuse();
        reference = static_cast<std::int16_t>(-entry);
    }
    return true;
}

// Local references and codes own no table entry and are passed over, so callers can hand in a
// field of either kind.
void OzmTgSection::ReleaseReference(std::int16_t reference) {
    if (reference < 0 && reference >= -tg::kMaxExternal) {
        ReleaseExternalPrimitiveIndex(static_cast<std::int16_t>(-reference));
    }
}

void OzmTgSection::ChangeCount(std::uint32_t kind, int change) {
    m_anCount[kind] = static_cast<std::uint16_t>(m_anCount[kind] + change);
    m_bCountsChecked = false;
    // A negative total in the mesh is left alone; otherwise it moves by the same amount as the
    // section's count.
    if (m_pMesh && m_pMesh->m_anValidCount[kind] >= 0) m_pMesh->m_anValidCount[kind] += change;
}

std::array<std::uint16_t, tg::kKindCount> OzmTgSection::CountPrimitives() const {
    const auto isLive = [](const auto& record) { return !record.IsInvalid(); };
    return {static_cast<std::uint16_t>(std::ranges::count_if(m_vzVertex, &OzmTgVertex::IsLiveBase)),
            static_cast<std::uint16_t>(std::ranges::count_if(m_vzEdge, isLive)),
            static_cast<std::uint16_t>(std::ranges::count_if(m_vzTriangle, isLive))};
}

// Corrects by the difference: with 42 stored and 40 found, -2 also goes to the mesh's total. The
// checked flag is set last because ChangeCount clears it.
void OzmTgSection::RecountElementNum(std::uint64_t) {
    const auto counts = CountPrimitives();
    for (std::uint32_t kind = 0; kind < tg::kKindCount; ++kind) ChangeCount(kind, counts[kind] - m_anCount[kind]);
    // The placeholder is always free.
    m_bMayHaveFreeVertex = std::ranges::count_if(m_vzVertex, &OzmTgVertex::IsInvalid) > 1;
    m_bCountsChecked = true;
}

bool OzmTgSection::IsNearlyFull() const {
    const std::int32_t limit = st_GetNearlyFullCount();
    return GetPrimitiveNum(tg::kVertex) > limit || GetPrimitiveNum(tg::kEdge) > limit ||
           GetPrimitiveNum(tg::kTriangle) > limit || IsExternalIndexNearlyFull();
}

// Goes by the table's length with its free entries, so releasing entries does not make it false
// again.
bool OzmTgSection::IsExternalIndexNearlyFull() const { return std::ssize(m_viExternal) > st_GetNearlyFullCount(); }

// Free slots are not relied on. After three new corners CreateNewTriangle still asks for three
// more vertex slots, hence six.
bool OzmTgSection::HasRoomForTriangle() const {
    return m_vzTriangle.size() + 1 <= tg::kMaxRecords && m_vzEdge.size() + 3 <= tg::kMaxRecords &&
           m_vzVertex.size() + 6 <= tg::kMaxRecords;
}

// Takes in instances as well as bases, and skips the placeholder and deleted vertices. The result
// is kept until points are handed out for writing or added.
const OzmTguMMBox& OzmTgSection::GetOwnPointBox() const {
    if (!m_zOwnPointBox) {
        OzmTguMMBox box;
        for (std::uint16_t local = 0; local < m_vzVertex.size(); ++local) {
            if (m_vzVertex[local].IsInvalid()) continue;
            float point[3];
            GetPoint(local, point);
            box.Add(point);
        }
        m_zOwnPointBox = box;
    }
    return *m_zOwnPointBox;
}

/// `box` comes in as the former box.
bool OzmTgSection::ComputeMMBox(OzmTguMMBox& box) const {
    if (m_vzVertex.empty()) {
        if (!box.IsEmpty()) st_CollapseToCenter(box);
        return true;
    }
    OzmTguMMBox points = GetOwnPointBox();
    // Only an original section that was split takes in the points below it; an extended one covers
    // just its own.
    if (m_pMesh && IsOriginalSection() && !IsLeafExtendedSection() && !AddPointBoxesBelow(points)) return Refuse();
    // With no points left, the section keeps its place as the centre of its former box.
    if (points.IsEmpty()) {
        st_CollapseToCenter(box);
    } else {
        box = points;
        if (box.IsPoint()) st_WidenPoint(box);
    }
    return true;
}

bool OzmTgSection::RecalcMMBox(std::uint64_t) const {
    if (!ComputeMMBox(m_zBox)) return false;
    if (!m_vzVertex.empty()) m_bBoxDirty = false;
    return true;
}

// Drops the cached point box and distrusts the counts, so that both are worked out from the
// records; UpdateIfChanged alone would use what is cached.
bool OzmTgSection::InitialUpdate(std::uint64_t section) {
    m_zOwnPointBox.reset();
    m_bCountsChecked = false;
    return UpdateIfChanged(section);
}

bool OzmTgSection::UpdateIfChanged(std::uint64_t section) {
    // Set first, so that the box stays marked if working it out is refused.
    m_bBoxDirty = true;
    if (!RecalcMMBox(section)) return Refuse();
    if (!m_bCountsChecked) RecountElementNum(section);
    return true;
}

/// Walks down by the child links and back up by the parent links, so that it needs no memory however deep the chain
/// is: the box of an edit's sections is brought up to date when the edit ends, where running out of memory would
/// report an edit that was made as failed. Each section is entered once from above and left once upwards.
bool OzmTgSection::AddPointBoxesBelow(OzmTguMMBox& points) const {
    const auto find = [&](std::int64_t index) {
        return index >= 0 ? m_pMesh->GetSection(std::uint64_t(index)) : nullptr;
    };
    const OzmTgSection* pAt = this;
    bool bDown = true;
    // With children A and B the steps are this section, A, B and this section again: four for
    // three sections. The limit is above what a proper tree needs and ends the walk if the links
    // form a loop.
    for (std::uint64_t nSteps = 2 * m_pMesh->GetSectionCount() + 2; nSteps > 0; --nSteps) {
        if (bDown) {
            points.Add(pAt->GetOwnPointBox());
            if (!pAt->IsLeafExtendedSection()) {
                const OzmTgSection* pChild = find(pAt->m_aiChild[0]);
                if (!pChild || pChild->m_iParent != pAt->m_iOwn) return Refuse();
                pAt = pChild;
                continue;
            }
        }
        if (pAt == this) return true;
        const OzmTgSection* pParent = find(pAt->m_iParent);
        if (!pParent) return Refuse();
        // Coming up from the first child leads down into the second; coming up from the second
        // means that the parent is finished.
        bDown = pParent->m_aiChild[0] == pAt->m_iOwn;
        if (bDown) {
            const OzmTgSection* pSecond = find(pParent->m_aiChild[1]);
            if (!pSecond || pSecond->m_iParent != pParent->m_iOwn) return Refuse();
            pAt = pSecond;
        } else {
            pAt = pParent;
        }
    }
    return Refuse();
}

// Appends this section, then the whole branch of the first child, then that of the second. Second
// children wait in `pending`. A refusal leaves the sections found so far in the list.
bool OzmTgSection::GetAllChildSection(std::vector<std::uint64_t>& sections) const {
    if (!m_pMesh) return Refuse();
    // Chains of extended sections can be too deep for recursion.
    std::vector<std::int64_t> pending;
    for (std::int64_t index = m_iOwn;;) {
        const OzmTgSection* pSection = m_pMesh->GetSection(static_cast<std::uint64_t>(index));
        if (!pSection) return Refuse();
        sections.push_back(static_cast<std::uint64_t>(index));
        if (!pSection->IsLeafExtendedSection()) {
            pending.push_back(pSection->m_aiChild[1]);
            index = pSection->m_aiChild[0];
        } else if (!pending.empty()) {
            index = pending.back();
            pending.pop_back();
        } else {
            return true;
        }
    }
}

// Makes the section original and undivided, as InitializeExtendedSection requires of both
// children.
void OzmTgSection::InitializeExtendedSectionInfo(std::uint64_t ownIndex) {
    m_iOwn = static_cast<std::int64_t>(ownIndex);
    m_iParent = -1;
    m_aiChild = {-1, -1};
}

bool OzmTgSection::InitializeExtendedSection(OzmTgSection* pParent, OzmTgSection* const apChildren[2]) {
    if (!pParent || !pParent->m_pMesh || pParent->m_iOwn < 0 || !pParent->IsLeafExtendedSection() || !apChildren) {
        return Refuse();
    }
    const auto isFresh = [&](const OzmTgSection* pChild) {
        return pChild && pChild->m_pMesh == pParent->m_pMesh && pChild->m_iOwn >= 0 && pChild->IsOriginalSection();
    };
    // All checks come before the first write, so a refusal up to here leaves the three sections as
    // they were.
    if (!std::all_of(apChildren, apChildren + 2, isFresh)) return Refuse();

    const int axis = st_GetLongestAxis(pParent->m_zBox);
    std::uint64_t children[2];
    for (std::size_t i = 0; i < 2; ++i) {
        OzmTgSection& child = *apChildren[i];
        pParent->m_aiChild[i] = child.m_iOwn;
        children[i] = static_cast<std::uint64_t>(child.m_iOwn);
        child.m_iParent = pParent->m_iOwn;
        // The parent's box is halved along its longest side: 0 to 10 becomes 0 to 5 for the first
        // child and 5 to 10 for the second. These boxes do not come from points, hence the dirty
        // mark.
        child.m_zBox = pParent->m_zBox;
        (i == 0 ? child.m_zBox.m_afMax : child.m_zBox.m_afMin)[axis] = pParent->m_zBox.GetCenter(axis);
        child.m_bBoxDirty = true;
        child.AppendPlaceholderVertex();
    }
    const auto parent = static_cast<std::uint64_t>(pParent->m_iOwn);
    return pParent->m_pMesh->InitializeExtendedSectionAdditionalData(parent, children) || Refuse();
}

// Work values and member flags start empty after a load, while the other attached values stay.
void OzmTgSection::OnPostLoadMultiSection() const {
    for (std::uint32_t kind = 0; kind < tg::kKindCount; ++kind) {
        ModifyWorkAdditionalData(kind) = {};
        m_azMemberFlags[kind] = {};
    }
}

// Clears both sets of attached values, so that a reused slot does not show those of its former
// record.
void OzmTgSection::InvalidateItem(std::uint32_t kind, std::uint16_t local) {
    ModifyAdditionalData(kind).InvalidateData(local);
    ModifyWorkAdditionalData(kind).InvalidateData(local);
}

}  // namespace ozn
