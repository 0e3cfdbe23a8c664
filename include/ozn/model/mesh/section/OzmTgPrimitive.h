#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "ozn/Export.h"
#include "ozn/model/mesh/section/OzmTgIndex.h"

namespace ozn {

/// The neighbours of a vertex or edge in rich format, as global indices; or no list at all, which is the usual state
/// and costs one pointer. Lists are recycled through a process-wide pool, since every edit takes and returns some.
class OZN_API OzmTgRichList {
public:
    OzmTgRichList() = default;
    OzmTgRichList(const OzmTgRichList& other);
    OzmTgRichList(OzmTgRichList&& other) noexcept : m_pEntries(std::exchange(other.m_pEntries, nullptr)) {}
    OzmTgRichList& operator=(OzmTgRichList other) noexcept {
        std::swap(m_pEntries, other.m_pEntries);
        return *this;
    }
    ~OzmTgRichList() { Release(); }

    bool Exists() const { return m_pEntries != nullptr; }
    std::span<const std::int64_t> GetEntries() const {
        return m_pEntries ? std::span<const std::int64_t>(*m_pEntries) : std::span<const std::int64_t>();
    }
    std::size_t GetSize() const { return m_pEntries ? m_pEntries->size() : 0; }

    /// Makes the list exist and be empty, and hands it out for filling.
    std::vector<std::int64_t>& Reset();
    void Release() {
        if (m_pEntries) ReturnToPool();
    }
    /// Appends the index unless it is listed. The list must exist.
    void Add(std::int64_t index);
    /// The same for an index that is known not to be listed.
    void Append(std::int64_t index) { m_pEntries->push_back(index); }
    /// Moves the last entry into the index's place, if it is listed. The list must exist.
    void Remove(std::int64_t index);
    /// Room for `nMore` further entries, if the list exists.
    void Reserve(std::size_t nMore) {
        if (m_pEntries && m_pEntries->capacity() < m_pEntries->size() + nMore) {
            m_pEntries->reserve(m_pEntries->size() + nMore);
        }
    }

private:
    void ReturnToPool() noexcept;

    std::vector<std::int64_t>* m_pEntries = nullptr;
};

/// A vertex record. A vertex that triangles of several sections use has one base record, and an instance in each of
/// the other sections; together they form a ring, and hold the same point, state, list and data.
struct OzmTgVertex {
    bool IsInvalid() const { return m_iEdge == tg::kInvalid; }
    bool IsNotUsed() const { return m_iEdge == tg::kNone; }
    bool IsRichFormat() const { return m_iEdge <= tg::kRich; }
    bool IsNonManifold() const { return m_iEdge == tg::kNonManifold || m_iEdge == tg::kEditingNonManifold; }
    bool IsSingleInstance() const { return m_iLink == 0; }
    bool IsBaseInstance() const { return m_iLink <= 0; }
    /// True for the one record by which a vertex is counted and visited.
    bool IsLiveBase() const { return !IsInvalid() && IsBaseInstance(); }
    void SetNotUsedForMultiTriangleCreator() { m_iEdge = tg::kNone; }

    /// A shortcut to the ring's base; 0 when not known. Not archived.
    mutable std::int64_t m_iBase = 0;
    /// The next member of the ring, negated in the base; 0 without instances. A deleted record keeps it.
    std::int64_t m_iLink = 0;
    /// One edge at the vertex, or a code.
    std::int64_t m_iEdge = tg::kInvalid;
    OzmTgRichList m_zEdges;
};

/// An edge record. Its ends are local vertices of its own section, the one with the smaller base index first.
struct OzmTgEdge {
    /// Local vertex 0 is a placeholder, so an end of 0 marks a free slot.
    bool IsInvalid() const { return m_aiEnd[0] == 0; }
    bool IsRichFormat() const { return m_aiTriangle[0] <= tg::kRich; }
    /// True on a border: the edge has exactly one triangle.
    bool IsFree() const {
        if (IsRichFormat()) return m_zTriangles.GetSize() == 1;
        return m_aiTriangle[0] >= -tg::kMaxExternal && m_aiTriangle[1] == tg::kNone;
    }
    bool IsNonManifold() const { return IsRichFormat() && m_zTriangles.GetSize() > 2; }

    OzmTgRichList m_zTriangles;
    /// Each a local index, a negated entry of the external index table, or a code.
    std::int16_t m_aiTriangle[2] = {tg::kInvalid, tg::kInvalid};
    std::uint16_t m_aiEnd[2] = {};
};

/// A triangle record. Edge k joins corner k and the next corner; corners are local vertices of its own section.
struct OzmTgTriangle {
    bool IsInvalid() const { return m_aiCorner[0] == 0; }

    /// Each a local index or a negated entry of the external index table.
    std::int16_t m_aiEdge[3] = {tg::kInvalid, tg::kInvalid, tg::kInvalid};
    std::uint16_t m_aiCorner[3] = {};
};

}  // namespace ozn
