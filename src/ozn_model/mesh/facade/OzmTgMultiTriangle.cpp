/*
 * Forwards edits to the mesh's layers and marks the sequential indices stale before each, since an
 * edit changes which primitives they number. It also finds and removes degenerate triangles, and
 * stores and loads meshes by handing the layers to the archive operators.
 */
#include "ozn/model/mesh/facade/OzmTgMultiTriangle.h"

#include "ozn_model/mesh/facade/OzmTgMeshAccess.h"

namespace ozn {

OzmTgMultiTriangle::OzmTgMultiTriangle() = default;

OzmTgMultiTriangle::~OzmTgMultiTriangle() = default;

bool OzmTgMultiTriangle::IsValid() const {
    for (std::uint32_t kind = 0; kind < tg::kKindCount; ++kind) {
        // A room of 0 passes unchecked. Otherwise the table must have a place for each valid
        // primitive: room for 100 with 120 valid ones fails.
        const std::int64_t nRoom = m_azNumbering[kind].m_nTableRoom;
        if (nRoom > 0 && nRoom < GetValidCount(kind, GetTopMultiSectionPart())) return false;
    }
    return Layers::IsValid();
}

void OzmTgMultiTriangle::OnPostLoad(OzmArchive& ar) {
    Layers::OnPostLoad(ar);
    // Whatever the search cache held belongs to the contents before loading.
    m_azSearchCache = {};
}

bool OzmTgMultiTriangle::IsSameData(const OzmTgMultiTriangle& other) const { return Layers::IsSameData(other); }

bool OzmTgMultiTriangle::Duplicate_OzmTgMultiTriangle(OzmTgMultiTriangle& target) const {
    return Duplicate_OzmTgMultiSection(target);
}

bool OzmTgMultiTriangle::AddVertex(const float point[3], std::int64_t* pVertex) {
    // Done before the edit, so the indices are stale even if the edit fails or throws partway.
    InvalidateSequentialIndex();
    return Layers::AddVertex(point, pVertex);
}

bool OzmTgMultiTriangle::AddTriangle(const std::int64_t vertices[3], std::int64_t* pTriangle) {
    InvalidateSequentialIndex();
    return Layers::AddTriangle(vertices, pTriangle);
}

bool OzmTgMultiTriangle::RemoveVertex(std::int64_t vertex) {
    InvalidateSequentialIndex();
    return Layers::RemoveVertex(vertex);
}

bool OzmTgMultiTriangle::RemoveTriangle(std::int64_t triangle) {
    InvalidateSequentialIndex();
    return Layers::RemoveTriangle(triangle);
}

bool OzmTgMultiTriangle::IsDegenerateTriangle(std::int64_t triangle) const {
    std::int64_t corners[3];
    GetVertexFromTriangle(triangle, corners);
    // Compares indices, not positions: corners 4, 9, 4 are degenerate, while three distinct
    // vertices on one line are not.
    return corners[0] == corners[1] || corners[1] == corners[2] || corners[2] == corners[0];
}

bool OzmTgMultiTriangle::IsDegenerateTriangleExist() const {
    // The callback returns false at the first degenerate triangle, which stops the walk, and the
    // negation turns that into true.
    return !ForEachPrimitive(tg::kTriangle, [&](std::int64_t triangle) { return !IsDegenerateTriangle(triangle); });
}

bool OzmTgMultiTriangle::RemoveAllDegenerateTriangle() {
    // Without a removal not even the boxes are to be marked stale.
    if (!IsDegenerateTriangleExist()) return true;
    // Keeps the box count above zero throughout the loop, so the removals share one box update
    // when the scope ends.
    const OzmTgAvoidFrequentlyMinMaxBoxUpdate scope(this, 0);
    return ForEachPrimitive(tg::kTriangle, [&](std::int64_t triangle) {
        // Triangles that are not degenerate pass straight on. A failed removal ends the walk, and
        // the triangles removed before it stay removed.
        return !IsDegenerateTriangle(triangle) || RemoveTriangle(triangle) || Refuse();
    });
}

OzmArchive& operator<<(OzmArchive& ar, const std::pair<const OzmTgMultiTriangle*, bool>& mesh) {
    // The pointer is followed untested, so it must not be null; the flag goes to Store as it is.
    OzmTgMeshAccess::Layers(*mesh.first).Store(ar, mesh.second);
    return ar;
}

OzmArchive& operator>>(OzmArchive& ar, const std::pair<OzmTgMultiTriangle*, bool>& mesh) {
    OzmTgMeshAccess::Layers(*mesh.first).Load(ar, mesh.second);
    return ar;
}

}  // namespace ozn
