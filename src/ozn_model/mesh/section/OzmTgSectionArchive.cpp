/*
 * Stores a mesh section in a binary archive and rebuilds it from one. Write and Read pass through
 * the same fields in the same order, from the records and coordinates to the vertex tables,
 * counters and local sections, so a change on one side needs its match on the other. Read starts
 * from an emptied section, caps the record and table counts, and accepts the result only after
 * AreRecordsSafe and AreTablesSafe have checked how the parts refer to each other. The stream
 * operators only pass the section on to Write and Read.
 */
#include <algorithm>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/mesh/section/OzmTgMultiSection.h"
#include "ozn_model/mesh/section/OzmTgMeshArchive.h"

namespace ozn {
namespace {

void st_WriteCount(OzmArchive& ar, std::size_t count) { ar << static_cast<std::int64_t>(count); }

// The count is compared with the limit before the caller can size a container with it. A count
// equal to the limit passes.
std::uint64_t st_ReadCount(OzmArchive& ar, std::uint64_t limit) {
    const std::uint64_t count = ar.ReadCount<std::int64_t>();
    if (count > limit) ar.Fail();
    return count;
}

std::uint16_t st_Flag(bool bFlag) { return static_cast<std::uint16_t>(bFlag); }

void st_WriteFlag(OzmArchive& ar, bool bFlag) { ar << st_Flag(bFlag); }

bool st_ReadFlag(OzmArchive& ar) { return ar.ReadValue<std::uint16_t>() != 0; }

template <class Integers>
void st_WriteIntegers(OzmArchive& ar, const Integers& values) {
    st_WriteCount(ar, values.size());
    for (const auto value : values) ar << value;
}

template <class Real>
void st_WriteReals(OzmArchive& ar, const std::vector<Real>& values) {
    st_WriteCount(ar, values.size());
    // An empty vector is complete with its zero count, and its data() may be null.
    if (!values.empty()) ar.WriteArray<Real>(values.data(), values.size());
}

/// A list is stored as its flag, then its entries if it exists.
void st_WriteEntries(OzmArchive& ar, const OzmTgRichList& list) {
    // The caller has already written the flag along with the record's integers, so a missing list
    // adds nothing here.
    if (list.Exists()) st_WriteIntegers(ar, list.GetEntries());
}

void st_ReadList(OzmArchive& ar, OzmTgRichList& list) {
    // Only a stored 1 is followed by a count and entries. With another value the list is left
    // untouched and nothing more is read.
    if (ar.ReadValue<std::uint16_t>() == 1) ar.ReadRun(list.Reset(), ar.ReadCount<std::int64_t>());
}

/// Corners and ends are stored apart from their records, in 32 bits each.
template <class Record, std::size_t N>
void st_WriteVertexTable(OzmArchive& ar, const std::vector<Record>& records, std::uint16_t (Record::*vertices)[N]) {
    st_WriteCount(ar, N * records.size());
    for (const Record& record : records) {
        const auto& locals = record.*vertices;
        if constexpr (N == 3) {
            ar.WriteIntegers(std::int32_t{locals[0]}, std::int32_t{locals[1]}, std::int32_t{locals[2]});
        } else {
            static_assert(N == 2);
            ar.WriteIntegers(std::int32_t{locals[0]}, std::int32_t{locals[1]});
        }
    }
}

template <class Record, std::size_t N>
void st_ReadVertexTable(OzmArchive& ar, std::vector<Record>& records, std::uint16_t (Record::*vertices)[N],
                        std::size_t nVertices) {
    // The records must already exist, because the table only fills them in: with 4 triangles the
    // one accepted count is 12.
    if (ar.ReadCount<std::int64_t>() != N * records.size()) ar.Fail();
    for (Record& record : records) {
        for (std::uint16_t& local : record.*vertices) {
            // Reading as unsigned turns a stored -1 into 4294967295, so one comparison catches
            // negative and too large values alike. It has to come before the cast, which would cut
            // 65536 down to 0.
            const auto stored = ar.ReadValue<std::uint32_t>();
            if (stored >= nVertices) ar.Fail();
            local = static_cast<std::uint16_t>(stored);
        }
    }
}

}  // namespace

void OzmTgMeshArchive::Write(OzmArchive& ar, const OzmTgSection& section) {
    st_WriteCount(ar, section.m_vzTriangle.size());
    for (const OzmTgTriangle& triangle : section.m_vzTriangle) {
        ar.WriteIntegers(triangle.m_aiEdge[0], triangle.m_aiEdge[1], triangle.m_aiEdge[2]);
    }
    st_WriteCount(ar, section.m_vzEdge.size());
    for (const OzmTgEdge& edge : section.m_vzEdge) {
        ar.WriteIntegers(edge.m_aiTriangle[0], edge.m_aiTriangle[1], st_Flag(edge.m_zTriangles.Exists()));
        st_WriteEntries(ar, edge.m_zTriangles);
    }
    st_WriteCount(ar, section.m_vzVertex.size());
    for (const OzmTgVertex& vertex : section.m_vzVertex) {
        ar.WriteIntegers(vertex.m_iLink, vertex.m_iEdge, st_Flag(vertex.m_zEdges.Exists()));
        st_WriteEntries(ar, vertex.m_zEdges);
    }
    st_WriteIntegers(ar, section.m_viExternal);
    st_WriteReals(ar, section.m_vfPoint);
    st_WriteReals(ar, section.m_vdPoint);
    // These tables follow the records because reading them needs the number of triangles and
    // edges, and the vertex count as the upper bound.
    st_WriteVertexTable(ar, section.m_vzTriangle, &OzmTgTriangle::m_aiCorner);
    st_WriteVertexTable(ar, section.m_vzEdge, &OzmTgEdge::m_aiEnd);

    for (const std::uint16_t count : section.m_anCount) ar << count;
    for (const std::uint16_t cursor : section.m_aiCursor) ar << cursor;
    ar << section.m_iExternalCursor;
    ar.WriteArray<float>(&section.m_zBox, 1);
    st_WriteFlag(ar, section.m_bBoxDirty);
    for (std::uint32_t kind = 0; kind < tg::kKindCount; ++kind) ar << section.GetAdditionalData(kind);
    ar << section.m_iOwn << section.m_iParent << section.m_aiChild[0] << section.m_aiChild[1];

    // The local sections are grouped by field, not by kind: first the flags, then the cuts, the
    // primitives and the cell ends. ReadLocalSections repeats these four passes.
    for (const auto& index : section.m_azLocalSection) st_WriteFlag(ar, index.m_bPrepared);
    for (const auto& index : section.m_azLocalSection) {
        st_WriteCount(ar, index.m_vCut.size());
        for (const auto& [end, begin] : index.m_vCut) ar << end << begin;
    }
    for (const auto& index : section.m_azLocalSection) st_WriteIntegers(ar, index.m_viLocal);
    for (const auto& index : section.m_azLocalSection) st_WriteIntegers(ar, index.m_viCellEnd);
}

// The function try block empties whatever was loaded before an exception, then lets the exception
// go on to the caller. The old content is lost either way, because the section is emptied first.
void OzmTgMeshArchive::Read(OzmArchive& ar, OzmTgSection& section) try {
    Empty(section);
    ReadFields(ar, section);
    ReadLocalSections(ar, section);
    // Edges and triangles refer to each other and to the external list, so they can be checked
    // only once ReadFields has loaded them all.
    if (!AreRecordsSafe(section)) ar.Fail();
    for (std::uint32_t kind = 0; kind < tg::kKindCount; ++kind) {
        if (!AreTablesSafe(section, kind)) ar.Fail();
    }
} catch (...) {
    Empty(section);
    throw;
}

void OzmTgMeshArchive::Empty(OzmTgSection& section) {
    section.m_vzVertex.clear();
    section.m_vzEdge.clear();
    section.m_vzTriangle.clear();
    section.m_vfPoint.clear();
    section.m_vdPoint.clear();
    section.m_anCount = {};
    section.m_bCountsChecked = false;
    section.m_bMayHaveFreeVertex = true;
    section.m_zOwnPointBox.reset();
    section.m_iParent = -1;
    section.m_aiChild = {-1, -1};
    section.DropLocalSections();
    section.OnPostLoadMultiSection();
    if (section.m_pMesh) section.m_pMesh->m_anValidCount.fill(-1);
}

void OzmTgMeshArchive::ReadFields(OzmArchive& ar, OzmTgSection& section) {
    ar.ReadRun(section.m_vzTriangle, st_ReadCount(ar, tg::kMaxRecords), [&](OzmTgTriangle& triangle) {
        ar >> triangle.m_aiEdge[0] >> triangle.m_aiEdge[1] >> triangle.m_aiEdge[2];
    });
    ar.ReadRun(section.m_vzEdge, st_ReadCount(ar, tg::kMaxRecords), [&](OzmTgEdge& edge) {
        ar >> edge.m_aiTriangle[0] >> edge.m_aiTriangle[1];
        st_ReadList(ar, edge.m_zTriangles);
    });
    ar.ReadRun(section.m_vzVertex, st_ReadCount(ar, tg::kMaxRecords), [&](OzmTgVertex& vertex) {
        ar >> vertex.m_iLink >> vertex.m_iEdge;
        st_ReadList(ar, vertex.m_zEdges);
    });
    // From here on the vertex count bounds what follows: at most three coordinates per vertex in
    // either precision, and corner and end numbers below the count.
    const std::size_t nVertices = section.m_vzVertex.size();
    ar.ReadRun(section.m_viExternal, st_ReadCount(ar, tg::kMaxExternal + 1));
    ar.ReadArray<float>(section.m_vfPoint, st_ReadCount(ar, 3 * nVertices));
    ar.ReadArray<double>(section.m_vdPoint, st_ReadCount(ar, 3 * nVertices));
    st_ReadVertexTable(ar, section.m_vzTriangle, &OzmTgTriangle::m_aiCorner, nVertices);
    st_ReadVertexTable(ar, section.m_vzEdge, &OzmTgEdge::m_aiEnd, nVertices);

    for (std::uint16_t& count : section.m_anCount) ar >> count;
    for (std::uint16_t& cursor : section.m_aiCursor) ar >> cursor;
    ar >> section.m_iExternalCursor;
    ar.ReadArray<float>(&section.m_zBox, 1);
    section.m_bBoxDirty = st_ReadFlag(ar);
    for (std::uint32_t kind = 0; kind < tg::kKindCount; ++kind) ar >> section.ModifyAdditionalData(kind);
    ar >> section.m_iOwn >> section.m_iParent >> section.m_aiChild[0] >> section.m_aiChild[1];
}

void OzmTgMeshArchive::ReadLocalSections(OzmArchive& ar, OzmTgSection& section) {
    using LocalSection = OzmTgSection::LocalSection;
    for (LocalSection& index : section.m_azLocalSection) {
        index.m_bPrepared = st_ReadFlag(ar);
        // Empty has set this to false through DropLocalSections, so it ends up true exactly when
        // some kind is flagged as prepared.
        section.m_bAnyLocalSection |= index.m_bPrepared;
    }
    for (LocalSection& index : section.m_azLocalSection) {
        ar.ReadRun(index.m_vCut, st_ReadCount(ar, LocalSection::kCuts),
                   [&](auto& cut) { ar >> cut.first >> cut.second; });
    }
    for (LocalSection& index : section.m_azLocalSection) ar.ReadRun(index.m_viLocal, st_ReadCount(ar, tg::kMaxRecords));
    for (LocalSection& index : section.m_azLocalSection) {
        ar.ReadRun(index.m_viCellEnd, st_ReadCount(ar, LocalSection::kCells));
    }
}

// Checks that the references of live records can be followed. Invalid edges and triangles are
// passed over, except that an edge in rich format needs its list even then.
bool OzmTgMeshArchive::AreRecordsSafe(const OzmTgSection& section) {
    const auto& vertices = section.m_vzVertex;
    const std::size_t nFloats = section.m_vfPoint.size();
    const std::size_t nDoubles = section.m_vdPoint.size();
    // With 10 vertices, one coordinate array must hold 30 values and the other 30 or none; 30 and
    // 15 fails. A section with vertices must also have an invalid one in slot 0.
    if (std::max(nFloats, nDoubles) != 3 * vertices.size() || (nFloats != nDoubles && nFloats > 0 && nDoubles > 0) ||
        (!vertices.empty() && !vertices[0].IsInvalid())) {
        return false;
    }

    // There is no range test here because st_ReadVertexTable has already turned down numbers at or
    // above the vertex count.
    const auto isLiveVertex = [&](std::uint16_t local) { return !vertices[local].IsInvalid(); };
    const auto isReferenceTo = [&](std::uint32_t kind) {
        return [&section, kind](std::int32_t reference) {
            // Zero or more is a record number in this section. A negative reference names an entry
            // of m_viExternal by its negated value: with 4 entries, -1 to -3 pass, and entry 0
            // cannot be named. Values below -kMaxExternal pass without a look at the list.
            if (reference >= 0) return static_cast<std::uint32_t>(reference) < section.GetRecordCount(kind);
            return reference < -tg::kMaxExternal || -reference < std::ssize(section.m_viExternal);
        };
    };
    const auto isVertexSafe = [](const OzmTgVertex& vertex) {
        return !vertex.IsRichFormat() || vertex.m_zEdges.Exists();
    };
    const auto isEdgeSafe = [&](const OzmTgEdge& edge) {
        if (edge.IsRichFormat() && !edge.m_zTriangles.Exists()) return false;
        return edge.IsInvalid() || (std::ranges::all_of(edge.m_aiEnd, isLiveVertex) &&
                                    std::ranges::all_of(edge.m_aiTriangle, isReferenceTo(tg::kTriangle)));
    };
    const auto isTriangleSafe = [&](const OzmTgTriangle& triangle) {
        return triangle.IsInvalid() || (std::ranges::all_of(triangle.m_aiCorner, isLiveVertex) &&
                                        std::ranges::all_of(triangle.m_aiEdge, isReferenceTo(tg::kEdge)));
    };
    return std::ranges::all_of(vertices, isVertexSafe) && std::ranges::all_of(section.m_vzEdge, isEdgeSafe) &&
           std::ranges::all_of(section.m_vzTriangle, isTriangleSafe);
}

bool OzmTgMeshArchive::AreTablesSafe(const OzmTgSection& section, std::uint32_t kind) {
    const std::uint32_t nRecords = section.GetRecordCount(kind);
    if (section.m_anCount[kind] > nRecords || section.GetAdditionalData(kind).GetItemCount() > nRecords) return false;
    const auto& index = section.m_azLocalSection[kind];
    if (!index.m_bPrepared) return true;
    // Sorted cell ends whose last value is the length of m_viLocal keep the ranges taken by
    // GetLocalSectionPrimitives inside that array: ends of 2, 2, 5 need exactly 5 entries. The
    // size tests come first because back() needs a filled vector. An entry must be an existing
    // slot, but whether it is live is not tested.
    return index.m_vCut.size() == index.kCuts && index.m_viCellEnd.size() == index.kCells &&
           std::ranges::is_sorted(index.m_viCellEnd) && index.m_viCellEnd.back() == index.m_viLocal.size() &&
           std::ranges::all_of(index.m_viLocal, [&](std::uint16_t local) { return local < nRecords; });
}

OzmArchive& operator<<(OzmArchive& ar, const std::pair<const OzmTgSection*, std::uint32_t>& section) {
    OzmTgMeshArchive::Write(ar, *section.first);
    return ar;
}

OzmArchive& operator>>(OzmArchive& ar, const std::pair<OzmTgSection*, std::uint32_t>& section) {
    OzmTgMeshArchive::Read(ar, *section.first);
    return ar;
}

}  // namespace ozn
