#pragma once

#include <cstdint>
#include <vector>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/representation/OzmCompRepChildElement.h"
#include "ozn/support/Vector.h"

namespace ozn {

enum OzmPolylineSetType : std::int32_t {
    OZM_POLYLINE_SET_TYPE_POINT_ARRAY = 0,  ///< Each polyline has its own points.
    OZM_POLYLINE_SET_TYPE_INDEX_ARRAY = 1,  ///< The polylines name points that they share.
};

/// The wires of a representation.
///
/// Polylines and vertices are numbered from 1, in the order added. An operation that lists items returns the full
/// count and writes no more than it has room for; call it with 0 and a null array to learn the count.
class OZN_API OzmMultiPolyline : public OzmCompRepChildElement {
    OZM_DECLARE_CLASS(OzmMultiPolyline, OzmCompRepChildElement);

public:
    OzmPolylineSetType GetPolylineSetType() const { return m_eType; }
    /// Also empties the element.
    void InitializePolylineSet(OzmPolylineSetType eType);
    void Clear();
    void ReservePolyline(std::uint64_t nCount);
    void ReserveVertex(std::uint64_t nCount);

    /// Starts a polyline, and returns its index.
    std::int64_t AddPolyline();
    /// For the point-array kind. Returns the vertex's index.
    std::int64_t AddVertexForLastPolyline(_qh_vec zPoint);
    /// For the index-array kind. The index given to the second is not checked, so the vertex may be added later.
    std::int64_t AddVertex(_qh_vec zPoint);
    void AddVertexForLastPolyline(std::int64_t iVertex);

    std::uint64_t GetAllPolylineIndex(std::uint64_t nAllocatedIndex, std::int64_t* aiIndex) const;
    std::uint64_t GetAllVertexIndex(std::uint64_t nAllocatedIndex, std::int64_t* aiIndex) const;
    /// Throws std::out_of_range when there is no such vertex.
    _qh_vec GetVertexCoord(std::int64_t iVertex) const;
    std::uint64_t GetAllVertexIndexInPolyline(std::int64_t iPolyline, std::uint64_t nAllocatedIndex,
                                              std::int64_t* aiIndex) const;
    std::uint64_t GetAllCoordInPolyline(std::int64_t iPolyline, std::uint64_t nAllocated, _qh_vec* aPoint) const;
    /// The number of bits that the element's indices need.
    std::int32_t GetRequiredIndexSizeForNoxInternalUse() const;

    /// Marks for the application's unloading. They are not stored, undone or copied.
    bool IsUnloadedElement() const { return m_bUnloaded; }
    void SetUnloadedElement(bool bUnloaded) { m_bUnloaded = bUnloaded; }
    std::int32_t GetUnloadingIdForNoxInternalUse() const { return m_iUnloadingId; }
    void SetUnloadingIdForNoxInternalUse(std::int32_t iId) { m_iUnloadingId = iId; }

    void SerializeContents(OzmArchive& ar) override;

protected:
    OzmMultiPolyline();
    ~OzmMultiPolyline() override;

    void OnTransform(double dZeroTol, const double* adMatrix) override;
    OzmCompRepChildElementPtr OnCreateCloneInto(const OzmCompRepPtr& pzNewOwner, OzmElementMap* pzElementMap) override;

private:
    /// Announces a change of one of the three arrays.
    template <class Array>
    Array& Modify(Array& zArray);
    bool IsIndexed() const { return m_eType == OZM_POLYLINE_SET_TYPE_INDEX_ARRAY; }
    bool IsKnownType() const { return IsIndexed() || m_eType == OZM_POLYLINE_SET_TYPE_POINT_ARRAY; }
    std::int64_t GetTVertexCount() const;
    std::int64_t GetPolylineTVertexIndexBegin(std::int64_t iPolyline) const;
    std::int64_t GetPolylineTVertexIndexEnd(std::int64_t iPolyline) const;
    /// Lists `convert(vertex index)` for the vertices along a polyline.
    template <class Item, class Convert>
    std::uint64_t ListPolyline(std::int64_t iPolyline, std::uint64_t nAllocated, Item* aItem, Convert convert) const;
    void CheckLoadedArrays() const;

    OzmPolylineSetType m_eType = OZM_POLYLINE_SET_TYPE_POINT_ARRAY;
    // Entry 0 of each array is reserved. In the point-array kind a t-vertex is its vertex, and their array is empty.
    std::vector<_qh_vec> m_zCoordinates;
    std::vector<std::int64_t> m_zTVertices;  ///< The vertex of each.
    std::vector<std::int64_t> m_zPolylines;  ///< The first t-vertex of each.
    bool m_bUnloaded = false;
    std::int32_t m_iUnloadingId = 0;
};

}  // namespace ozn
