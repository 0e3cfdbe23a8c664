#pragma once

#include <cstdint>
#include <vector>

#include "ozn/model/mesh/data/OzmTgOutOfCoreData.h"

// The swappable arrays of point stores and octree nodes. A Get accessor activates its payload, and a Modify accessor
// also marks it as changed. The arrays of a payload that cannot be loaded are empty.
namespace ozn {

/// Receives the leading points of a store or sample. Normals and colours are null when there are none. The arrays
/// may be a read-only view of the swap file: do not write to them, and do not use the cloud from the callback.
using OzmTgDrawDataCB = bool (*)(void* pUser, std::uint32_t nPoints, float* aPoint, float* aNormal,
                                 std::uint8_t* aColor);

/// A list of points. Every array but the coordinates may be empty.
struct OZN_API OzmTgPointArrays {
    std::size_t GetCount() const { return m_vPoint.size() / 3; }
    void Append(const OzmTgPointArrays& other);
    /// Appends one point of `other`, with whatever that list keeps.
    void Append(const OzmTgPointArrays& other, std::size_t i) {
        AppendItem<3>(m_vPoint, other.m_vPoint, i);
        AppendItem<3>(m_vNormal, other.m_vNormal, i);
        AppendItem<4>(m_vColor, other.m_vColor, i);
        AppendItem<1>(m_vOrgIndex, other.m_vOrgIndex, i);
    }
    /// The points that `order` names, in that order.
    OzmTgPointArrays Gather(const std::vector<std::uint32_t>& order) const;
    /// True when the normals and the colours are each absent or as many as the points.
    bool IsConsistent() const;
    /// True when there are no points, or normals and colours are present exactly as asked.
    bool Keeps(bool bNormal, bool bColor) const;

    std::vector<float> m_vPoint;         ///< Three a point.
    std::vector<float> m_vNormal;        ///< Three a point.
    std::vector<std::uint8_t> m_vColor;  ///< Four a point.
    std::vector<std::uint64_t> m_vOrgIndex;

private:
    template <std::size_t Width, class T>
    static void AppendItem(std::vector<T>& to, const std::vector<T>& from, std::size_t i) {
        if (from.empty()) return;
        for (std::size_t k = 0; k < Width; ++k) to.push_back(from[Width * i + k]);
    }
};

/// A payload made of plain arrays. Its record is their element counts, 64 bits each, followed by their bytes.
/// A record read back must repeat the counts that were stored; one that does not leaves the arrays empty.
class OZN_API OzmTgArrayPayload : public OzmTgOutOfCoreData {
protected:
    using OzmTgOutOfCoreData::OzmTgOutOfCoreData;

    template <class T>
    const T& Read(const T& member) const {
        Activate();
        return member;
    }
    template <class T>
    T& Write(T& member) {
        Activate();
        Modify();
        return member;
    }

    template <class... T>
    bool StoreArrays(const std::vector<T>&... arrays);
    template <class... T>
    bool LoadArrays(std::vector<T>&... arrays);

private:
    static constexpr std::size_t kMaxArrays = 4;

    /// The swap file lies outside the process: the counts of the last record stored are kept here.
    std::uint64_t m_aStoredCount[kMaxArrays] = {};
};

/// A payload of points whose leading ones can be drawn without loading it.
class OZN_API OzmTgPointPayload : public OzmTgArrayPayload {
public:
    const OzmTgPointArrays& GetArrays() const { return Read(m_zArrays); }
    OzmTgPointArrays& ModifyArrays() { return Write(m_zArrays); }

    /// Copies the first `nPoints` points into the buffers that are not null. Refuses more points than there are,
    /// and a buffer for an array that is not kept.
    bool GetPointDrawData(std::uint32_t nPoints, float* aPoint, float* aNormal, std::uint8_t* aColor) const;
    /// Shows the first `nPoints` points to the callback, in place where possible, and returns its answer.
    bool AccessRawPointDrawData(std::uint32_t nPoints, void* pUser, OzmTgDrawDataCB pfnDraw) const;

protected:
    using OzmTgArrayPayload::OzmTgArrayPayload;

    /// Remembers where the record just stored has its arrays.
    void NoteStored(std::uint64_t pointOffset);

    OzmTgPointArrays m_zArrays;

private:
    /// Byte offsets in the record; 0 for an array that is not kept.
    struct StoredLayout {
        std::uint64_t nPoints = 0;
        std::uint64_t point = 0;
        std::uint64_t normal = 0;
        std::uint64_t color = 0;
    };

    bool AccessStoredPoints(std::uint32_t nPoints, void* pUser, OzmTgDrawDataCB pfnDraw) const;

    StoredLayout m_zStored;
};

/// The built points of a store, in level-of-detail order, each with a work word.
class OZN_API OzmTgMosptNodePointData : public OzmTgPointPayload {
public:
    explicit OzmTgMosptNodePointData(std::uint32_t key) : OzmTgPointPayload(key) {}

    const std::vector<std::uint32_t>& GetWork() const { return Read(m_vWork); }
    const std::vector<float>& GetPoint() const { return GetArrays().m_vPoint; }
    const std::vector<float>& GetNormal() const { return GetArrays().m_vNormal; }
    const std::vector<std::uint8_t>& GetColor() const { return GetArrays().m_vColor; }
    std::vector<std::uint32_t>& ModifyWork() { return Write(m_vWork); }
    std::vector<float>& ModifyPoint() { return ModifyArrays().m_vPoint; }
    std::vector<float>& ModifyNormal() { return ModifyArrays().m_vNormal; }
    std::vector<std::uint8_t>& ModifyColor() { return ModifyArrays().m_vColor; }

protected:
    bool OnLoad() override;
    bool OnStore() override;
    bool OnClear() override;
    std::uint64_t DecideFileSize(std::uint64_t nSize) override;

private:
    std::vector<std::uint32_t> m_vWork;
};

/// The points added to a store since its last update, the sample of an inner node, or a block of the builder.
class OZN_API OzmTgMosptNodeExPointData : public OzmTgPointPayload {
public:
    explicit OzmTgMosptNodeExPointData(std::uint32_t key) : OzmTgPointPayload(key) {}

    const std::vector<float>& GetExPoint() const { return GetArrays().m_vPoint; }
    const std::vector<float>& GetExNormal() const { return GetArrays().m_vNormal; }
    const std::vector<std::uint8_t>& GetExColor() const { return GetArrays().m_vColor; }
    const std::vector<std::uint64_t>& GetExOrgIndex() const { return GetArrays().m_vOrgIndex; }
    std::vector<float>& ModifyExPoint() { return ModifyArrays().m_vPoint; }
    std::vector<float>& ModifyExNormal() { return ModifyArrays().m_vNormal; }
    std::vector<std::uint8_t>& ModifyExColor() { return ModifyArrays().m_vColor; }
    std::vector<std::uint64_t>& ModifyExOrgIndex() { return ModifyArrays().m_vOrgIndex; }

protected:
    bool OnLoad() override;
    bool OnStore() override;
    bool OnClear() override;
    std::uint64_t DecideFileSize(std::uint64_t nSize) override;
};

/// The search grid of a store.
class OZN_API OzmTgMosptNodeSearchData : public OzmTgArrayPayload {
public:
    explicit OzmTgMosptNodeSearchData(std::uint32_t key) : OzmTgArrayPayload(key) {}

    /// The points, sorted by cell and then by index.
    const std::vector<std::uint32_t>& GetSearchIndex() const { return Read(m_vSortedIndex); }
    /// For each cell, where its run of sorted points ends.
    const std::vector<std::uint32_t>& GetSearchDivIndex() const { return Read(m_vCellEnd); }
    /// The planes between the cells: those across x, then y, then z.
    const std::vector<float>& GetDivXYZ() const { return Read(m_vPlane); }
    std::vector<std::uint32_t>& ModifySearchIndex() { return Write(m_vSortedIndex); }
    std::vector<std::uint32_t>& ModifySearchDivIndex() { return Write(m_vCellEnd); }
    std::vector<float>& ModifyDivXYZ() { return Write(m_vPlane); }

protected:
    bool OnLoad() override;
    bool OnStore() override;
    bool OnClear() override;

private:
    /// Whether the index and the cell ends can be followed without leaving the arrays.
    bool CanBeFollowed() const;

    std::vector<std::uint32_t> m_vSortedIndex;
    std::vector<std::uint32_t> m_vCellEnd;
    std::vector<float> m_vPlane;
};

}  // namespace ozn
