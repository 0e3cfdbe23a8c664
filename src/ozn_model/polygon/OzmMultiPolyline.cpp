/*
 * Stores many polylines in shared flat arrays, each polyline given only by the number of its first
 * corner. In a point-array set the corners are the coordinates themselves; in an index-array set
 * they are vertex numbers in m_zTVertices, so polylines can share points. Slot 0 of the arrays in
 * use is a placeholder, which lets numbers from 1 serve directly as positions. Building only ever
 * appends to the last polyline: call InitializePolylineSet, then AddPolyline, then add its corners
 * before the next AddPolyline.
 */
#include "ozn/model/polygon/OzmMultiPolyline.h"

#include <algorithm>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/element/OzmElementMap.h"
#include "ozn/model/polygon/OzmPolygonIndexUtil.h"
#include "ozn/model/representation/OzaHandleCompRep.h"
#include "ozn_model/polygon/PolygonSetSupport.h"

namespace ozn {

// Creates the placeholders at position 0. m_zTVertices stays empty until Clear runs for an indexed
// set.
OzmMultiPolyline::OzmMultiPolyline() : m_zCoordinates(1), m_zPolylines(1) {}

OzmMultiPolyline::~OzmMultiPolyline() = default;

// ---- Building ----

template <class Array>
Array& OzmMultiPolyline::Modify(Array& zArray) {
    // Announces a change and only then hands out the array, so the write has to follow the call.
    // Each array that is changed needs its own call.
    PreChange();
    NotifyViewChanging();
    return zArray;
}

void OzmMultiPolyline::InitializePolylineSet(OzmPolylineSetType eType) try {
    PreChange();
    // Set before Clear, which asks for the type to decide whether m_zTVertices gets a placeholder.
    m_eType = eType;
    Clear();
} catch (...) {
    RethrowLogged("OzmMultiPolyline::InitializePolylineSet");
}

void OzmMultiPolyline::Clear() try {
    // The polylines first, so that a listener never finds one that runs beyond its points.
    Modify(m_zPolylines).assign(1, 0);
    // A point-array set leaves this array empty, since its corners are the coordinates.
    Modify(m_zTVertices).assign(IsIndexed() ? 1 : 0, 0);
    Modify(m_zCoordinates).assign(1, {});
} catch (...) {
    RethrowLogged("OzmMultiPolyline::Clear");
}

// One more than asked for, to make room for the placeholder.
void OzmMultiPolyline::ReservePolyline(std::uint64_t nCount) { Modify(m_zPolylines).reserve(nCount + 1); }

void OzmMultiPolyline::ReserveVertex(std::uint64_t nCount) {
    Modify(m_zCoordinates).reserve(nCount + 1);
    if (IsIndexed()) Modify(m_zTVertices).reserve(nCount + 1);
}

// The new polyline starts where the corners end at present, so it is empty until corners are
// added. In a fresh set the first one starts at 1; after two corners the next one starts at 3. The
// count is taken first, so an unknown type is refused before anything changes.
std::int64_t OzmMultiPolyline::AddPolyline() try {
    const std::int64_t iFirst = GetTVertexCount();
    Modify(m_zPolylines).push_back(iFirst);
    return std::ssize(m_zPolylines) - 1;
} catch (...) {
    RethrowLogged("OzmMultiPolyline::AddPolyline");
}

// The point falls to the last polyline because that one runs to the end of the array. Points added
// before the first AddPolyline lie ahead of its start and belong to no polyline.
std::int64_t OzmMultiPolyline::AddVertexForLastPolyline(_qh_vec zPoint) try {
    OZN_ASSERT(GetPolylineSetType() == OZM_POLYLINE_SET_TYPE_POINT_ARRAY);
    Modify(m_zCoordinates).push_back(zPoint);
    return std::ssize(m_zCoordinates) - 1;
} catch (...) {
    RethrowLogged("OzmMultiPolyline::AddVertexForLastPolyline");
}

// Adds to the shared table only; the point is part of no polyline until its returned number is
// passed to AddVertexForLastPolyline.
std::int64_t OzmMultiPolyline::AddVertex(_qh_vec zPoint) try {
    OZN_ASSERT(GetPolylineSetType() == OZM_POLYLINE_SET_TYPE_INDEX_ARRAY);
    Modify(m_zCoordinates).push_back(zPoint);
    return std::ssize(m_zCoordinates) - 1;
} catch (...) {
    RethrowLogged("OzmMultiPolyline::AddVertex");
}

// A vertex may appear more than once: the numbers 1, 2, 3, 1 close a triangle without storing a
// point twice.
void OzmMultiPolyline::AddVertexForLastPolyline(std::int64_t iVertex) try {
    OZN_ASSERT(GetPolylineSetType() == OZM_POLYLINE_SET_TYPE_INDEX_ARRAY);
    Modify(m_zTVertices).push_back(iVertex);
} catch (...) {
    RethrowLogged("OzmMultiPolyline::AddVertexForLastPolyline");
}

// ---- Queries ----

std::int64_t OzmMultiPolyline::GetTVertexCount() const {
    OZN_REQUIRE(IsKnownType(), "Invalid container type");
    return IsIndexed() ? std::ssize(m_zTVertices) : std::ssize(m_zCoordinates);
}

std::int64_t OzmMultiPolyline::GetPolylineTVertexIndexBegin(std::int64_t iPolyline) const {
    return CheckedAt(m_zPolylines, iPolyline);
}

// A polyline ends where the next one starts, and the last one ends with the corners. With the
// starts {0, 1, 3} and a count of 6, polyline 1 has corners 1 and 2, and polyline 2 has 3, 4 and
// 5.
std::int64_t OzmMultiPolyline::GetPolylineTVertexIndexEnd(std::int64_t iPolyline) const {
    return iPolyline + 1 == std::ssize(m_zPolylines) ? GetTVertexCount() : CheckedAt(m_zPolylines, iPolyline + 1);
}

std::uint64_t OzmMultiPolyline::GetAllPolylineIndex(std::uint64_t nAllocatedIndex, std::int64_t* aiIndex) const try {
    // The size includes the placeholder and the end is excluded, so no + 1 is needed: three slots
    // give the numbers 1 and 2.
    return OzmPolygonIndexUtil::FillIndexRange(1, std::ssize(m_zPolylines), nAllocatedIndex, aiIndex);
} catch (...) {
    RethrowLogged("OzmMultiPolyline::GetAllPolylineIndex");
}

std::uint64_t OzmMultiPolyline::GetAllVertexIndex(std::uint64_t nAllocatedIndex, std::int64_t* aiIndex) const try {
    return OzmPolygonIndexUtil::FillIndexRange(1, std::ssize(m_zCoordinates), nAllocatedIndex, aiIndex);
} catch (...) {
    RethrowLogged("OzmMultiPolyline::GetAllVertexIndex");
}

_qh_vec OzmMultiPolyline::GetVertexCoord(std::int64_t iVertex) const { return CheckedAt(m_zCoordinates, iVertex); }

// Serves both list methods; convert turns a vertex number into what is written. It writes no more
// than nAllocated items but returns the full number of corners, so a call with 0 and null tells
// the size needed. Three corners with room for two write 2 items and return 3.
template <class Item, class Convert>
std::uint64_t OzmMultiPolyline::ListPolyline(std::int64_t iPolyline, std::uint64_t nAllocated, Item* aItem,
                                             Convert convert) const {
    // Number 0 is the placeholder and not a polyline.
    OZN_ASSERT(iPolyline > 0);
    OZN_REQUIRE(IsKnownType(), "Unexpected container type.");
    OZN_REQUIRE(nAllocated == 0 || aItem, "nAllocatedIndex == 0 || aiIndex != NULL");
    const std::int64_t iTVtxBegin = GetPolylineTVertexIndexBegin(iPolyline);
    const std::int64_t iTVtxEnd = GetPolylineTVertexIndexEnd(iPolyline);
    // A negative difference would turn into a huge count in the unsigned cast below.
    OZN_ASSERT(iTVtxBegin <= iTVtxEnd);

    const auto nCount = static_cast<std::uint64_t>(iTVtxEnd - iTVtxBegin);
    for (std::uint64_t i = 0; i < std::min(nAllocated, nCount); ++i) {
        const std::int64_t iTVertex = iTVtxBegin + static_cast<std::int64_t>(i);
        // In a point-array set the corner number already is the vertex number.
        aItem[i] = convert(IsIndexed() ? CheckedAt(m_zTVertices, iTVertex) : iTVertex);
    }
    return nCount;
}

std::uint64_t OzmMultiPolyline::GetAllVertexIndexInPolyline(std::int64_t iPolyline, std::uint64_t nAllocatedIndex,
                                                            std::int64_t* aiIndex) const try {
    return ListPolyline(iPolyline, nAllocatedIndex, aiIndex, [](std::int64_t iVertex) { return iVertex; });
} catch (...) {
    RethrowLogged("OzmMultiPolyline::GetAllVertexIndexInPolyline");
}

std::uint64_t OzmMultiPolyline::GetAllCoordInPolyline(std::int64_t iPolyline, std::uint64_t nAllocated,
                                                      _qh_vec* aPoint) const try {
    return ListPolyline(iPolyline, nAllocated, aPoint,
                        [this](std::int64_t iVertex) { return GetVertexCoord(iVertex); });
} catch (...) {
    RethrowLogged("OzmMultiPolyline::GetAllCoordInPolyline");
}

// The largest array decides, with its placeholder counted.
std::int32_t OzmMultiPolyline::GetRequiredIndexSizeForNoxInternalUse() const {
    return OzmPolygonIndexUtil::GetBitLength(
        std::max({m_zCoordinates.size(), m_zTVertices.size(), m_zPolylines.size()}));
}

// ---- The whole element ----

void OzmMultiPolyline::OnTransform(double dZeroTol, const double* adMatrix) try {
    // Polylines and corners refer to points by number, so moving the coordinates is enough.
    TransformPoints(Modify(m_zCoordinates), dZeroTol, adMatrix);
    TransformProperties(dZeroTol, adMatrix);
} catch (...) {
    RethrowLogged("OzmMultiPolyline::OnTransform");
}

OzmCompRepChildElementPtr OzmMultiPolyline::OnCreateCloneInto(const OzmCompRepPtr& pzNewOwner,
                                                              OzmElementMap* pzElementMap) try {
    const OzmMultiPolylinePtr pzClone = OzaCreateMultiPolyline(pzNewOwner, m_eType);
    // Points go first and polylines last, so the clone never holds a polyline that runs beyond its
    // points. Clear works in the opposite order for the same reason.
    pzClone->Modify(pzClone->m_zCoordinates) = m_zCoordinates;
    pzClone->Modify(pzClone->m_zTVertices) = m_zTVertices;
    pzClone->Modify(pzClone->m_zPolylines) = m_zPolylines;
    pzClone->CopyPropertiesFrom(this);
    if (pzElementMap) pzElementMap->InsertElement(this, pzClone);
    return pzClone;
} catch (...) {
    RethrowLogged("OzmMultiPolyline::OnCreateCloneInto");
}

void OzmMultiPolyline::SerializeContents(OzmArchive& ar) try {
    OzmElement::SerializeContents(ar);
    if (ar.IsStoring()) {
        ar << static_cast<std::int32_t>(m_eType) << m_zCoordinates;
        OzaWriteIntptrVector(ar, m_zTVertices);
        OzaWriteIntptrVector(ar, m_zPolylines);
    } else {
        // The order of reading must match the branch above. CheckLoadedArrays needs the type as
        // well as the arrays, so it runs last, and undo data is taken over without it.
        m_eType = OzmPolylineSetType{ar.ReadValue<std::int32_t>()};
        ar >> m_zCoordinates;
        OzaReadIntptrVector(ar, m_zTVertices);
        OzaReadIntptrVector(ar, m_zPolylines);
        if (!ar.IsUndoing()) CheckLoadedArrays();
    }
} catch (...) {
    RethrowLogged("OzmMultiPolyline::SerializeContents");
}

/// An unknown type passes: the operations that depend on the type refuse it.
void OzmMultiPolyline::CheckLoadedArrays() const {
    // The placeholders must be there; an empty array would shift the numbering and make the counts
    // wrong.
    OZN_ASSERT(!m_zCoordinates.empty() && !m_zPolylines.empty());
    OZN_ASSERT(!IsIndexed() || !m_zTVertices.empty());
    // Sorted starts ensure that no polyline ends before it begins, which ListPolyline asserts.
    OZN_ASSERT(m_zPolylines.front() >= 0 && std::ranges::is_sorted(m_zPolylines));
    // With the starts sorted, testing the last one covers them all. It may equal the count, which
    // means an empty last polyline. The type is tested first because GetTVertexCount refuses an
    // unknown one.
    OZN_ASSERT(!IsKnownType() || m_zPolylines.back() <= GetTVertexCount());
}

}  // namespace ozn
