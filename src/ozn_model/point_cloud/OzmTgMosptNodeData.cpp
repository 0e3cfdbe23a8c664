/*
 * Packs the arrays of point cloud nodes into single swap records, unpacks them again, and hands
 * points to drawing code whether or not they are in memory. A record is a row of 64-bit element
 * counts followed by the raw bytes of the arrays, so a payload's OnStore and OnLoad must list the
 * same arrays in the same order. StoreArrays remembers the counts for LoadArrays to compare, and
 * the point payloads also remember byte offsets through NoteStored. With these offsets the drawing
 * methods read a stored record without loading the payload.
 */
#include "ozn/model/point_cloud/OzmTgMosptNodeData.h"

#include <algorithm>
#include <memory>

#include "ozn/model/mesh/data/OzmTgAssert.h"
#include "ozn_model/point_cloud/PointGeometry.h"

namespace ozn {
namespace {

// Both point payloads store four arrays, so their records open with four counts, 32 bytes. Storing
// another array in either one shifts the data and must change this value too.
constexpr std::uint64_t POINT_HEADER_BYTES = 4 * sizeof(std::uint64_t);
constexpr std::uint64_t VECTOR_BYTES = 3 * sizeof(float);
constexpr std::uint64_t COLOR_BYTES = 4;

template <class T>
std::uint64_t st_ByteCount(const std::vector<T>& items) {
    return items.size() * sizeof(T);
}

template <class T>
void st_Append(std::vector<T>& to, const std::vector<T>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

template <class T>
T* st_DataOrNull(std::vector<T>& items) {
    return items.empty() ? nullptr : items.data();
}

// Swapping with a temporary gives the memory back, whereas clear() would keep the capacity. The
// result is always true, so that OnClear can return it directly.
template <class... T>
bool st_Release(std::vector<T>&... arrays) {
    (std::vector<T>().swap(arrays), ...);
    return true;
}

// The product is cut to a whole number: 1000 bytes become 1050 with a factor of 1.05. Sizes above
// 2^53 lose their lowest digits in the double.
std::uint64_t st_Scale(std::uint64_t nSize, double factor) {
    return static_cast<std::uint64_t>(static_cast<double>(nSize) * factor);
}

}  // namespace

// Both sides must carry the same optional arrays. Appending 5 points without normals to 10 with
// them leaves 45 coordinates but 30 normal values, which IsConsistent rejects.
void OzmTgPointArrays::Append(const OzmTgPointArrays& other) {
    st_Append(m_vPoint, other.m_vPoint);
    st_Append(m_vNormal, other.m_vNormal);
    st_Append(m_vColor, other.m_vColor);
    st_Append(m_vOrgIndex, other.m_vOrgIndex);
}

OzmTgPointArrays OzmTgPointArrays::Gather(const std::vector<std::uint32_t>& order) const {
    return {cloud::Gather<3>(m_vPoint, order), cloud::Gather<3>(m_vNormal, order), cloud::Gather<4>(m_vColor, order),
            cloud::Gather<1>(m_vOrgIndex, order)};
}

bool OzmTgPointArrays::IsConsistent() const {
    return m_vPoint.size() % 3 == 0 && (m_vNormal.empty() || m_vNormal.size() == m_vPoint.size()) &&
           (m_vColor.empty() || m_vColor.size() == 4 * GetCount());
}

// The arrays must match the flags exactly: normals that are present but not wanted fail just as
// missing ones do. Without points, any flags are met.
bool OzmTgPointArrays::Keeps(bool bNormal, bool bColor) const {
    return m_vPoint.empty() || (m_vNormal.empty() != bNormal && m_vColor.empty() != bColor);
}

template <class... T>
bool OzmTgArrayPayload::StoreArrays(const std::vector<T>&... arrays) {
    static_assert(sizeof...(T) <= kMaxArrays);
    const std::uint64_t aCount[] = {arrays.size()...};
    // The fold starts with the size of the counts. Ten points with nothing else in a point payload
    // take 32 + 120 = 152 bytes.
    const std::uint64_t nSize = (sizeof aCount + ... + st_ByteCount(arrays));
    const auto pRecord = std::make_unique_for_overwrite<char[]>(nSize);
    char* pNext = pRecord.get();
    const auto put = [&](const void* pBytes, std::uint64_t nBytes) {
        pNext = std::copy_n(static_cast<const char*>(pBytes), nBytes, pNext);
    };
    put(aCount, sizeof aCount);
    (put(arrays.data(), st_ByteCount(arrays)), ...);
    if (!StoreData(pRecord.get(), nSize)) return Refuse();
    // Noted only after the store has succeeded, so the remembered counts keep describing the last
    // record that was written.
    std::copy_n(aCount, sizeof...(T), m_aStoredCount);
    return true;
}

template <class... T>
bool OzmTgArrayPayload::LoadArrays(std::vector<T>&... arrays) {
    // With no stored data there is nothing to read. This is a success and leaves the arrays as
    // they are.
    if (GetDataSize() == 0) return true;
    std::uint64_t aCount[sizeof...(T)];
    if (GetDataSize() < sizeof aCount || !LoadData(aCount, sizeof aCount)) return Refuse();
    if (!std::equal(aCount, aCount + sizeof...(T), m_aStoredCount)) return Refuse();

    const std::uint64_t aElementSize[] = {sizeof(T)...};
    std::uint64_t aOffset[sizeof...(T)];
    std::uint64_t aSize[sizeof...(T)];
    std::uint64_t end = sizeof aCount;
    for (std::size_t i = 0; i < sizeof...(T); ++i) {
        // An element takes at least one byte, so no valid count exceeds the record size. Checking
        // this before the multiplication and the resize keeps a damaged count from causing a huge
        // allocation.
        if (aCount[i] > GetDataSize()) return Refuse();
        aOffset[i] = end;
        aSize[i] = aCount[i] * aElementSize[i];
        end += aSize[i];
    }
    // The counts must account for every byte of the record, so one that is too short or too long
    // is refused before anything is allocated.
    if (end != GetDataSize()) return Refuse();

    // Read into new arrays, so that a failure changes nothing.
    const auto readInto = [&](std::vector<T>... loaded) {
        // A comma fold runs from left to right, so each array takes its own count. The buffer
        // addresses are taken afterwards, because resizing moves the data.
        const std::uint64_t* pCount = aCount;
        (loaded.resize(*pCount++), ...);
        void* const apBuffer[] = {loaded.data()...};
        if (!ReadDataPartially(sizeof...(T), aOffset, aSize, apBuffer)) return Refuse();
        (arrays.swap(loaded), ...);
        return true;
    };
    return readInto(std::vector<T>()...);
}

// Offset 0 stands for an absent array, which is unambiguous because the counts occupy the start of
// the record. For 10 points with normals and colors and a pointOffset of 32, the normals start at
// 152 and the colors at 272.
void OzmTgPointPayload::NoteStored(std::uint64_t pointOffset) {
    const std::uint64_t normalOffset = pointOffset + st_ByteCount(m_zArrays.m_vPoint);
    const std::uint64_t colorOffset = normalOffset + st_ByteCount(m_zArrays.m_vNormal);
    m_zStored = {m_zArrays.GetCount(), pointOffset, m_zArrays.m_vNormal.empty() ? 0 : normalOffset,
                 m_zArrays.m_vColor.empty() ? 0 : colorOffset};
}

// Copies the first nPoints points. A null buffer skips that attribute, while a buffer for an
// attribute that the node lacks is refused.
bool OzmTgPointPayload::GetPointDrawData(std::uint32_t nPoints, float* aPoint, float* aNormal,
                                         std::uint8_t* aColor) const {
    if (nPoints == 0) return true;
    const std::size_t n = nPoints;
    if (IsInMemory()) {
        if (n > m_zArrays.GetCount()) return Refuse();
        if ((aNormal && m_zArrays.m_vNormal.empty()) || (aColor && m_zArrays.m_vColor.empty())) return Refuse();
        if (aPoint) std::copy_n(m_zArrays.m_vPoint.data(), 3 * n, aPoint);
        if (aNormal) std::copy_n(m_zArrays.m_vNormal.data(), 3 * n, aNormal);
        if (aColor) std::copy_n(m_zArrays.m_vColor.data(), 4 * n, aColor);
        return true;
    }
    if (n > m_zStored.nPoints || (aNormal && !m_zStored.normal) || (aColor && !m_zStored.color)) return Refuse();
    const std::uint64_t aOffset[] = {m_zStored.point, m_zStored.normal, m_zStored.color};
    // A size of 0 goes with each null buffer, so the three entries keep their places and nothing
    // is asked for that attribute.
    const std::uint64_t aSize[] = {aPoint ? n * VECTOR_BYTES : 0, aNormal ? n * VECTOR_BYTES : 0,
                                   aColor ? n * COLOR_BYTES : 0};
    void* const apBuffer[] = {aPoint, aNormal, aColor};
    return ReadDataPartially(std::size(apBuffer), aOffset, aSize, apBuffer) || Refuse();
}

// Zero points succeed without a call to pfnDraw. Otherwise the callback gets null for absent
// normals or colors, and its result is returned.
bool OzmTgPointPayload::AccessRawPointDrawData(std::uint32_t nPoints, void* pUser, OzmTgDrawDataCB pfnDraw) const {
    if (nPoints == 0) return true;
    if (!pfnDraw || nPoints > (IsInMemory() ? m_zArrays.GetCount() : m_zStored.nPoints)) return Refuse();
    if (!IsInMemory()) return AccessStoredPoints(nPoints, pUser, pfnDraw);
    // The callback's signature is not const, though it only reads.
    auto& arrays = const_cast<OzmTgPointArrays&>(m_zArrays);
    return pfnDraw(pUser, nPoints, arrays.m_vPoint.data(), st_DataOrNull(arrays.m_vNormal),
                   st_DataOrNull(arrays.m_vColor));
}

bool OzmTgPointPayload::AccessStoredPoints(std::uint32_t nPoints, void* pUser, OzmTgDrawDataCB pfnDraw) const {
    constexpr std::int32_t FOR_READING = 1;
    void* pView = nullptr;
    std::uint64_t nViewSize = 0;
    if (GetDirectData(FOR_READING, &pView, &nViewSize)) {
        // Holds the view until this block is left, so it outlasts the callback, which works
        // directly on the mapped bytes. A misaligned view is released before the copying path
        // below starts.
        const OzmTgAutoReleaseDirectData release(this);
        // Records start at any byte of the swap file.
        if (reinterpret_cast<std::uintptr_t>(pView) % alignof(float) == 0) {
            const auto at = [pView](std::uint64_t offset) -> void* {
                return offset ? static_cast<char*>(pView) + offset : nullptr;
            };
            return pfnDraw(pUser, nPoints, static_cast<float*>(at(m_zStored.point)),
                           static_cast<float*>(at(m_zStored.normal)), static_cast<std::uint8_t*>(at(m_zStored.color)));
        }
    }
    const std::size_t n = nPoints;
    // Reached when there is no direct view or its floats would be misaligned. The copies live only
    // until the callback returns, so it must not keep the pointers.
    std::vector<float> points(3 * n);
    std::vector<float> normals(m_zStored.normal ? 3 * n : 0);
    std::vector<std::uint8_t> colors(m_zStored.color ? 4 * n : 0);
    return GetPointDrawData(nPoints, points.data(), st_DataOrNull(normals), st_DataOrNull(colors)) &&
           pfnDraw(pUser, nPoints, points.data(), st_DataOrNull(normals), st_DataOrNull(colors));
}

bool OzmTgMosptNodePointData::OnLoad() {
    return LoadArrays(m_vWork, m_zArrays.m_vPoint, m_zArrays.m_vNormal, m_zArrays.m_vColor);
}

bool OzmTgMosptNodePointData::OnStore() {
    if (!StoreArrays(m_vWork, m_zArrays.m_vPoint, m_zArrays.m_vNormal, m_zArrays.m_vColor)) return false;
    // m_vWork comes first in this record, so the points start after it. The offsets are noted only
    // once the store has succeeded, while the arrays still have the lengths that were written.
    NoteStored(POINT_HEADER_BYTES + st_ByteCount(m_vWork));
    return true;
}

bool OzmTgMosptNodePointData::OnClear() {
    m_zArrays = {};
    return st_Release(m_vWork);
}

std::uint64_t OzmTgMosptNodePointData::DecideFileSize(std::uint64_t nSize) { return st_Scale(nSize, 1.05); }

bool OzmTgMosptNodeExPointData::OnLoad() {
    return LoadArrays(m_zArrays.m_vPoint, m_zArrays.m_vNormal, m_zArrays.m_vColor, m_zArrays.m_vOrgIndex);
}

bool OzmTgMosptNodeExPointData::OnStore() {
    if (!StoreArrays(m_zArrays.m_vPoint, m_zArrays.m_vNormal, m_zArrays.m_vColor, m_zArrays.m_vOrgIndex)) return false;
    NoteStored(POINT_HEADER_BYTES);
    return true;
}

bool OzmTgMosptNodeExPointData::OnClear() {
    m_zArrays = {};
    return true;
}

std::uint64_t OzmTgMosptNodeExPointData::DecideFileSize(std::uint64_t nSize) { return st_Scale(nSize, 2.0); }

// LoadArrays has already swapped the new arrays in when their content is checked, so a failed
// check must release them again, or later searches would use them.
bool OzmTgMosptNodeSearchData::OnLoad() {
    if (!LoadArrays(m_vSortedIndex, m_vCellEnd, m_vPlane)) return false;
    if (CanBeFollowed()) return true;
    st_Release(m_vSortedIndex, m_vCellEnd, m_vPlane);
    return Refuse();
}

// Tells whether the indices are a permutation and the cell ends stay within them. As many indices
// as points, each in range and none repeated, must name every point once. Ascending ends whose
// last one equals the point count make every cell's range lie inside the index array.
bool OzmTgMosptNodeSearchData::CanBeFollowed() const {
    const std::size_t nPoints = m_vSortedIndex.size();
    std::vector<bool> seen(nPoints);
    for (const std::uint32_t index : m_vSortedIndex) {
        if (index >= nPoints || seen[index]) return false;
        seen[index] = true;
    }
    return std::is_sorted(m_vCellEnd.begin(), m_vCellEnd.end()) &&
           (m_vCellEnd.empty() ? nPoints == 0 : m_vCellEnd.back() == nPoints);
}

bool OzmTgMosptNodeSearchData::OnStore() { return StoreArrays(m_vSortedIndex, m_vCellEnd, m_vPlane); }

bool OzmTgMosptNodeSearchData::OnClear() { return st_Release(m_vSortedIndex, m_vCellEnd, m_vPlane); }

}  // namespace ozn
