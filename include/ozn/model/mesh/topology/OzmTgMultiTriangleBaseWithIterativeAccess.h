#pragma once

#include <cstdint>

#include "ozn/Export.h"
#include "ozn/model/mesh/edit/OzmTgMultiTriangleBaseWithPrimitiveOperation.h"
#include "ozn/model/mesh/topology/OzmTgPrimitiveIt.h"

namespace ozn {

/// The layer of a mesh that hands out iterators. The walk of a part covers its sections with their extended sections.
class OZN_API OzmTgMultiTriangleBaseWithIterativeAccess : public OzmTgMultiTriangleBaseWithPrimitiveOperation {
public:
    using Part = OzmTgMultiSectionPart;

    OzmTgVertexIt GetBeginVertex() const { return {this, GetFirstIndex(tg::kVertex, 0)}; }
    OzmTgEdgeIt GetBeginEdge() const { return {this, GetFirstIndex(tg::kEdge, 0)}; }
    OzmTgTriangleIt GetBeginTriangle() const { return {this, GetFirstIndex(tg::kTriangle, 0)}; }
    OzmTgVertexIt GetEndVertex() const { return {this, GetEndIndex()}; }
    OzmTgEdgeIt GetEndEdge() const { return {this, GetEndIndex()}; }
    OzmTgTriangleIt GetEndTriangle() const { return {this, GetEndIndex()}; }

    OzmTgVertexIt GetBeginVertex(const Part& part) const { return {this, GetBeginIndex(tg::kVertex, part)}; }
    OzmTgEdgeIt GetBeginEdge(const Part& part) const { return {this, GetBeginIndex(tg::kEdge, part)}; }
    OzmTgTriangleIt GetBeginTriangle(const Part& part) const { return {this, GetBeginIndex(tg::kTriangle, part)}; }
    OzmTgVertexIt GetEndVertex(const Part& part) const { return {this, GetEndIndex(tg::kVertex, part)}; }
    OzmTgEdgeIt GetEndEdge(const Part& part) const { return {this, GetEndIndex(tg::kEdge, part)}; }
    OzmTgTriangleIt GetEndTriangle(const Part& part) const { return {this, GetEndIndex(tg::kTriangle, part)}; }

    /// An iterator that names nothing, unless a walk would meet the index.
    OzmTgVertexIt GetVertexItFromIndex(std::int64_t index) const { return GetItFromIndex<tg::kVertex>(index); }
    OzmTgEdgeIt GetEdgeItFromIndex(std::int64_t index) const { return GetItFromIndex<tg::kEdge>(index); }
    OzmTgTriangleIt GetTriangleItFromIndex(std::int64_t index) const { return GetItFromIndex<tg::kTriangle>(index); }

    /// Calls `visit(index)` for the primitives of a kind in iteration order, until it answers false.
    template <class Visit>
    bool ForEachPrimitive(std::uint32_t kind, Visit visit) const {
        for (auto i = GetFirstIndex(kind, 0); i != GetEndIndex(); i = OzaTguGetNextPrimitive(*this, kind, i)) {
            if (!visit(i)) return false;
        }
        return true;
    }

protected:
    OzmTgMultiTriangleBaseWithIterativeAccess() = default;

private:
    /// The first primitive in or after a section.
    std::int64_t GetFirstIndex(std::uint32_t kind, std::uint64_t section) const;
    std::int64_t GetBeginIndex(std::uint32_t kind, const Part& part) const;
    std::int64_t GetEndIndex(std::uint32_t kind, const Part& part) const;
    std::int64_t GetEndIndex() const { return tg::JoinIndex(GetSectionCount(), 0) - 1; }
    template <std::uint32_t Kind>
    OzmTgPrimitiveIt<Kind> GetItFromIndex(std::int64_t index) const {
        return IsPrimitive(Kind, index) ? OzmTgPrimitiveIt<Kind>(this, index) : OzmTgPrimitiveIt<Kind>();
    }
};

}  // namespace ozn
