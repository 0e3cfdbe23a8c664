#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "ozn/model/mesh/creator/OzmTgMultiTriangleCreator.h"
#include "ozn/model/mesh/data/OzmTgAssert.h"

namespace ozn {

/// Entries of a fixed number of values, kept in blocks so that growing never moves more than one of them.
template <class T>
class OzmTgBlockArray {
public:
    explicit OzmTgBlockArray(std::size_t nWidth) : m_nWidth(nWidth) {}

    std::size_t GetSize() const { return m_nSize; }
    T* operator[](std::size_t i) { return m_vvBlock[i / kBlockSize].data() + i % kBlockSize * m_nWidth; }
    const T* operator[](std::size_t i) const { return m_vvBlock[i / kBlockSize].data() + i % kBlockSize * m_nWidth; }

    void GrowTo(std::size_t nSize, T fill = {}) {
        if (m_nRoom < nSize) MakeRoom(nSize, fill);
        m_nSize = std::max(m_nSize, nSize);
    }

private:
    static constexpr std::size_t kBlockSize = 65536;

    void MakeRoom(std::size_t nSize, T fill) {
        while (m_nRoom < nSize) {
            const std::size_t block = m_nRoom / kBlockSize;
            const std::size_t first = block * kBlockSize;
            // Only the first block starts small.
            const std::size_t nEntries = std::min(std::max(nSize - first, 2 * m_nRoom), kBlockSize);
            m_vvBlock.resize(block + 1);
            m_vvBlock[block].resize(nEntries * m_nWidth, fill);
            m_nRoom = first + nEntries;
        }
    }

    std::size_t m_nWidth;
    std::size_t m_nSize = 0;
    std::size_t m_nRoom = 0;
    std::vector<std::vector<T>> m_vvBlock;
};

/// The data or work-data keys declared for points or for triangles, with the items passed for them.
class OzmTgItemStores {
public:
    using Items = OzmTgMultiTriangleCreator::Items;

    struct Store {
        std::string m_strName;
        OzmAdditionalDataType m_eType;
        std::uint32_t m_nValueSize;
        /// Ends with the last id that was given an item.
        OzmTgBlockArray<unsigned char> m_zItems{std::size_t{1} + m_nValueSize};
    };

    OzmTgItemStores() = default;
    explicit OzmTgItemStores(const OzmTgMultiTriangleCreator::DataKeys& keys) {
        for (const auto& [name, eType] : keys) m_vzStore.push_back({name, eType, OzaTguGetDataTypeByteSize(eType)});
    }
    explicit OzmTgItemStores(const OzmTgMultiTriangleCreator::WorkDataKeys& keys) {
        for (const auto& [name, nSize] : keys) {
            m_vzStore.push_back({name, OZM_ADDITIONAL_DATA_TYPE_UNTYPED, static_cast<std::uint32_t>(nSize)});
        }
    }

    std::span<const Store> GetStores() const { return m_vzStore; }

    bool Accepts(const Items* pItems) const {
        const auto fits = [](const Items::value_type& item, const Store& store) {
            return item.second.size() == std::size_t{1} + store.m_nValueSize;
        };
        return !pItems || (pItems->size() <= m_vzStore.size() &&
                           std::equal(pItems->begin(), pItems->end(), m_vzStore.begin(), fits));
    }
    void Write(std::size_t id, const Items* pItems) {
        for (std::size_t key = 0; pItems && key < pItems->size(); ++key) {
            m_vzStore[key].m_zItems.GrowTo(id + 1);
            std::ranges::copy((*pItems)[key].second, m_vzStore[key].m_zItems[id]);
        }
    }

private:
    std::vector<Store> m_vzStore;
};

/// The points, or the triangles, of a creator: three values each, and their items.
template <class T>
struct OzmTgInputList {
    using Items = OzmTgMultiTriangleCreator::Items;

    std::size_t GetSize() const { return m_zValues.GetSize(); }
    bool HasKeys() const { return !m_zData.GetStores().empty() || !m_zWorkData.GetStores().empty(); }

    /// Grows the list as needed.
    bool Write(std::size_t id, const std::array<T, 3>& values, const Items* pData, const Items* pWorkData) {
        if (!m_zData.Accepts(pData) || !m_zWorkData.Accepts(pWorkData)) return Refuse();
        m_zValues.GrowTo(id + 1);
        std::copy_n(values.begin(), 3, m_zValues[id]);
        m_zData.Write(id, pData);
        m_zWorkData.Write(id, pWorkData);
        return true;
    }

    OzmTgBlockArray<T> m_zValues{3};
    OzmTgItemStores m_zData;
    OzmTgItemStores m_zWorkData;
};

/// How often a mesh's points are halved, which leaves a section fewer than 3,200 triangles or 1,600 points on average.
inline std::uint32_t GetMeshDivisionCount(std::uint64_t nTriangles, std::uint64_t nPoints) {
    constexpr std::uint64_t kTrianglesPerSection = 3200;
    const std::uint64_t nSections = std::max(nTriangles, 2 * nPoints) / kTrianglesPerSection;
    return std::max(static_cast<std::uint32_t>(std::bit_width(nSections)), 1u);
}

/// Fills a mesh that was never built. Each triangle's corners must be points, or all negative.
template <class Id>
bool BuildMesh(const OzmTgInputList<float>& points, const OzmTgInputList<Id>& triangles, bool bSixteenBits,
               OzmTgMultiTriangle& mesh, std::vector<std::int64_t>* pPointMap, std::vector<std::int64_t>* pTriangleMap);

}  // namespace ozn
