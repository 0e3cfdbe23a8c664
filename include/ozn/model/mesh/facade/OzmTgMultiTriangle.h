/*
 * Puts one public mesh class on top of section-based storage layers. The layers are inherited as
 * protected, so outside callers reach only what a using-declaration or a thin wrapper lets
 * through. Most wrappers add a kind constant (vertex, edge or triangle) and forward to one general
 * function, and the two macros stamp out the same wrappers for attached values and normals.
 * Searches and sequential numbering keep their state in arrays indexed by that constant, which
 * const calls may refill and which go out of date as the mesh is edited. Visits hand primitives to
 * a visitor object, and functions ending in ForInternalUse do the same work for one part of the
 * section tree.
 */
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ozn/Export.h"
#include "ozn/model/mesh/edit/OzmTgStatusNotificationCache.h"
#include "ozn/model/mesh/topology/OzmTgMultiTriangleBaseWithIterativeAccess.h"

/// The data and work-data functions for one kind of primitive: AttachVertexData, GetWorkTinyEdgeData and so on. Each
/// is the primitive-access layer's function of that name without the kind.
#define OZM_TG_DATA_FUNCTIONS(Kind)                                                                        \
    bool Attach##Kind##Data(const std::string& name, OzmAdditionalDataType eType, std::uint32_t* pKey) {   \
        return AttachData(tg::k##Kind, name, eType, pKey);                                                 \
    }                                                                                                      \
    bool Detach##Kind##Data(std::uint32_t key) { return DetachData(tg::k##Kind, key); }                    \
    bool Get##Kind##DataKey(const std::string& name, std::uint32_t* pKey) const {                          \
        return GetDataKey(tg::k##Kind, name, pKey);                                                        \
    }                                                                                                      \
    bool Get##Kind##DataType(std::uint32_t key, OzmAdditionalDataType* peType) const {                     \
        return GetDataType(tg::k##Kind, key, peType);                                                      \
    }                                                                                                      \
    bool SetTiny##Kind##Data(std::int64_t index, std::uint32_t key, char value) {                          \
        return SetTinyData(tg::k##Kind, index, key, value);                                                \
    }                                                                                                      \
    char GetTiny##Kind##Data(std::int64_t index, std::uint32_t key) const {                                \
        return GetTinyData(tg::k##Kind, index, key);                                                       \
    }                                                                                                      \
    bool Set##Kind##Data(std::int64_t index, std::uint32_t key, const void* pValue) {                      \
        return SetData(tg::k##Kind, index, key, pValue);                                                   \
    }                                                                                                      \
    const void* Get##Kind##Data(std::int64_t index, std::uint32_t key) const {                             \
        return GetData(tg::k##Kind, index, key);                                                           \
    }                                                                                                      \
    bool Get##Kind##Data(std::int64_t index, std::uint32_t key, void* pValue) const {                      \
        return GetData(tg::k##Kind, index, key, pValue);                                                   \
    }                                                                                                      \
    bool Invalidate##Kind##Data(std::int64_t index, std::uint32_t key) {                                   \
        return InvalidateData(tg::k##Kind, index, key);                                                    \
    }                                                                                                      \
    bool AttachWork##Kind##Data(const std::string& name, std::uint32_t nSize, std::uint32_t* pKey) const { \
        return AttachWorkData(tg::k##Kind, name, nSize, pKey);                                             \
    }                                                                                                      \
    bool DetachWork##Kind##Data(std::uint32_t key) const { return DetachWorkData(tg::k##Kind, key); }      \
    bool GetWork##Kind##DataKey(const std::string& name, std::uint32_t* pKey) const {                      \
        return GetWorkDataKey(tg::k##Kind, name, pKey);                                                    \
    }                                                                                                      \
    bool GetWork##Kind##DataSize(std::uint32_t key, std::uint32_t* pnSize) const {                         \
        return GetWorkDataSize(tg::k##Kind, key, pnSize);                                                  \
    }                                                                                                      \
    bool SetWorkTiny##Kind##Data(std::int64_t index, std::uint32_t key, char value) const {                \
        return SetWorkTinyData(tg::k##Kind, index, key, value);                                            \
    }                                                                                                      \
    char GetWorkTiny##Kind##Data(std::int64_t index, std::uint32_t key) const {                            \
        return GetWorkTinyData(tg::k##Kind, index, key);                                                   \
    }                                                                                                      \
    bool SetWork##Kind##Data(std::int64_t index, std::uint32_t key, const void* pValue) const {            \
        return SetWorkData(tg::k##Kind, index, key, pValue);                                               \
    }                                                                                                      \
    const void* GetWork##Kind##Data(std::int64_t index, std::uint32_t key) const {                         \
        return GetWorkData(tg::k##Kind, index, key);                                                       \
    }                                                                                                      \
    bool GetWork##Kind##Data(std::int64_t index, std::uint32_t key, void* pValue) const {                  \
        return GetWorkData(tg::k##Kind, index, key, pValue);                                               \
    }                                                                                                      \
    bool InvalidateWork##Kind##Data(std::int64_t index, std::uint32_t key) const {                         \
        return InvalidateWorkData(tg::k##Kind, index, key);                                                \
    }

/// The normal functions for vertices or triangles: AttachVertexNormalData, GetTriangleNormal and so on.
#define OZM_TG_NORMAL_FUNCTIONS(Kind)                                                                  \
    bool Attach##Kind##NormalData(bool) { return AttachNormals(tg::k##Kind); }                         \
    bool Detach##Kind##NormalData() { return DetachNormals(tg::k##Kind); }                             \
    bool Get##Kind##Normal(std::int64_t index, float normal[3]) const {                                \
        return GetNormal(tg::k##Kind, index, normal);                                                  \
    }                                                                                                  \
    bool Set##Kind##Normal(std::int64_t index, const float normal[3]) {                                \
        return SetNormal(tg::k##Kind, index, normal);                                                  \
    }                                                                                                  \
    bool Invalidate##Kind##Normal(std::int64_t index) { return InvalidateNormal(tg::k##Kind, index); } \
    bool Get##Kind##Normal(OzmTg##Kind##It it, float normal[3]) const {                                \
        return Get##Kind##Normal(it.GetIndex(), normal);                                               \
    }                                                                                                  \
    bool Set##Kind##Normal(OzmTg##Kind##It it, const float normal[3]) {                                \
        return Set##Kind##Normal(it.GetIndex(), normal);                                               \
    }                                                                                                  \
    bool Invalidate##Kind##Normal(OzmTg##Kind##It it) { return Invalidate##Kind##Normal(it.GetIndex()); }

namespace ozn {

// Only pointers to the visitor appear in this header, so a declaration is enough here. Code that
// derives from the visitor has to include the visitor's own header.
class OzmTgMultiTrianglePrimitiveVisitor;

/// A triangle mesh with full adjacency, which may be non-manifold and of any size. OzmTriangleSet is its concrete form.
///
/// A mesh is filled by OzmTgMultiTriangleCreator or from an archive, and can then be edited. Primitives are named by
/// 64-bit global indices, which are not consecutive, stay the same while the primitive lives, and are reused after
/// it. Bad arguments never throw: the assert hook is called and the operation reports failure. Const operations may
/// fill caches, so a mesh belongs to one thread at a time. The layers it derives from describe the operations that
/// it takes over from them.
class OZN_API OzmTgMultiTriangle : protected virtual OzmTgMultiTriangleBaseWithIterativeAccess {
    using Layers = OzmTgMultiTriangleBaseWithIterativeAccess;

public:
    // Virtual through the base, so deleting a mesh through a pointer to this class also runs the
    // destructor of the concrete class.
    ~OzmTgMultiTriangle() override;

    bool IsValid() const override;
    // Declaring this name hides the overloads of the layers. The using-declaration for IsSameData
    // in the protected part brings those back, but for derived classes only, so this overload is
    // the one that outside callers see.
    virtual bool IsSameData(const OzmTgMultiTriangle& other) const;
    using Layers::IsInitialized;

    // Counts, boxes and indices.

    std::int64_t GetValidVertexCount() const { return GetValidCount(tg::kVertex, GetTopMultiSectionPart()); }
    // The top part of the section tree stands for the whole mesh. GetValidEdgeCountForInternalUse
    // runs the same count on a smaller part.
    std::int64_t GetValidEdgeCount() const { return GetValidCount(tg::kEdge, GetTopMultiSectionPart()); }
    std::int64_t GetValidTriangleCount() const { return GetValidCount(tg::kTriangle, GetTopMultiSectionPart()); }
    // The parameter decays to a pointer, so the compiler does not check its length; the caller
    // must provide room for six floats.
    bool GetMinMaxBox(float box[6]) const { return GetWholeMMBox(box); }
    using Layers::GetInt32GlobalIndex;
    using Layers::IsGlobalIndexWithinInt32;
    /// False for a vertex's instance in another section.
    bool IsValidVertex(std::int64_t vertex) const { return IsPrimitive(tg::kVertex, vertex); }
    // A global index joins a section's position and a 15-bit local index: 65541 is section 2,
    // local index 5, because 2 * 32768 + 5 = 65541.
    bool IsValidEdge(std::int64_t edge) const { return IsPrimitive(tg::kEdge, edge); }
    // Negative values are codes and the local index 32767 names nothing, so neither can be a
    // primitive. A true answer holds only until the triangle is removed; after that the same
    // number may name a new one.
    bool IsValidTriangle(std::int64_t triangle) const { return IsPrimitive(tg::kTriangle, triangle); }

    // Iteration.

    OzmTgVertexIt GetBeginVertex() const { return Layers::GetBeginVertex(); }
    // The Layers qualifier is essential in these six wrappers: without it the call would find the
    // wrapper itself and recurse without end. Declaring the names here also hides the layers'
    // forms that take a part, which are offered under the ForInternalUse names instead.
    OzmTgEdgeIt GetBeginEdge() const { return Layers::GetBeginEdge(); }
    OzmTgTriangleIt GetBeginTriangle() const { return Layers::GetBeginTriangle(); }
    OzmTgVertexIt GetEndVertex() const { return Layers::GetEndVertex(); }
    OzmTgEdgeIt GetEndEdge() const { return Layers::GetEndEdge(); }
    OzmTgTriangleIt GetEndTriangle() const { return Layers::GetEndTriangle(); }
    using Layers::GetEdgeItFromIndex;
    using Layers::GetTriangleItFromIndex;
    using Layers::GetVertexItFromIndex;

    // Overload resolution picks this form when the mesh is reached through a non-const object. The
    // visitor can then get a modifiable mesh from ModifyMultiTriangle.
    bool DoForPrimitive(OzmTgMultiTrianglePrimitiveVisitor* pVisitor);
    // Chosen for a const mesh. ModifyMultiTriangle then returns null, so a visitor that edits has
    // to test for it or be run on a non-const mesh only.
    bool DoForPrimitive(OzmTgMultiTrianglePrimitiveVisitor* pVisitor) const;

    // Sequential indices: 0, 1, 2 and so on in iteration order. The first query after an addition or a removal walks
    // the whole mesh. A number beyond the last gives 0 up to the next multiple of 65,536, and is refused from there.

    bool GetVertexSequentialIndex(std::int64_t vertex, std::int64_t* pNumber) const {
        // Goes from global index to number. The opposite direction, GetVertexGlobalIndex, is built
        // separately, so the first call to each after an edit has its own cost.
        return GetSequentialIndex(tg::kVertex, vertex, pNumber);
    }
    bool GetEdgeSequentialIndex(std::int64_t edge, std::int64_t* pNumber) const {
        return GetSequentialIndex(tg::kEdge, edge, pNumber);
    }
    bool GetTriangleSequentialIndex(std::int64_t triangle, std::int64_t* pNumber) const {
        return GetSequentialIndex(tg::kTriangle, triangle, pNumber);
    }
    bool GetVertexGlobalIndex(std::int64_t number, std::int64_t* pVertex) const {
        // A true result alone does not prove that the number names a vertex. With 70,000 vertices,
        // 0 to 69,999 name vertices, 70,000 to 131,071 give 0, and 131,072 is refused. As 0 can
        // also be a real index (section 0, local index 0), compare the number with
        // GetValidVertexCount first.
        return GetIndexOfNumber(tg::kVertex, number, pVertex);
    }
    bool GetEdgeGlobalIndex(std::int64_t number, std::int64_t* pEdge) const {
        return GetIndexOfNumber(tg::kEdge, number, pEdge);
    }
    bool GetTriangleGlobalIndex(std::int64_t number, std::int64_t* pTriangle) const {
        // Numbers follow iteration order, so adding or removing a triangle can shift the numbers
        // of others. Keep global indices across edits, not numbers.
        return GetIndexOfNumber(tg::kTriangle, number, pTriangle);
    }

    // Searches. Close the edit scopes first: they rely on boxes.

    /// All within the radius, in no useful order.
    bool GetNeighboringVertex(const float point[3], float radius, std::vector<std::uint64_t>& found) const {
        // Results are unsigned while the rest of the interface takes signed indices. Indices of
        // primitives are never negative, so converting a result to std::int64_t keeps its value.
        return SearchRadius(tg::kVertex, point, radius, found);
    }
    bool GetNeighboringTriangle(const float point[3], float radius, std::vector<std::uint64_t>& found) const {
        return SearchRadius(tg::kTriangle, point, radius, found);
    }
    /// The nearest ones, at least `range[0]` and at most `range[1]`. How many, and in what order, depends on the
    /// search before. Refused when the mesh has too few.
    bool GetNeighboringVertex(const float point[3], const std::uint32_t range[2],
                              std::vector<std::uint64_t>& found) const {
        // With a range of {4, 10}, any count from 4 to 10 is a correct answer, and a mesh of 3
        // vertices is refused. Callers that need a repeatable list must not rely on the count or
        // the order.
        return SearchCount(tg::kVertex, point, range, found);
    }
    bool GetNeighboringTriangle(const float point[3], const std::uint32_t range[2],
                                std::vector<std::uint64_t>& found) const {
        return SearchCount(tg::kTriangle, point, range, found);
    }
    /// Verifies by brute force that no other primitive is nearer than the farthest one found.
    bool CheckNeighboringVertex(const float point[3], const std::vector<std::uint64_t>& found, float* pFarthest,
                                float* pNearestOther) const {
        // The two outputs are the two sides of the comparison: the result is good when the
        // farthest found is no farther than the nearest other. The cost grows with the size of the
        // whole mesh, unlike that of a search that can use boxes to skip regions.
        return CheckNeighbors(tg::kVertex, point, found, pFarthest, pNearestOther);
    }
    bool CheckNeighboringTriangle(const float point[3], const std::vector<std::uint64_t>& found, float* pFarthest,
                                  float* pNearestOther) const {
        return CheckNeighbors(tg::kTriangle, point, found, pFarthest, pNearestOther);
    }

    // Points and adjacency.

    bool GetVertexFromEdge(std::int64_t edge, std::int64_t vertices[2]) const {
        // The last argument of the layers' function is fixed here, so callers of this class cannot
        // choose it. GetVertexFromTriangle does the same.
        return Layers::GetVertexFromEdge(edge, vertices, true);
    }
    bool GetVertexFromTriangle(std::int64_t triangle, std::int64_t vertices[3]) const {
        return Layers::GetVertexFromTriangle(triangle, vertices, true);
    }
    bool GetAllEdgeAndTriangleFromVertex(std::int64_t vertex, std::vector<std::int64_t>& edges,
                                         std::vector<std::int64_t>& triangles) const {
        // Edges and triangles come from one call, so the two lists describe the same state of the
        // mesh.
        return Layers::GetAllEdgeAndTriangleFromVertex(vertex, edges, &triangles);
    }
    bool GetAllEdgeFromVertex(std::int64_t vertex, std::vector<std::int64_t>& edges) const {
        // The null pointer says that no triangle list is wanted; the function called is the same
        // one that fills both lists.
        return Layers::GetAllEdgeAndTriangleFromVertex(vertex, edges, nullptr);
    }
    using Layers::GetAllTriangleFromEdge;
    using Layers::GetAllTriangleFromVertex;
    using Layers::GetEdgeFromTriangle;
    using Layers::GetNeighborTriangle;
    using Layers::GetNeighborTriangleN;
    using Layers::GetTrianglePoint;
    using Layers::GetVertexPoint;
    using Layers::IsEdgeFree;
    using Layers::IsEdgeNonManifold;
    using Layers::IsTriangleEdgeReverse;
    using Layers::IsVertexNonManifold;
    using Layers::IsVertexNotUsed;

    // Edits.

    bool AddVertex(const float point[3], std::int64_t* pVertex);
    // The corners are global indices, so the vertices must be in the mesh before the triangle is
    // added. Edges are not passed in or reported; GetEdgeFromTriangle gives them afterwards.
    bool AddTriangle(const std::int64_t vertices[3], std::int64_t* pTriangle);
    bool RemoveVertex(std::int64_t vertex);
    // The freed index can be given to a later triangle, so an index kept from before the removal
    // may come to name a different triangle rather than fail.
    bool RemoveTriangle(std::int64_t triangle);
    using Layers::ReverseTriangle;
    using Layers::SetPoint;
    /// A triangle is degenerate when two of its corners are the same vertex.
    bool IsDegenerateTriangleExist() const;
    // The test is on indices, not on shape: corners (5, 5, 9) are degenerate, while three
    // different vertices at the same point are not and stay in the mesh.
    bool RemoveAllDegenerateTriangle();

    using Layers::EndDetectModifiedElement;
    using Layers::ReleaseStatusNotificationCacheData;
    using Layers::SetAllPrimitiveModified;
    using Layers::StartDetectModifiedElement;

    // Attached values.

    OZM_TG_DATA_FUNCTIONS(Vertex)
    OZM_TG_DATA_FUNCTIONS(Edge)
    OZM_TG_DATA_FUNCTIONS(Triangle)
    /// Normals are work data, and a load detaches them. The flag of the Attach functions has no effect.
    OZM_TG_NORMAL_FUNCTIONS(Vertex)
    OZM_TG_NORMAL_FUNCTIONS(Triangle)
    /// These have no effect.
    ///@{
    void PushAdditionalDataTypeSet() {}
    void PopAdditionalDataTypeSet() {}
    using Layers::GetOutOfCoreManagerKey;
    using Layers::SetEnableOutOfCore;
    ///@}

    // The section tree, for sibling libraries.

    using Part = OzmTgMultiSectionPart;
    // The start for a walk down the section tree. Passing this part to the functions below covers
    // the whole mesh.
    Part GetTopMultiSectionPartForInternalUse() const { return GetTopMultiSectionPart(); }
    void GetAllLeafMultiSectionPartForInternalUse(std::vector<Part>& parts) const { GetAllLeafMultiSectionPart(parts); }
    bool GetChildMultiSectionPartForInternalUse(const Part& part, Part& first, Part& second) const {
        // Each split gives two parts, so the tree is binary. A descent goes on through both and
        // ends at the parts for which IsLeafMultiSectionPartForInternalUse is true.
        return GetChildMultiSectionPart(part, first, second);
    }
    bool GetParentMultiSectionPartForInternalUse(const Part& part, Part& parent) const {
        return GetParentMultiSectionPart(part, parent);
    }
    bool IsLeafMultiSectionPartForInternalUse(const Part& part) const { return IsLeafMultiSectionPart(part); }
    std::int64_t GetValidVertexCountForInternalUse(const Part& part) const { return GetValidCount(tg::kVertex, part); }
    std::int64_t GetValidEdgeCountForInternalUse(const Part& part) const { return GetValidCount(tg::kEdge, part); }
    std::int64_t GetValidTriangleCountForInternalUse(const Part& part) const {
        return GetValidCount(tg::kTriangle, part);
    }
    // The qualifier selects the layers' overload for a part, as the GetMinMaxBox functions of this
    // class hide it.
    bool GetMinMaxBoxForInternalUse(const Part& part, float box[6]) const { return Layers::GetMinMaxBox(part, box); }
    OzmTgVertexIt GetBeginVertexForInternalUse(const Part& part) const { return Layers::GetBeginVertex(part); }
    OzmTgEdgeIt GetBeginEdgeForInternalUse(const Part& part) const { return Layers::GetBeginEdge(part); }
    OzmTgTriangleIt GetBeginTriangleForInternalUse(const Part& part) const { return Layers::GetBeginTriangle(part); }
    // Compare this only with an iterator begun on the same part; the end of the whole mesh is a
    // different position unless the part is the last one.
    OzmTgVertexIt GetEndVertexForInternalUse(const Part& part) const { return Layers::GetEndVertex(part); }
    OzmTgEdgeIt GetEndEdgeForInternalUse(const Part& part) const { return Layers::GetEndEdge(part); }
    OzmTgTriangleIt GetEndTriangleForInternalUse(const Part& part) const { return Layers::GetEndTriangle(part); }
    bool DoForPrimitiveForInternalUse(OzmTgMultiTrianglePrimitiveVisitor* pVisitor, const Part* pPart) {
        // The shared implementation is const, so the right to modify has to travel as a separate
        // pointer. Passing `this` grants it.
        return DoForPrimitiveImpl(pVisitor, pPart, this);
    }
    bool DoForPrimitiveForInternalUse(OzmTgMultiTrianglePrimitiveVisitor* pVisitor, const Part* pPart) const {
        // The null pointer withholds the right to modify, which keeps a const mesh from reaching a
        // visitor as a modifiable one.
        return DoForPrimitiveImpl(pVisitor, pPart, nullptr);
    }

protected:
    // Protected, so a mesh is created only as part of a derived class. The layers are a virtual
    // base, so the most derived class constructs them, and any arguments given to them here would
    // be ignored.
    OzmTgMultiTriangle();

    /// Called once the bulk creator has built the mesh.
    virtual void OnCreate() {}
    // Archives hold no work data, so normals and sequential numbers cannot come back with a load.
    // A derived class that overrides this should call it as well, or the state of this level is
    // left out of the load.
    void OnPostLoad(OzmArchive& ar) override;
    // The numbering and the search caches describe particular primitives, so they have no meaning
    // for a new set. An override in a derived class should pass the call on to this one.
    void OnPrimitivesReplaced() override;
    // The source is const and the target is an existing mesh, so the caller creates the target
    // first and owns both.
    bool Duplicate_OzmTgMultiTriangle(OzmTgMultiTriangle& target) const;
    /// Has no effect.
    bool Swap_TgMultiTriangle(OzmTgMultiTriangle&) { return true; }

    bool GetMinMaxBox(std::uint32_t kind, std::uint16_t cell, float box[6]) const {
        // Supplies the top part, where GetMinMaxBoxForInternalUse lets the caller name one. Both
        // are protected, unlike the public overloads without a kind and a cell.
        return Layers::GetMinMaxBox(GetTopMultiSectionPart(), kind, cell, box);
    }
    bool GetMinMaxBoxForInternalUse(const Part& part, std::uint32_t kind, std::uint16_t cell, float box[6]) const {
        return Layers::GetMinMaxBox(part, kind, cell, box);
    }
    using Layers::IsSameData;

private:
    // As a friend it can use the private members and convert a mesh to its protected base, which
    // ordinary code cannot. Keep it in mind when renaming or moving anything private.
    friend struct OzmTgMeshAccess;

    /// The outcome of the last search by count, from which the next takes its first radius.
    struct SearchCache {
        // Belongs with the count below: the two describe one search and have to be updated
        // together. Both are 0 before the first search, when there is no earlier radius to start
        // from.
        float m_fRadius = 0;
        std::uint32_t m_nFound = 0;
    };
    /// The sequential indices of one kind. Each direction is built when it is first asked for.
    struct Numbering {
        // Makes both directions out of date at once: the flag covers index to number, and the room
        // of 0 covers number to index. The key is left alone, because the work data stays attached
        // and only its values are old. Resetting just one direction would let the two disagree
        // after an edit.
        void MarkStale() {
            m_bNumbersCurrent = false;
            m_nTableRoom = 0;
            m_zTable.clear();
        }

        // The key of the work data in which each primitive's number is stored. It has a value of
        // its own to start with, so a 0 here does not tell whether the data is attached.
        std::uint32_t m_iKey = 0;
        // Covers only the numbers stored under the key. The table has its own mark, so one
        // direction can be current while the other is still to be built.
        bool m_bNumbersCurrent = false;
        std::int64_t m_nTableRoom = 0;  ///< The table's length with its padding; 0 while it is stale.
        // The position is the sequential number and the element is the global index. A deque grows
        // in blocks, so a very large mesh does not need one contiguous allocation.
        std::deque<std::int64_t> m_zTable;
    };

    bool IsDegenerateTriangle(std::int64_t triangle) const;
    // The part limits the visit to a region of the section tree. The last parameter is either this
    // same mesh or null, and becomes what the visitor may edit.
    bool DoForPrimitiveImpl(OzmTgMultiTrianglePrimitiveVisitor* pVisitor, const Part* pPart,
                            OzmTgMultiTriangle* pModifiable) const;

    // The kind comes first and must be below tg::kKindCount, as it also serves as an index into
    // the arrays at the end of the class.
    bool SearchRadius(std::uint32_t kind, const float point[3], float radius, std::vector<std::uint64_t>& found) const;
    // Reads the cache entry of its kind and leaves a new one behind even though it is const.
    // Vertex and triangle searches have separate entries, so one does not disturb the first radius
    // of the other.
    bool SearchCount(std::uint32_t kind, const float point[3], const std::uint32_t range[2],
                     std::vector<std::uint64_t>& found) const;
    bool CheckNeighbors(std::uint32_t kind, const float point[3], const std::vector<std::uint64_t>& found,
                        float* pFarthest, float* pNearestOther) const;

    // The macro passes only the vertex and triangle kinds, so the class offers no normals for
    // edges.
    bool AttachNormals(std::uint32_t kind);
    // Drops the normals of a whole kind, where InvalidateNormal drops the value of one primitive
    // and leaves the rest attached.
    bool DetachNormals(std::uint32_t kind);
    bool GetNormal(std::uint32_t kind, std::int64_t index, float normal[3]) const;
    bool SetNormal(std::uint32_t kind, std::int64_t index, const float normal[3]);
    bool InvalidateNormal(std::uint32_t kind, std::int64_t index);

    bool GetSequentialIndex(std::uint32_t kind, std::int64_t index, std::int64_t* pNumber) const;
    bool GetIndexOfNumber(std::uint32_t kind, std::int64_t number, std::int64_t* pIndex) const;
    // Const because attaching work data does not count as changing the mesh. The data is found by
    // name, from tg::kSequentialIndexKeyNames, so data already attached under that name is taken
    // up instead of being attached twice.
    bool FindOrAttachSequentialKey(std::uint32_t kind) const;
    // Const because the numbering is mutable. Edits that add or remove primitives depend on it: a
    // number left from before would name the wrong primitive without any error.
    void InvalidateSequentialIndex() const;

    // A count, not a flag, because a callback can start another visit: it goes 1, 2, 1, 0, and a
    // flag would be cleared when the inner visit ends.
    mutable std::uint32_t m_nVisits = 0;
    // Mutable and without a lock, which is one reason why even const calls must not run on one
    // mesh from two threads.
    mutable std::array<SearchCache, tg::kKindCount> m_azSearchCache;
    mutable bool m_bNumberingInUse = false;
    mutable std::array<Numbering, tg::kKindCount> m_azNumbering;
    // An empty entry means that the kind has no normals, so no key value has to be reserved for
    // that. It is not mutable, unlike the caches above, because attaching and detaching normals
    // are non-const calls.
    std::array<std::optional<std::uint32_t>, tg::kKindCount> m_aiNormalKey;
};

/// The flag says whether the sections' contents go with the mesh. Work data is never written.
OZN_API OzmArchive& operator<<(OzmArchive& ar, const std::pair<const OzmTgMultiTriangle*, bool>& mesh);
/// Throws OzmArchiveException for a damaged mesh, and leaves the target as it was.
OZN_API OzmArchive& operator>>(OzmArchive& ar, const std::pair<OzmTgMultiTriangle*, bool>& mesh);

}  // namespace ozn

#undef OZM_TG_DATA_FUNCTIONS
#undef OZM_TG_NORMAL_FUNCTIONS
