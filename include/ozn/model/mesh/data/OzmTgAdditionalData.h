#pragma once

#include <cstdint>
#include <vector>

#include "ozn/Export.h"

namespace ozn {

class OzmArchive;

/// The value type of a key. The numbers are stored in files.
enum OzmAdditionalDataType : std::uint32_t {
    OZM_ADDITIONAL_DATA_TYPE_TINY = 0,  ///< No value bytes: tiny values only.
    OZM_ADDITIONAL_DATA_TYPE_INT32 = 1,
    OZM_ADDITIONAL_DATA_TYPE_INT64 = 2,
    OZM_ADDITIONAL_DATA_TYPE_FLOAT = 3,
    OZM_ADDITIONAL_DATA_TYPE_DOUBLE = 4,
    OZM_ADDITIONAL_DATA_TYPE_FLOAT_POINT = 5,
    OZM_ADDITIONAL_DATA_TYPE_DOUBLE_POINT = 6,
    OZM_ADDITIONAL_DATA_TYPE_FLOAT_VECTOR = 7,
    OZM_ADDITIONAL_DATA_TYPE_DOUBLE_VECTOR = 8,
    OZM_ADDITIONAL_DATA_TYPE_NONE = 9,              ///< What a failed type query reports.
    OZM_ADDITIONAL_DATA_TYPE_UNTYPED = 0xFFFFFFFF,  ///< A key made with an explicit element size.
};

/// Bytes of one value. NONE, UNTYPED and unknown types are refused with 0.
OZN_API std::uint32_t OzaTguGetDataTypeByteSize(OzmAdditionalDataType eType);

/// Values attached to the items (primitives of a section, points of a store) of one owner, under small keys.
///
/// Under each key an item is unset, or has a tiny value of 0 to 127 and the key's number of value bytes. A key
/// takes no room until its first value is set, and keeps its number when others are removed. Bad arguments are
/// refused: the assert hook is called and the answer is false, null or -1.
class OZN_API OzmTgAdditionalData {
public:
    /// The values of one point on its way into a store. The value pointers are borrowed; null means that the key
    /// has only a tiny value, and a negative tiny value that it has none.
    struct OZN_API TgPointData {
        /// Adds the key, or replaces what the record has for it.
        bool AddData(std::uint32_t key, char tiny, const void* pValue);
        bool AddWorkData(std::uint32_t key, char tiny, const void* pValue);

        std::vector<std::uint32_t> m_viKey;
        std::vector<std::uint32_t> m_viWorkKey;
        std::vector<char> m_vcTinyData;
        std::vector<char> m_vcWorkTinyData;
        std::vector<const void*> m_vpData;
        std::vector<const void*> m_vpWorkData;
    };

    OzmTgAdditionalData() = default;
    OzmTgAdditionalData(const OzmTgAdditionalData&) = default;
    OzmTgAdditionalData(OzmTgAdditionalData&&) noexcept = default;
    OzmTgAdditionalData& operator=(const OzmTgAdditionalData&) = default;
    OzmTgAdditionalData& operator=(OzmTgAdditionalData&&) noexcept = default;
    virtual ~OzmTgAdditionalData();

    /// Takes a free key, or the first one beyond those ever used, and sets the item count of the whole container.
    bool AddKey(std::uint32_t key, OzmAdditionalDataType eType, std::uint32_t nItems);
    bool AddKey(std::uint32_t key, std::uint32_t nElementSize, std::uint32_t nItems);
    bool RemoveKey(std::uint32_t key);
    bool IsKeyUsed(std::uint32_t key) const { return key < m_vzSlot.size() && !m_vzSlot[key].IsFree(); }
    /// The number of key slots, free ones included.
    std::uint32_t GetKeyCount() const { return static_cast<std::uint32_t>(m_vzSlot.size()); }
    std::uint32_t GetItemCount() const { return m_nItems; }
    bool GetDataSize(std::uint32_t key, std::uint32_t* pnSize) const;
    bool GetDataType(std::uint32_t key, OzmAdditionalDataType* peType) const;

    /// The setters accept items beyond the item count; those can be read once the count has caught up.
    bool SetTinyData(std::uint32_t item, std::uint32_t key, char value);
    bool SetData(std::uint32_t item, std::uint32_t key, const void* pValue);
    /// -1 for an unset item.
    char GetTinyData(std::uint32_t item, std::uint32_t key) const;
    /// Null for an unset item. The address is good until the next change of the container.
    const void* GetData(std::uint32_t item, std::uint32_t key) const;

    /// Clears the bits of `mask` in every tiny value of the key.
    bool ClearAllTinyData(std::uint32_t key, unsigned char mask);
    bool InvalidateData(std::uint32_t item, std::uint32_t key);
    /// Unsets the item under every key.
    bool InvalidateData(std::uint32_t item);
    bool InvalidateAllData(std::uint32_t key);

    /// Sets the item count; new items are unset.
    void ExpandDataSize(std::uint32_t nItems, std::uint32_t nReserve) {
        if (m_vzSlot.empty() || ExpandSlots(nItems, nReserve)) m_nItems = nItems;
    }
    /// Renumbers: item i takes the values of old item `order[i]`, or none when there was no such item.
    bool UpdateMospt(const std::vector<std::int32_t>& order);
    /// Copies what one item has set. The target must have the same keys.
    bool CopyTo(OzmTgAdditionalData& target, std::uint32_t sourceItem, std::uint32_t targetItem) const;
    /// Room for CopyTo of the source's item into any item below `nItems`, so that the copy does not need memory.
    void MakeRoomToCopy(const OzmTgAdditionalData& source, std::uint32_t sourceItem, std::size_t nItems);
    /// Room for writing the item under the key, so that the write does not need memory.
    void MakeRoomToWrite(std::uint32_t item, std::uint32_t key);
    /// Room for one more key, so that AddKey of the next key does not need memory.
    void MakeRoomForKey(std::uint32_t key);
    bool Duplicate_OzmTgAdditionalData(OzmTgAdditionalData& target, std::uint32_t outOfCoreKey) const;

    bool IsValid() const;
    /// Compares sizes and bytes, but not types.
    bool IsSameData(const OzmTgAdditionalData& other) const;
    /// True when both have the same number of key slots.
    bool IsValidAsSameMultiElementData(const OzmTgAdditionalData& other) const;

    friend OZN_API OzmArchive& operator<<(OzmArchive& ar, const OzmTgAdditionalData& data);
    /// Throws OzmArchiveException when types and sizes disagree; `data` is then unchanged.
    friend OZN_API OzmArchive& operator>>(OzmArchive& ar, OzmTgAdditionalData& data);

private:
    /// Always holds as many values as flags.
    struct Slot {
        static constexpr std::int32_t FREE = -1;

        bool IsFree() const { return m_nElementSize == FREE; }
        std::size_t Size() const { return static_cast<std::size_t>(m_nElementSize); }
        void Resize(std::size_t nItems);
        void Reserve(std::size_t nItems);

        OzmAdditionalDataType m_eType = OZM_ADDITIONAL_DATA_TYPE_NONE;
        std::int32_t m_nElementSize = FREE;
        std::vector<std::uint8_t> m_vFlag;  ///< Bit 0: set. Bits 1 to 7: the tiny value.
        std::vector<std::uint8_t> m_vValue;
    };

    bool AddKeyImpl(std::uint32_t key, OzmAdditionalDataType eType, std::uint32_t nElementSize, std::uint32_t nItems);
    bool ExpandSlots(std::uint32_t nItems, std::uint32_t nReserve);
    Slot& GetSlotToWrite(std::uint32_t item, std::uint32_t key);
    bool IsSet(const Slot& slot, std::uint32_t item) const;

    std::uint32_t m_nItems = 0;
    std::vector<Slot> m_vzSlot;
};

OZN_API OzmArchive& operator<<(OzmArchive& ar, const OzmTgAdditionalData& data);
OZN_API OzmArchive& operator>>(OzmArchive& ar, OzmTgAdditionalData& data);

}  // namespace ozn
