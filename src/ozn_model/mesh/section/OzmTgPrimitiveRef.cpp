/*
 * Edits single vertex, edge and triangle records of a section through light references. A vertex
 * used in several sections has one record in each, joined in a ring by m_iLink, and the public
 * vertex setters go through WriteRing so that the copies stay equal. Edges and triangles name
 * their neighbours by 16-bit references that the section encodes and releases. A record goes to
 * rich format, with an explicit list of indices, and comes back by ChangeToManifold or
 * TakeBackRichFormat.
 */
#include "ozn/model/mesh/section/OzmTgPrimitiveRef.h"

#include <algorithm>
#include <cstdlib>
#include <type_traits>

#include "ozn/model/mesh/topology/OzmTgMultiTriangleBaseWithPrimitiveAccess.h"

namespace ozn {

OzmTgVertexRef OzmTgVertexRef::GetBaseVertexRef() const {
    if (m_pRecord->IsBaseInstance()) return *this;
    return m_pMesh->GetVertexSlot(m_pSection->GetBaseVertex(m_iLocal, m_iSection));
}

// The base stores its link negated, so the sign is dropped before the step. A lone vertex stays
// where it is.
void OzmTgVertexRef::BeNext() {
    if (!m_pRecord->IsSingleInstance()) *this = m_pMesh->GetVertexSlot(std::abs(m_pRecord->m_iLink));
}

template <class Write>
bool OzmTgVertexRef::WriteRing(Write write) {
    const auto writeMember = [&](OzmTgVertexRef& member) {
        // A writer that returns nothing counts as successful.
        if constexpr (std::is_void_v<decltype(write(member))>) {
            write(member);
            return true;
        } else {
            return write(member);
        }
    };
    // Only the ring path announces the change to each member's section before the record is
    // written; for a lone vertex no such call is made here.
    if (m_pRecord->IsSingleInstance()) return writeMember(*this);
    return ForEachInstance([&](OzmTgVertexRef& member) {
        m_pMesh->PreChangeByIndexOfSection(member.m_iSection, false);
        return writeMember(member) || Refuse();
    });
}

void OzmTgVertexRef::InitializeAsBaseVertex() {
    m_pRecord->m_iLink = 0;
    m_pRecord->m_iBase = GetIndex();
}

bool OzmTgVertexRef::CopyDataAndInsertToDummyList(OzmTgVertexRef& instance) const {
    return CopyDataAndInsertToDummyList(instance, m_pRecord->m_zEdges);
}

// Only a base takes in instances, and a new one goes right behind it. With a base at 100 and an
// instance at 200 the links are -200 and 100; adding 300 makes them -300 at the base, 200 at 300
// and still 100 at 200.
bool OzmTgVertexRef::CopyDataAndInsertToDummyList(OzmTgVertexRef& instance, OzmTgRichList edges) const {
    if (!m_pRecord->IsBaseInstance()) return Refuse();
    instance->m_zEdges = std::move(edges);
    instance->m_iEdge = m_pRecord->m_iEdge;
    double point[3];
    GetPoint(point);
    instance.SetPointImpl(point);
    // Reads the base's old link, so it has to come before the base is pointed at the new instance.
    instance->m_iLink = m_pRecord->IsSingleInstance() ? GetIndex() : -m_pRecord->m_iLink;
    m_pRecord->m_iLink = -instance.GetIndex();
    return true;
}

void OzmTgVertexRef::SetEdge(std::int64_t edge) {
    WriteRing([=](OzmTgVertexRef& member) { member.SetEdgeImpl(edge); });
}

void OzmTgVertexRef::ChangeToManifold(std::int64_t edge) {
    WriteRing([=](OzmTgVertexRef& member) { member.ChangeToManifoldImpl(edge); });
}

void OzmTgVertexRef::ChangeToManifoldImpl(std::int64_t edge) {
    m_pRecord->m_zEdges.Release();
    m_pRecord->m_iEdge = edge;
}

bool OzmTgVertexRef::ChangeToRichFormat(std::int64_t vertex, const OzmTgMultiTriangleBaseWithPrimitiveAccess* pMesh) {
    return WriteRing([=](OzmTgVertexRef& member) { return member.ChangeToRichFormatImpl(vertex, pMesh); });
}

// The mark in m_iEdge is written after the list is collected, so a refusal leaves that field as it
// was. A valid vertex without an edge has a negative m_iEdge and gets an empty list.
bool OzmTgVertexRef::ChangeToRichFormatImpl(std::int64_t vertex,
                                            const OzmTgMultiTriangleBaseWithPrimitiveAccess* pMesh) {
    if (m_pRecord->IsRichFormat()) {
        if (m_pRecord->m_iEdge == tg::kNonManifold) m_pRecord->m_iEdge = tg::kEditingNonManifold;
    } else if (!m_pRecord->IsInvalid()) {
        std::vector<std::int64_t>& edges = m_pRecord->m_zEdges.Reset();
        if (m_pRecord->m_iEdge >= 0 && !pMesh->GetAllEdgeAndTriangleFromVertex(vertex, edges, nullptr)) return Refuse();
        m_pRecord->m_iEdge = tg::kEditing;
    }
    return true;
}

void OzmTgVertexRef::TakeBackRichFormat(std::int64_t edgeBefore) {
    // A code at or below kRich stood for rich format already, so the list is older than the edit
    // and is kept.
    const bool bWasRich = edgeBefore <= tg::kRich;
    ForEachInstance([&](OzmTgVertexRef& member) {
        if (!bWasRich) member->m_zEdges.Release();
        member->m_iEdge = edgeBefore;
        return true;
    });
}

bool OzmTgVertexRef::AddEdgeToVector(std::int64_t edge) {
    return WriteRing([=](OzmTgVertexRef& member) { return member.AddEdgeToVectorImpl(edge); });
}

bool OzmTgVertexRef::AddEdgeToVectorImpl(std::int64_t edge) {
    if (!m_pRecord->IsRichFormat()) return Refuse();
    m_pRecord->m_zEdges.Add(edge);
    return true;
}

bool OzmTgVertexRef::RemoveEdgeFromVector(std::int64_t edge) {
    return WriteRing([=](OzmTgVertexRef& member) { return member.RemoveEdgeFromVectorImpl(edge); });
}

bool OzmTgVertexRef::RemoveEdgeFromVectorImpl(std::int64_t edge) {
    if (!m_pRecord->IsRichFormat()) return Refuse();
    m_pRecord->m_zEdges.Remove(edge);
    return true;
}

void OzmTgVertexRef::SetPoint(const float point[3]) {
    const double precise[3] = {point[0], point[1], point[2]};
    SetPoint(precise);
}

void OzmTgVertexRef::SetPoint(const double point[3]) {
    WriteRing([=](OzmTgVertexRef& member) { member.SetPointImpl(point); });
}

// Writes to whichever point arrays the section has. Asking for them also drops its cached point
// box.
void OzmTgVertexRef::SetPointImpl(const double point[3]) {
    const std::span<float> drawing = m_pSection->ModifyDrawingPoints();
    const std::span<double> precise = m_pSection->ModifyPrecisePoints();
    for (std::size_t i = 0; i < 3; ++i) {
        if (!drawing.empty()) drawing[3u * m_iLocal + i] = static_cast<float>(point[i]);
        if (!precise.empty()) precise[3u * m_iLocal + i] = point[i];
    }
}

void OzmTgVertexRef::Delete() {
    if (m_pMesh) WriteRing([](OzmTgVertexRef& member) { member.DeleteImpl(); });
}

void OzmTgVertexRef::DeleteImpl() {
    if (!m_pMesh) return;
    // The link stays: Delete goes on through it.
    ChangeToManifoldImpl(tg::kInvalid);
    m_pRecord->m_iBase = 0;
    constexpr double kOrigin[3] = {};
    SetPointImpl(kOrigin);
    // Lets CreateNewVertex search for free slots again.
    m_pSection->m_bMayHaveFreeVertex = true;
}

bool OzmTgEdgeRef::SetTriangle(std::int64_t triangle, std::int32_t k) {
    return m_pSection->StoreReference(triangle, m_iSection, m_pRecord->m_aiTriangle[k]);
}

void OzmTgEdgeRef::ChangeToRichFormat() {
    if (IsInvalid()) return;
    std::int16_t* fields = m_pRecord->m_aiTriangle;
    if (m_pRecord->IsRichFormat()) {
        if (fields[0] == tg::kNonManifold) fields[0] = tg::kEditingNonManifold;
        return;
    }
    std::vector<std::int64_t>& triangles = m_pRecord->m_zTriangles.Reset();
    // The triangle is read before its reference is released, because releasing clears the table
    // entry it may come from. A missing neighbour is left out, so a border edge gets a list of
    // one.
    for (std::int32_t k = 0; k < 2; ++k) {
        if (const std::int64_t triangle = GetTriangle(k); triangle >= 0) triangles.push_back(triangle);
        m_pSection->ReleaseReference(fields[k]);
    }
    fields[0] = tg::kEditing;
    fields[1] = tg::kInvalid;
}

// Undoes ChangeToRichFormat from saved values. A former reference of -7 names table entry 7, which
// was released, so the triangle's index is put back there. This relies on nobody having taken the
// entry since.
void OzmTgEdgeRef::TakeBackRichFormat(const std::int16_t fieldsBefore[2], const std::int64_t trianglesBefore[2]) {
    const bool bWasRich = fieldsBefore[0] <= tg::kRich;
    if (!bWasRich) m_pRecord->m_zTriangles.Release();
    for (std::size_t k = 0; k < 2; ++k) {
        const std::int16_t reference = fieldsBefore[k];
        if (!bWasRich && reference < 0 && reference >= -tg::kMaxExternal) {
            m_pSection->m_viExternal[static_cast<std::size_t>(-reference)] = trianglesBefore[k];
        }
        m_pRecord->m_aiTriangle[k] = reference;
    }
}

bool OzmTgEdgeRef::ChangeToManifold(std::int64_t triangle0, std::int64_t triangle1) {
    // With the table nearly full the edge stays rich with one or two triangles, since a list holds
    // whole indices and needs no table entries.
    if (m_pSection->IsExternalIndexNearlyFull()) {
        ChangeToRichFormat();
        std::vector<std::int64_t>& triangles = m_pRecord->m_zTriangles.Reset();
        triangles.push_back(triangle0);
        if (triangle1 >= 0) triangles.push_back(triangle1);
        return true;
    }
    // The record is written last, so that it keeps its list when the table overflows.
    std::int16_t fields[2] = {tg::kNone, tg::kNone};
    if (!m_pSection->StoreReference(triangle0, m_iSection, fields[0]) ||
        !m_pSection->StoreReference(triangle1, m_iSection, fields[1])) {
        m_pSection->ReleaseReference(fields[0]);
        return Refuse();
    }
    m_pRecord->m_zTriangles.Release();
    std::ranges::copy(fields, m_pRecord->m_aiTriangle);
    return true;
}

bool OzmTgEdgeRef::AddTriangleToVector(std::int64_t triangle) {
    if (!m_pRecord->IsRichFormat()) return Refuse();
    m_pRecord->m_zTriangles.Add(triangle);
    return true;
}

bool OzmTgEdgeRef::RemoveTriangleFromVector(std::int64_t triangle) {
    if (!m_pRecord->IsRichFormat()) return Refuse();
    m_pRecord->m_zTriangles.Remove(triangle);
    return true;
}

void OzmTgEdgeRef::Delete() {
    if (!m_pMesh) return;
    if (IsInvalid()) return CallAssertHook();
    // The references go first, since clearing the record loses the entry numbers.
    for (const std::int16_t reference : m_pRecord->m_aiTriangle) m_pSection->ReleaseReference(reference);
    *m_pRecord = {};
}

bool OzmTgTriangleRef::SetEdge(std::int64_t edge, std::int32_t k) {
    return m_pSection->StoreReference(edge, m_iSection, m_pRecord->m_aiEdge[k]);
}

// Corners a, b, c become c, b, a. Edges ab, bc, ca become bc, ab, ca, which again join corners 0
// and 1, 1 and 2, 2 and 0.
void OzmTgTriangleRef::Reverse() {
    std::swap(m_pRecord->m_aiCorner[0], m_pRecord->m_aiCorner[2]);
    std::swap(m_pRecord->m_aiEdge[0], m_pRecord->m_aiEdge[1]);
}

void OzmTgTriangleRef::Delete() {
    if (!m_pMesh) return;
    for (const std::int16_t reference : m_pRecord->m_aiEdge) m_pSection->ReleaseReference(reference);
    *m_pRecord = {};
}

}  // namespace ozn
