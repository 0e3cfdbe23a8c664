#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ozn/Export.h"

namespace ozn {

static_assert(std::endian::native == std::endian::little, "ozn runs on little-endian processors only");

/// Byte-order operations on memory of any alignment. "Long" is 32 bits. Source and target may be the same.
struct OZN_API OzuEndianControl {
    void SwapByte2(void* pTo, const void* pFrom) const { Reverse<2>(pTo, pFrom); }
    void SwapByte4(void* pTo, const void* pFrom) const { Reverse<4>(pTo, pFrom); }
    void SwapByte8(void* pTo, const void* pFrom) const { Reverse<8>(pTo, pFrom); }

    void CopyByte2(void* pTo, const void* pFrom) const { std::memmove(pTo, pFrom, 2); }
    void CopyByte4(void* pTo, const void* pFrom) const { std::memmove(pTo, pFrom, 4); }
    void CopyByte8(void* pTo, const void* pFrom) const { std::memmove(pTo, pFrom, 8); }

    std::int16_t GetShortAsLittleEndian(const void* p) const { return Load<std::int16_t>(p); }
    std::int32_t GetLongAsLittleEndian(const void* p) const { return Load<std::int32_t>(p); }
    std::int64_t GetLongLongAsLittleEndian(const void* p) const { return Load<std::int64_t>(p); }
    float GetFloatAsLittleEndian(const void* p) const { return Load<float>(p); }
    double GetDoubleAsLittleEndian(const void* p) const { return Load<double>(p); }
    void SetShortAsLittleEndian(void* p, std::int16_t value) const { std::memcpy(p, &value, sizeof value); }
    void SetLongAsLittleEndian(void* p, std::int32_t value) const { std::memcpy(p, &value, sizeof value); }
    void SetLongLongAsLittleEndian(void* p, std::int64_t value) const { std::memcpy(p, &value, sizeof value); }
    void SetFloatAsLittleEndian(void* p, float value) const { std::memcpy(p, &value, sizeof value); }
    void SetDoubleAsLittleEndian(void* p, double value) const { std::memcpy(p, &value, sizeof value); }

    std::int16_t GetShortAsBigEndian(const void* p) const { return LoadReversed<std::int16_t>(p); }
    std::int32_t GetLongAsBigEndian(const void* p) const { return LoadReversed<std::int32_t>(p); }
    std::int64_t GetLongLongAsBigEndian(const void* p) const { return LoadReversed<std::int64_t>(p); }
    float GetFloatAsBigEndian(const void* p) const { return LoadReversed<float>(p); }
    double GetDoubleAsBigEndian(const void* p) const { return LoadReversed<double>(p); }
    void SetShortAsBigEndian(void* p, std::int16_t value) const { Reverse<sizeof value>(p, &value); }
    void SetLongAsBigEndian(void* p, std::int32_t value) const { Reverse<sizeof value>(p, &value); }
    void SetLongLongAsBigEndian(void* p, std::int64_t value) const { Reverse<sizeof value>(p, &value); }
    void SetFloatAsBigEndian(void* p, float value) const { Reverse<sizeof value>(p, &value); }
    void SetDoubleAsBigEndian(void* p, double value) const { Reverse<sizeof value>(p, &value); }

    bool IsLittleEndianTypeProcessor() const { return true; }

private:
    template <std::size_t N>
    static void Reverse(void* pTo, const void* pFrom) {
        auto bytes = Load<std::array<unsigned char, N>>(pFrom);
        std::reverse(bytes.begin(), bytes.end());
        std::memcpy(pTo, bytes.data(), N);
    }

    template <class T>
    static T Load(const void* p) {
        T value;
        std::memcpy(&value, p, sizeof value);
        return value;
    }

    template <class T>
    static T LoadReversed(const void* p) {
        T value;
        Reverse<sizeof value>(&value, p);
        return value;
    }
};

}  // namespace ozn
