/*
 * Stores normals and sequential numbers of primitives as work data under named keys. Normals exist
 * while their kind has a key in m_aiNormalKey. Numbers and the table from number back to index are
 * built on first request, both in the order of ForEachPrimitive, which makes them inverse to each
 * other. Changes to the mesh mark them stale, and the next request builds them anew.
 */
#include <cstring>

#include "ozn/model/mesh/facade/OzmTgMultiTriangle.h"

// Normals and sequential indices, which the mesh keeps as work data.
namespace ozn {
namespace {

constexpr std::uint32_t kNormalSize = 3 * sizeof(float);
constexpr std::int64_t kTableBlockSize = 65536;

const char* st_GetNormalKeyName(std::uint32_t kind) {
    return kind == tg::kVertex ? "VertexNormalForOldInterface" : "TriangleNormalForOldInterface";
}

}  // namespace

bool OzmTgMultiTriangle::AttachNormals(std::uint32_t kind) {
    return AttachWorkData(kind, st_GetNormalKeyName(kind), kNormalSize, &m_aiNormalKey[kind].emplace());
}

bool OzmTgMultiTriangle::DetachNormals(std::uint32_t kind) {
    // The key is given up before the data is detached, so a second call finds none and returns
    // false.
    const std::optional<std::uint32_t> key = std::exchange(m_aiNormalKey[kind], std::nullopt);
    return key && DetachWorkData(kind, *key);
}

bool OzmTgMultiTriangle::GetNormal(std::uint32_t kind, std::int64_t index, float normal[3]) const {
    // With a null target, no attached normals or no stored value, the result is false and `normal`
    // stays untouched.
    const void* pStored = normal && m_aiNormalKey[kind] ? GetWorkData(kind, index, *m_aiNormalKey[kind]) : nullptr;
    if (pStored) std::memcpy(normal, pStored, kNormalSize);
    return pStored != nullptr;
}

bool OzmTgMultiTriangle::SetNormal(std::uint32_t kind, std::int64_t index, const float normal[3]) {
    return normal && m_aiNormalKey[kind] && SetWorkData(kind, index, *m_aiNormalKey[kind], normal);
}

bool OzmTgMultiTriangle::InvalidateNormal(std::uint32_t kind, std::int64_t index) {
    const OzmTgSection* pSection = FindSection(index);
    return pSection && m_aiNormalKey[kind] &&
           pSection->InvalidateWorkData(kind, tg::LocalOf(index), *m_aiNormalKey[kind]);
}

bool OzmTgMultiTriangle::FindOrAttachSequentialKey(std::uint32_t kind) const {
    const std::string name = tg::kSequentialIndexKeyNames[kind];
    std::uint32_t* pKey = &m_azNumbering[kind].m_iKey;
    // An existing key of that name is reused, and a new one is attached if there is none.
    return GetWorkDataKey(kind, name, pKey) || AttachWorkData(kind, name, sizeof(std::int64_t), pKey);
}

bool OzmTgMultiTriangle::GetSequentialIndex(std::uint32_t kind, std::int64_t index, std::int64_t* pNumber) const {
    if (!pNumber) return false;
    // From here on InvalidateSequentialIndex has work to do; until a number or index is requested
    // it returns at once.
    m_bNumberingInUse = true;
    Numbering& numbering = m_azNumbering[kind];
    if (!numbering.m_bNumbersCurrent) {
        if (!FindOrAttachSequentialKey(kind)) return Refuse();
        // The instances of a deleted vertex still hold its number.
        ForEachSection(
            [&](const OzmTgSection& section, std::uint64_t) { section.InvalidateAllWorkData(kind, numbering.m_iKey); });
        // Incremented before each store, so the first primitive gets number 0.
        std::int64_t number = -1;
        numbering.m_bNumbersCurrent = ForEachPrimitive(
            kind, [&](std::int64_t primitive) { return SetWorkData(kind, primitive, numbering.m_iKey, &++number); });
    }
    return (numbering.m_bNumbersCurrent && GetWorkData(kind, index, numbering.m_iKey, pNumber)) || Refuse();
}

bool OzmTgMultiTriangle::GetIndexOfNumber(std::uint32_t kind, std::int64_t number, std::int64_t* pIndex) const {
    if (!pIndex) return false;
    m_bNumberingInUse = true;
    Numbering& numbering = m_azNumbering[kind];
    if (numbering.m_nTableRoom == 0) {
        numbering.m_zTable.clear();
        ForEachPrimitive(kind, [&](std::int64_t primitive) {
            numbering.m_zTable.push_back(primitive);
            return true;
        });
        // Rounds up to whole blocks with at least one spare entry: 70000 primitives give (1 + 1) *
        // 65536 = 131072. The result is at least 65536 even for an empty mesh, so a built table is
        // not mistaken for the 0 that requests building.
        numbering.m_nTableRoom = (std::ssize(numbering.m_zTable) / kTableBlockSize + 1) * kTableBlockSize;
    }
    // Numbers past the last primitive but within the room succeed with index 0; those beyond the
    // room are refused.
    if (number < 0 || number >= numbering.m_nTableRoom) return Refuse();
    *pIndex = number < std::ssize(numbering.m_zTable) ? numbering.m_zTable[static_cast<std::size_t>(number)] : 0;
    return true;
}

void OzmTgMultiTriangle::InvalidateSequentialIndex() const {
    if (!m_bNumberingInUse) return;
    for (const std::uint32_t kind : {tg::kTriangle, tg::kEdge, tg::kVertex}) {
        if (!FindOrAttachSequentialKey(kind)) CallAssertHook();
        m_azNumbering[kind].MarkStale();
    }
}

void OzmTgMultiTriangle::OnPrimitivesReplaced() {
    for (Numbering& numbering : m_azNumbering) numbering.MarkStale();
    // The work keys may have gone, or be those of another mesh.
    for (const std::uint32_t kind : {tg::kVertex, tg::kTriangle}) {
        // The key is looked up again by name. If the name is gone, the optional is emptied and
        // GetNormal reports no normal instead of reading through an old key.
        std::optional<std::uint32_t>& key = m_aiNormalKey[kind];
        if (key && !GetWorkDataKey(kind, st_GetNormalKeyName(kind), &*key)) key.reset();
    }
}

}  // namespace ozn
