#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "ozn/Export.h"
#include "ozn/model/mesh/section/OzmTgIndex.h"

namespace ozn {

class OzmTgMultiTriangle;
class OzmTgMultiTriangleBaseWithPrimitiveAccess;

/// What the temporary sets and maps over the primitives of a mesh have in common. They are ordered by global index.
///
/// The first seven sets and the first seven maps of a kind are "native": they keep their members in the mesh's work
/// data, refuse an index that names no record, and lose a member that is deleted, though it stays counted. Further
/// ones keep a tree of their own. None may outlive its mesh, or a load into it.
class OZN_API OzmMultiTrianglePrimitiveCollection {
public:
    OzmMultiTrianglePrimitiveCollection(const OzmMultiTrianglePrimitiveCollection&) = delete;
    OzmMultiTrianglePrimitiveCollection& operator=(const OzmMultiTrianglePrimitiveCollection&) = delete;
    virtual ~OzmMultiTrianglePrimitiveCollection();

    void erase(std::int64_t index);
    /// Also gives the native slot back, until the next operation takes one.
    void clear();
    /// The index if it is a member, else the end index.
    std::int64_t find(std::int64_t index) const;
    std::int64_t get_begin_index() const;
    /// Unless native, the index must be a member.
    std::int64_t get_next_index(std::int64_t index) const;
    std::int64_t get_end_index() const;
    std::uint64_t size() const;
    bool empty() const { return size() == 0; }
    bool native() const;

protected:
    /// Throws OzuRuntimeError for a null mesh.
    OzmMultiTrianglePrimitiveCollection(const OzmTgMultiTriangle* pzTri, std::uint32_t kind, bool bMap,
                                        std::uint32_t nValueSize);

    bool Insert(std::int64_t index, const void* pValue);
    const void* GetValue(std::int64_t index) const;

private:
    void activate() const;
    std::uint32_t GetSlot() const { return static_cast<std::uint32_t>(m_iSlot); }
    void SetNativeFlag(std::int64_t index, bool bMember);
    std::int64_t GetNextNative(std::int64_t index) const;

    const OzmTgMultiTriangleBaseWithPrimitiveAccess* m_pMesh = nullptr;
    std::uint32_t m_iKind;
    bool m_bMap;
    std::uint32_t m_nValueSize;
    mutable bool m_bActivated = false;
    mutable std::int32_t m_iSlot = -1;
    std::uint64_t m_nNativeMembers = 0;
    std::map<std::int64_t, std::vector<unsigned char>> m_zTree;
};

class OzmMultiTrianglePrimitiveSet : public OzmMultiTrianglePrimitiveCollection {
public:
    /// True for a new member.
    bool insert(std::int64_t index) { return Insert(index, nullptr); }

protected:
    OzmMultiTrianglePrimitiveSet(const OzmTgMultiTriangle* pzTri, std::uint32_t kind)
        : OzmMultiTrianglePrimitiveCollection(pzTri, kind, false, 0) {}
};

/// Keeps a fixed number of bytes for each member.
class OzmMultiTrianglePrimitiveMap : public OzmMultiTrianglePrimitiveCollection {
public:
    /// Stores the value in any case, but answers true only for a new member.
    bool insert(std::int64_t index, const void* pValue) { return Insert(index, pValue); }
    /// Null when there is no value; a native map still has that of an erased member. Good until the next change.
    const void* get_data(std::int64_t index) const { return GetValue(index); }

protected:
    OzmMultiTrianglePrimitiveMap(const OzmTgMultiTriangle* pzTri, std::uint32_t kind, std::uint32_t nValueSize)
        : OzmMultiTrianglePrimitiveCollection(pzTri, kind, true, nValueSize) {}
};

template <std::uint32_t Kind>
class OzmMultiTriangleSetOf : public OzmMultiTrianglePrimitiveSet {
public:
    explicit OzmMultiTriangleSetOf(const OzmTgMultiTriangle* pzTri) : OzmMultiTrianglePrimitiveSet(pzTri, Kind) {}
};

template <std::uint32_t Kind>
class OzmMultiTriangleMapOf : public OzmMultiTrianglePrimitiveMap {
public:
    OzmMultiTriangleMapOf(const OzmTgMultiTriangle* pzTri, std::uint32_t nValueSize)
        : OzmMultiTrianglePrimitiveMap(pzTri, Kind, nValueSize) {}
};

using OzmMultiTriangleVertexSet = OzmMultiTriangleSetOf<tg::kVertex>;
using OzmMultiTriangleEdgeSet = OzmMultiTriangleSetOf<tg::kEdge>;
using OzmMultiTriangleTriangleSet = OzmMultiTriangleSetOf<tg::kTriangle>;
using OzmMultiTriangleVertexMap = OzmMultiTriangleMapOf<tg::kVertex>;
using OzmMultiTriangleEdgeMap = OzmMultiTriangleMapOf<tg::kEdge>;
using OzmMultiTriangleTriangleMap = OzmMultiTriangleMapOf<tg::kTriangle>;

}  // namespace ozn
