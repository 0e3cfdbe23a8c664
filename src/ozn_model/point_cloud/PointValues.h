#pragma once

#include <cstdint>
#include <vector>

#include "ozn/model/point_cloud/OzmPointCloud.h"

namespace ozn {

/// Which key of a source goes to which key of a target, and how many bytes its values have.
struct OzmPointCloud::KeyPairs {
    struct Pair {
        std::uint32_t source;
        std::uint32_t target;
        std::uint32_t nSize;
    };

    /// Every key that is in use and that the leaf knows, paired with itself.
    static KeyPairs WithinCloud(const OzmPointCloud& cloud, const OzmTgMosptNode& leaf);

    bool IsEmpty() const { return data.empty() && work.empty(); }

    std::vector<Pair> data;
    std::vector<Pair> work;
};

/// A copy of one point's attached and work data, which outlives changes and evictions of its leaf.
class OzmPointCloud::PointValues {
public:
    PointValues(const Place& place, const KeyPairs& keys);
    PointValues(const PointValues&) = delete;
    PointValues& operator=(const PointValues&) = delete;

    /// False when the leaf's data could not be loaded.
    bool IsComplete() const { return m_bComplete; }
    const TgPointData* GetRecord() const { return &m_zRecord; }

private:
    TgPointData m_zRecord;
    std::vector<std::vector<char>> m_vBytes;
    bool m_bComplete = false;
};

}  // namespace ozn
