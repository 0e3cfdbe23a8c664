#pragma once

#include <cstdint>

#include "ozn/Export.h"
#include "ozn/model/mesh/data/OzmTgAssert.h"
#include "ozn/model/mesh/section/OzmTgSection.h"

namespace ozn {

class OzmTgMultiTriangleBaseWithPrimitiveAccess;

/// A record together with its section and mesh; empty when it has no record.
///
/// A reference is good until a record of its kind is created in its section. Its operations leave the section's
/// counts to the caller.
template <class Record>
class OzmTgPrimitiveRef {
public:
    OzmTgPrimitiveRef() = default;
    OzmTgPrimitiveRef(OzmTgMultiSection* pMesh, OzmTgSection* pSection, std::uint64_t section, std::uint16_t local,
                      Record* pRecord)
        : m_pMesh(pMesh), m_pSection(pSection), m_iSection(section), m_iLocal(local), m_pRecord(pRecord) {}

    explicit operator bool() const { return m_pRecord != nullptr; }
    Record* operator->() const { return m_pRecord; }
    Record* GetRecord() const { return m_pRecord; }
    OzmTgSection* GetSection() const { return m_pSection; }
    std::uint64_t GetSectionIndex() const { return m_iSection; }
    std::uint16_t GetLocalIndex() const { return m_iLocal; }
    std::int64_t GetIndex() const { return tg::JoinIndex(m_iSection, m_iLocal); }

protected:
    OzmTgMultiSection* m_pMesh = nullptr;
    OzmTgSection* m_pSection = nullptr;
    std::uint64_t m_iSection = 0;
    std::uint16_t m_iLocal = 0;
    Record* m_pRecord = nullptr;
};

/// The writing operations act on every member of the vertex's ring, and announce each member's section first; a
/// vertex without instances is written without announcement. Their Impl forms write this one record.
class OZN_API OzmTgVertexRef : public OzmTgPrimitiveRef<OzmTgVertex> {
public:
    using OzmTgPrimitiveRef::OzmTgPrimitiveRef;

    /// One edge at the vertex, or a code.
    std::int64_t GetEdge() const { return m_pRecord->m_iEdge; }
    std::uint64_t GetRichEdgeSize() const { return m_pRecord->m_zEdges.GetSize(); }
    std::int64_t GetRichEdgeIndex(std::uint64_t i) const { return m_pRecord->m_zEdges.GetEntries()[i]; }
    void GetPoint(float point[3]) const { m_pSection->GetPoint(m_iLocal, point); }
    void GetPoint(double point[3]) const { m_pSection->GetPoint(m_iLocal, point); }

    OzmTgVertexRef GetBaseVertexRef() const;
    /// Moves on to the next member of the ring.
    void BeNext();
    /// Calls `visit(member)` from the base onwards, until it answers false.
    template <class Visit>
    bool ForEachInstance(Visit visit) const {
        OzmTgVertexRef member = m_pRecord->IsBaseInstance() ? *this : GetBaseVertexRef();
        do {
            if (!visit(member)) return false;
            if (member->IsSingleInstance()) break;
            member.BeNext();
        } while (member && !member->IsBaseInstance());
        return true;
    }

    void InitializeAsBaseVertex();
    void SetBaseVertex(std::int64_t base) { m_pRecord->m_iBase = base; }
    /// Makes a fresh slot an instance of this base vertex, next to it in the ring.
    bool CopyDataAndInsertToDummyList(OzmTgVertexRef& instance) const;
    /// The same with a copy of this vertex's list that the caller made beforehand.
    bool CopyDataAndInsertToDummyList(OzmTgVertexRef& instance, OzmTgRichList edges) const;

    void SetEdge(std::int64_t edge);
    void SetEdgeImpl(std::int64_t edge) { m_pRecord->m_iEdge = edge; }
    void ChangeToManifold(std::int64_t edge);
    void ChangeToManifoldImpl(std::int64_t edge);
    /// Lists the edges around the vertex, whose global index is `vertex`.
    bool ChangeToRichFormat(std::int64_t vertex, const OzmTgMultiTriangleBaseWithPrimitiveAccess* pMesh);
    bool ChangeToRichFormatImpl(std::int64_t vertex, const OzmTgMultiTriangleBaseWithPrimitiveAccess* pMesh);
    /// Puts the ring back as it was before ChangeToRichFormat, given the state that its records had then.
    void TakeBackRichFormat(std::int64_t edgeBefore);
    /// Refused unless the vertex is in rich format.
    bool AddEdgeToVector(std::int64_t edge);
    bool AddEdgeToVectorImpl(std::int64_t edge);
    bool RemoveEdgeFromVector(std::int64_t edge);
    bool RemoveEdgeFromVectorImpl(std::int64_t edge);
    void SetPoint(const float point[3]);
    void SetPoint(const double point[3]);
    void SetPointImpl(const double point[3]);
    void Delete();
    void DeleteImpl();

private:
    template <class Write>
    bool WriteRing(Write write);
};

class OZN_API OzmTgEdgeRef : public OzmTgPrimitiveRef<OzmTgEdge> {
public:
    using OzmTgPrimitiveRef::OzmTgPrimitiveRef;

    bool IsInvalid() const { return m_pRecord->IsInvalid(); }
    /// The base vertex at an end.
    std::int64_t GetVertex(std::int32_t end) const {
        return m_pSection->GetBaseVertex(m_pRecord->m_aiEnd[end], m_iSection);
    }
    /// The record at an end, which may be an instance.
    std::int64_t GetDummyVertex(std::int32_t end) const { return tg::JoinIndex(m_iSection, m_pRecord->m_aiEnd[end]); }
    void SetVertex(std::uint16_t local, std::int32_t end) { m_pRecord->m_aiEnd[end] = local; }

    /// One of the two triangle fields: a global index or a code.
    std::int64_t GetTriangle(std::int32_t k) const {
        return m_pSection->ResolveReference(m_pRecord->m_aiTriangle[k], m_iSection);
    }
    /// The k-th triangle in either format; tg::kNone when there are fewer.
    std::int64_t GetTriangleSafely(std::int32_t k) const {
        if (!m_pRecord->IsRichFormat()) return k < 2 ? GetTriangle(k) : tg::kNone;
        const auto triangles = m_pRecord->m_zTriangles.GetEntries();
        return static_cast<std::size_t>(k) < triangles.size() ? triangles[static_cast<std::size_t>(k)] : tg::kNone;
    }
    /// Does not release an external entry that the field held.
    bool SetTriangle(std::int64_t triangle, std::int32_t k);

    void ChangeToRichFormat();
    /// Puts the record back as it was before ChangeToRichFormat, given its fields and triangles then; external
    /// entries that the change gave up are taken again.
    void TakeBackRichFormat(const std::int16_t fieldsBefore[2], const std::int64_t trianglesBefore[2]);
    /// While the section's external index table is nearly full, the edge keeps these triangles in rich format.
    bool ChangeToManifold(std::int64_t triangle) { return ChangeToManifold(triangle, tg::kNone); }
    bool ChangeToManifold(std::int64_t triangle0, std::int64_t triangle1);
    /// Refused unless the edge is in rich format.
    bool AddTriangleToVector(std::int64_t triangle);
    bool RemoveTriangleFromVector(std::int64_t triangle);
    void Delete();
};

class OZN_API OzmTgTriangleRef : public OzmTgPrimitiveRef<OzmTgTriangle> {
public:
    using OzmTgPrimitiveRef::OzmTgPrimitiveRef;

    bool IsInvalid() const { return m_pRecord->IsInvalid(); }
    /// The base vertex at a corner.
    std::int64_t GetVertex(std::int32_t corner) const {
        return m_pSection->GetBaseVertex(m_pRecord->m_aiCorner[corner], m_iSection);
    }
    /// The record at a corner, which may be an instance.
    std::int64_t GetDummyVertex(std::int32_t corner) const {
        return tg::JoinIndex(m_iSection, m_pRecord->m_aiCorner[corner]);
    }
    void SetVertex(std::uint16_t local, std::int32_t corner) { m_pRecord->m_aiCorner[corner] = local; }

    /// A triangle always has its edges, so a code in their place calls the assert hook.
    std::int64_t GetEdge(std::int32_t k) const {
        if (k < 0 || k > 2) return tg::kInvalid;
        if (m_pRecord->m_aiEdge[k] < -tg::kMaxExternal) CallAssertHook();
        return m_pSection->ResolveReference(m_pRecord->m_aiEdge[k], m_iSection);
    }
    /// Does not release an external entry that the field held.
    bool SetEdge(std::int64_t edge, std::int32_t k);

    /// Swaps the first corner with the last.
    void Reverse();
    void Delete();
};

}  // namespace ozn
