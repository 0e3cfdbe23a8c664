/*
 * Sorts a section's vertices or triangles into a grid of 4 by 4 by 4 cells over its box, and finds
 * the cells near a point or a box. PrepareLocalSection must run for a kind before its cells can be
 * searched or listed, and the index then stays until DropLocalSections. A search gathers cell
 * numbers with GetNeighboringLocalSection, and the primitives of each cell are then read as a span
 * or stepped through with an iterator.
 */
#include <algorithm>

#include "ozn/model/mesh/data/OzmTgAssert.h"
#include "ozn/model/mesh/section/OzmTgSection.h"

namespace ozn {
namespace {

using Cuts = std::vector<std::pair<float, float>>;

// A cell number consists of three base-4 digits, axis 0 first: digits 1, 2, 3 give 1 * 16 + 2 * 4
// + 3 = 27.
constexpr int kDigits = 4;
constexpr int kCutsPerAxis = kDigits - 1;

std::size_t st_CutIndex(int axis, int cut) { return static_cast<std::size_t>(kCutsPerAxis * axis + cut); }

// An axis from 0 to 8 is cut at 2, 4 and 6. A pair holds the end of the cell below and the
// beginning of the cell above, equal until st_PlaceTriangle moves them apart.
Cuts st_MakeCuts(const OzmTguMMBox& box) {
    Cuts cuts;
    for (int axis = 0; axis < 3; ++axis) {
        const float lower = box.m_afMin[axis];
        const float upper = box.m_afMax[axis];
        float previous = lower;
        for (float cut : {(lower * 3 + upper) * 0.25f, (upper + lower) * 2 * 0.25f, (upper * 3 + lower) * 0.25f}) {
            // In a very thin box, rounding can put the cuts out of order or outside.
            if (lower <= upper) previous = cut = std::min(std::max(previous, cut), upper);
            cuts.emplace_back(cut, cut);
        }
    }
    return cuts;
}

/// A coordinate on a cut belongs to the cell below.
int st_GetDigit(const Cuts& cuts, int axis, float coordinate) {
    int digit = 0;
    // With cuts at 2, 4 and 6, a coordinate of 4 gives digit 1 and 7 gives 3. Values outside the
    // box fall into the first or last cell.
    for (int cut = 0; cut < kCutsPerAxis; ++cut) digit += cuts[st_CutIndex(axis, cut)].first < coordinate;
    return digit;
}

int st_PlacePoint(const Cuts& cuts, const float point[3]) {
    int cell = 0;
    for (int axis = 0; axis < 3; ++axis) cell = cell * kDigits + st_GetDigit(cuts, axis, point[axis]);
    return cell;
}

/// Finds the cell of the triangle's centroid, and widens that cell to enclose the triangle.
int st_PlaceTriangle(const Cuts& cuts, const float points[9], Cuts& widened) {
    int cell = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const float a = points[axis], b = points[axis + 3], c = points[axis + 6];
        const int digit = st_GetDigit(cuts, axis, (a + b + c) * 0.33333334f);
        // With cuts at 2, 4 and 6, coordinates 1, 5, 3 have their centroid at 3, so the digit is
        // 1. That cell now begins at 1 and ends at 5, overlapping its neighbours, whose own limits
        // stay put. The outermost sides have no cut to move.
        if (digit > 0) {
            float& begin = widened[st_CutIndex(axis, digit - 1)].second;
            begin = std::min({begin, a, b, c});
        }
        if (digit < kCutsPerAxis) {
            float& end = widened[st_CutIndex(axis, digit)].first;
            end = std::max({end, a, b, c});
        }
        cell = cell * kDigits + digit;
    }
    return cell;
}

/// Appends the cells that pass `isNear(box, axis)` after each axis has been narrowed, so that slabs drop out whole.
template <int Axis, class IsNear>
void st_CollectCells(const OzmTgSection& section, std::uint32_t kind, const OzmTguMMBox& slab, int code,
                     const IsNear& isNear, std::vector<std::uint16_t>& cells) {
    // Digits rise on each axis, so the cells come out in ascending order. A slab dropped on axis 0
    // saves testing the 16 cells in it.
    for (int digit = 0; digit < kDigits; ++digit) {
        OzmTguMMBox box = slab;
        section.NarrowToLocalSection(kind, Axis, digit, box);
        if (box.m_afMin[Axis] > box.m_afMax[Axis] || !isNear(box, Axis)) continue;
        if constexpr (Axis < 2) {
            st_CollectCells<Axis + 1>(section, kind, box, code * kDigits + digit, isNear, cells);
        } else {
            cells.push_back(static_cast<std::uint16_t>(code * kDigits + digit));
        }
    }
}

}  // namespace

// The index is built in a local object and moved into place last, so a refusal never leaves a
// half-built one in the section.
bool OzmTgSection::PrepareLocalSection(std::uint32_t kind, std::uint64_t section) const {
    if (IsLocalSectionPrepared(kind)) return true;
    if (kind != tg::kVertex && kind != tg::kTriangle) return Refuse();
    if (m_bBoxDirty && !RecalcMMBox(section)) return Refuse();

    // These cuts stay fixed while index.m_vCut is widened. Placing by the widened ones would make
    // a triangle's cell depend on the triangles placed before it.
    const Cuts cuts = st_MakeCuts(m_zBox);
    LocalSection index{true, cuts, {}, std::vector<std::uint16_t>(LocalSection::kCells)};
    std::vector<std::pair<std::uint16_t, std::uint8_t>> placed;
    placed.reserve(m_anCount[kind]);
    for (std::uint16_t local = 0; local < GetRecordCount(kind); ++local) {
        if (!IsPrimitive(kind, local)) continue;
        float points[9];
        kind == tg::kVertex ? GetPoint(local, points) : GetTrianglePoint(local, points);
        const int cell =
            kind == tg::kVertex ? st_PlacePoint(cuts, points) : st_PlaceTriangle(cuts, points, index.m_vCut);
        placed.emplace_back(local, static_cast<std::uint8_t>(cell));
        ++index.m_viCellEnd[placed.back().second];
    }
    if (placed.size() != m_anCount[kind]) return Refuse();

    // A counting sort: each cell's entry starts at the cell's beginning, and filling the cell moves it to the end.
    std::uint16_t nBefore = 0;
    // Counts of 2, 0 and 3 become beginnings 0, 2 and 2: std::exchange stores the running sum and
    // hands back the count to add.
    for (std::uint16_t& entry : index.m_viCellEnd) nBefore += std::exchange(entry, nBefore);
    index.m_viLocal.resize(placed.size());
    // The beginnings 0, 2, 2 end up as 2, 2, 5. Within a cell the locals keep their rising slot
    // order.
    for (const auto& [local, cell] : placed) index.m_viLocal[index.m_viCellEnd[cell]++] = local;

    m_azLocalSection[kind] = std::move(index);
    m_bAnyLocalSection = true;
    return true;
}

void OzmTgSection::DropLocalSections() const {
    for (LocalSection& index : m_azLocalSection) index = {};
    m_bAnyLocalSection = false;
}

std::span<const std::uint16_t> OzmTgSection::GetLocalSectionPrimitives(std::uint32_t kind, std::uint16_t cell) const {
    if (!IsLocalSectionPrepared(kind) || cell >= LocalSection::kCells) return Refuse(std::span<const std::uint16_t>());
    const LocalSection& index = m_azLocalSection[kind];
    // Ends of 2, 2, 5 make cell 1 empty and give cell 2 the entries 2 to 4. The span points into
    // the index, so it must not outlive it.
    const std::size_t begin = cell > 0 ? index.m_viCellEnd[cell - 1u] : 0;
    return {index.m_viLocal.data() + begin, index.m_viCellEnd[cell] - begin};
}

std::int16_t OzmTgSection::GetLocalSectionPrimitiveNum(std::uint32_t kind, std::uint16_t cell) const {
    if (!IsLocalSectionPrepared(kind) || cell >= LocalSection::kCells) return Refuse(std::int16_t{-1});
    return static_cast<std::int16_t>(GetLocalSectionPrimitives(kind, cell).size());
}

OzmTgLocalSectionIndexIt OzmTgSection::GetBeginLocalSectIndex(std::uint32_t kind, std::uint16_t cell) const {
    OzmTgLocalSectionIndexIt it;
    it.m_iKind = kind;
    it.m_iCell = cell;
    if (const auto locals = GetLocalSectionPrimitives(kind, cell); !locals.empty()) {
        it.m_iLocal = static_cast<std::int16_t>(locals.front());
    }
    return it;
}

bool OzmTgSection::GetNextSectID(OzmTgLocalSectionIndexIt& it) const {
    if (!IsLocalSectionPrepared(it.m_iKind)) return Refuse();
    if (it.m_iLocal < 0) return true;
    const auto locals = GetLocalSectionPrimitives(it.m_iKind, it.m_iCell);
    // The end shows as -1 in m_iLocal, not in the return value, which stays true. Further calls
    // then change nothing.
    it.m_iLocal = ++it.m_iCursor < locals.size() ? static_cast<std::int16_t>(locals[it.m_iCursor]) : std::int16_t{-1};
    return true;
}

// An outer cell keeps the caller's limit on its open side, so the box must come in with the
// section's extent on this axis.
void OzmTgSection::NarrowToLocalSection(std::uint32_t kind, int axis, int digit, OzmTguMMBox& box) const {
    const Cuts& cuts = m_azLocalSection[kind].m_vCut;
    if (digit > 0) box.m_afMin[axis] = cuts[st_CutIndex(axis, digit - 1)].second;
    if (digit < kCutsPerAxis) box.m_afMax[axis] = cuts[st_CutIndex(axis, digit)].first;
}

bool OzmTgSection::GetNeighboringLocalSection(std::uint32_t kind, const float* pPoint, float distance,
                                              std::vector<std::uint16_t>& cells) const {
    cells.clear();
    // A negative distance is refused because squaring would hide its sign. The cells are already
    // cleared, so a refusal leaves no old results.
    if (m_bBoxDirty || !IsLocalSectionPrepared(kind) || !pPoint || distance < 0) return Refuse();
    if (m_zBox.IsEmpty()) return true;
    const auto isNear = [&](const OzmTguMMBox& box, int axis) {
        // An interval test is enough to drop a slab, and the exact distance is taken only on the
        // last axis. A cell 3 away on one axis and 4 on another passes the intervals for a
        // distance of 4.5, but is 5 away.
        if (box.m_afMin[axis] > pPoint[axis] + distance || pPoint[axis] > box.m_afMax[axis] + distance) return false;
        return axis < 2 || box.GetSquareDistance(pPoint) <= distance * distance;
    };
    st_CollectCells<0>(*this, kind, m_zBox, 0, isNear, cells);
    return true;
}

bool OzmTgSection::GetNeighboringLocalSection(std::uint32_t kind, const OzmTguMMBox* pBox, float distance,
                                              std::vector<std::uint16_t>& cells) const {
    cells.clear();
    if (m_bBoxDirty || !IsLocalSectionPrepared(kind) || !pBox || distance < 0) return Refuse();
    if (pBox->IsEmpty() || m_zBox.IsEmpty()) return true;
    // Axes not yet narrowed still span the whole section, so a slab is no farther away than the
    // cells in it and can be dropped without losing a near one.
    const auto isNear = [&](const OzmTguMMBox& box, int) {
        return box.GetSquareDistance(*pBox) <= distance * distance;
    };
    st_CollectCells<0>(*this, kind, m_zBox, 0, isNear, cells);
    return true;
}

}  // namespace ozn
