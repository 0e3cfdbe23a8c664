/*
 * Stores values for numbered items under numbered keys, with one slot of flags and value bytes per
 * key. An item's flag byte holds SET_BIT in bit 0 and the tiny value in the seven bits above.
 * Writers go through GetSlotToWrite, which gives a slot its arrays at the first write; while a
 * slot has fewer flags than m_nItems, readers take the whole of it as unset. The functions that
 * make room reserve what a later copy, write or AddKey would otherwise allocate.
 */
#include "ozn/model/mesh/data/OzmTgAdditionalData.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/mesh/data/OzmTgAssert.h"

namespace ozn {
namespace {

// A tiny value of 5 is stored as 5 << 1 | 1 = 11 and read back as 11 >> 1 = 5; 127 gives 255, the
// most a byte holds.
constexpr std::uint8_t SET_BIT = 1;
constexpr unsigned char MAX_TINY_VALUE = 127;

// Position i of the three vectors belongs to one key, and a key already present is overwritten.
// Just the pointer is stored, so the value must live as long as the record is used.
bool st_AddToRecord(std::vector<std::uint32_t>& keys, std::vector<char>& tinies, std::vector<const void*>& values,
                    std::uint32_t key, char tiny, const void* pValue) {
    const auto position = static_cast<std::size_t>(std::find(keys.begin(), keys.end(), key) - keys.begin());
    if (position == keys.size()) {
        keys.push_back(key);
        tinies.emplace_back();
        values.emplace_back();
    }
    tinies[position] = tiny;
    values[position] = pValue;
    return true;
}

void st_WriteBytes(OzmArchive& ar, const std::vector<std::uint8_t>& bytes) {
    ar << static_cast<std::int64_t>(bytes.size());
    ar.Write(bytes.data(), bytes.size());
}

void st_ReadBytes(OzmArchive& ar, std::vector<std::uint8_t>& bytes) {
    ar.ReadArray<std::uint8_t>(bytes, ar.ReadCount<std::int64_t>());
}

// An untyped key may have size 0, which leaves it with tiny data alone. A typed one must match its
// size exactly; a negative size turns into a huge unsigned one and fails.
bool st_IsSizeOfType(OzmAdditionalDataType eType, std::int32_t nElementSize) {
    if (eType == OZM_ADDITIONAL_DATA_TYPE_UNTYPED) return nElementSize >= 0;
    return eType < OZM_ADDITIONAL_DATA_TYPE_NONE &&
           static_cast<std::uint32_t>(nElementSize) == OzaTguGetDataTypeByteSize(eType);
}

}  // namespace

std::uint32_t OzaTguGetDataTypeByteSize(OzmAdditionalDataType eType) {
    constexpr std::uint32_t aSize[] = {0, 4, 8, 4, 8, 12, 24, 12, 24};
    return eType < std::size(aSize) ? aSize[eType] : Refuse(0u);
}

bool OzmTgAdditionalData::TgPointData::AddData(std::uint32_t key, char tiny, const void* pValue) {
    return st_AddToRecord(m_viKey, m_vcTinyData, m_vpData, key, tiny, pValue);
}

bool OzmTgAdditionalData::TgPointData::AddWorkData(std::uint32_t key, char tiny, const void* pValue) {
    return st_AddToRecord(m_viWorkKey, m_vcWorkTinyData, m_vpWorkData, key, tiny, pValue);
}

void OzmTgAdditionalData::Slot::Resize(std::size_t nItems) {
    // Both have their room before either grows, so that running out of memory leaves them in step.
    Reserve(nItems);
    m_vValue.resize(nItems * Size());
    m_vFlag.resize(nItems);
}

void OzmTgAdditionalData::Slot::Reserve(std::size_t nItems) {
    if (m_vValue.capacity() < nItems * Size()) m_vValue.reserve(nItems * Size());
    if (m_vFlag.capacity() < nItems) m_vFlag.reserve(nItems);
}

// Reserves in this object, the target, for the keys whose item CopyTo would write. The room covers
// at least m_nItems because GetSlotToWrite grows a slot that far. IsSet does not check the item,
// so it is checked before.
void OzmTgAdditionalData::MakeRoomToCopy(const OzmTgAdditionalData& source, std::uint32_t sourceItem,
                                         std::size_t nItems) {
    for (std::uint32_t key = 0; key < source.GetKeyCount() && key < GetKeyCount(); ++key) {
        if (!IsKeyUsed(key) || !source.IsKeyUsed(key) || sourceItem >= source.m_nItems ||
            !source.IsSet(source.m_vzSlot[key], sourceItem)) {
            continue;
        }
        m_vzSlot[key].Reserve(std::max<std::size_t>(nItems, m_nItems));
    }
}

void OzmTgAdditionalData::MakeRoomToWrite(std::uint32_t item, std::uint32_t key) {
    if (IsKeyUsed(key)) m_vzSlot[key].Reserve(std::max<std::size_t>(std::size_t{item} + 1, m_nItems));
}

void OzmTgAdditionalData::MakeRoomForKey(std::uint32_t key) {
    if (key >= m_vzSlot.size() && m_vzSlot.capacity() <= key)
        m_vzSlot.reserve(std::max(std::size_t{key} + 1, 2 * m_vzSlot.capacity()));
}

OzmTgAdditionalData::~OzmTgAdditionalData() = default;

bool OzmTgAdditionalData::AddKey(std::uint32_t key, OzmAdditionalDataType eType, std::uint32_t nItems) {
    return AddKeyImpl(key, eType, OzaTguGetDataTypeByteSize(eType), nItems);
}

bool OzmTgAdditionalData::AddKey(std::uint32_t key, std::uint32_t nElementSize, std::uint32_t nItems) {
    return AddKeyImpl(key, OZM_ADDITIONAL_DATA_TYPE_UNTYPED, nElementSize, nItems);
}

bool OzmTgAdditionalData::AddKeyImpl(std::uint32_t key, OzmAdditionalDataType eType, std::uint32_t nElementSize,
                                     std::uint32_t nItems) {
    if (!st_IsSizeOfType(eType, static_cast<std::int32_t>(nElementSize))) return Refuse();
    // Keys have no gaps: with three slots, key 3 appends one and key 4 is refused. A free slot may
    // be taken again.
    if (key > m_vzSlot.size() || IsKeyUsed(key)) return Refuse();
    if (key == m_vzSlot.size()) m_vzSlot.emplace_back();
    m_vzSlot[key] = {eType, static_cast<std::int32_t>(nElementSize), {}, {}};
    // The count is shared by every key. A slot with fewer flags than the new count reads as unset
    // until a write extends it.
    m_nItems = nItems;
    return true;
}

bool OzmTgAdditionalData::RemoveKey(std::uint32_t key) {
    if (!IsKeyUsed(key)) return Refuse();
    // A free slot keeps its type, which is archived.
    m_vzSlot[key] = {m_vzSlot[key].m_eType, Slot::FREE, {}, {}};
    return true;
}

bool OzmTgAdditionalData::GetDataSize(std::uint32_t key, std::uint32_t* pnSize) const {
    if (!pnSize) return Refuse();
    *pnSize = 0;
    if (!IsKeyUsed(key)) return Refuse();
    *pnSize = static_cast<std::uint32_t>(m_vzSlot[key].m_nElementSize);
    return true;
}

bool OzmTgAdditionalData::GetDataType(std::uint32_t key, OzmAdditionalDataType* peType) const {
    if (!peType) return Refuse();
    *peType = OZM_ADDITIONAL_DATA_TYPE_NONE;
    if (!IsKeyUsed(key)) return Refuse();
    *peType = m_vzSlot[key].m_eType;
    return true;
}

OzmTgAdditionalData::Slot& OzmTgAdditionalData::GetSlotToWrite(std::uint32_t item, std::uint32_t key) {
    Slot& slot = m_vzSlot[key];
    // With ten items, a write to item 3 of an empty slot makes ten flags, and a write to item 12
    // makes 13. m_nItems stays at ten, so item 12 cannot be read until the count grows.
    const std::size_t nNeeded = std::max<std::size_t>(std::size_t{item} + 1, m_nItems);
    if (slot.m_vFlag.size() < nNeeded) slot.Resize(nNeeded);
    return slot;
}

// A negative char becomes 128 or more as unsigned and is refused. The item counts as set from here
// on even without SetData, so GetData then returns the bytes that are there, zeros in a slot just
// grown.
bool OzmTgAdditionalData::SetTinyData(std::uint32_t item, std::uint32_t key, char value) {
    const auto tiny = static_cast<unsigned char>(value);
    if (!IsKeyUsed(key) || tiny > MAX_TINY_VALUE) return Refuse();
    GetSlotToWrite(item, key).m_vFlag[item] = static_cast<std::uint8_t>(tiny << 1 | SET_BIT);
    return true;
}

bool OzmTgAdditionalData::SetData(std::uint32_t item, std::uint32_t key, const void* pValue) {
    if (!pValue || !IsKeyUsed(key) || m_vzSlot[key].Size() == 0) return Refuse();
    // The value may be another item's, and growing the arrays would move it.
    const std::vector<std::uint8_t>& values = m_vzSlot[key].m_vValue;
    const auto* pBytes = static_cast<const std::uint8_t*>(pValue);
    // std::less orders pointers into different arrays too, where the built-in comparison gives no
    // specified result.
    const bool bOwn = !std::less<>()(pBytes, values.data()) && std::less<>()(pBytes, values.data() + values.size());
    const std::ptrdiff_t ownOffset = bOwn ? pBytes - values.data() : 0;

    Slot& slot = GetSlotToWrite(item, key);
    // Or-ing keeps the tiny value, which is 0 for a new or invalidated item.
    slot.m_vFlag[item] |= SET_BIT;
    std::memmove(&slot.m_vValue[item * slot.Size()], bOwn ? values.data() + ownOffset : pBytes, slot.Size());
    return true;
}

bool OzmTgAdditionalData::IsSet(const Slot& slot, std::uint32_t item) const {
    return slot.m_vFlag.size() >= m_nItems && (slot.m_vFlag[item] & SET_BIT);
}

char OzmTgAdditionalData::GetTinyData(std::uint32_t item, std::uint32_t key) const {
    if (item >= m_nItems || !IsKeyUsed(key)) return Refuse<char>(-1);
    const Slot& slot = m_vzSlot[key];
    return static_cast<char>(IsSet(slot, item) ? slot.m_vFlag[item] >> 1 : -1);
}

// The pointer leads into the slot's own array and holds until that array grows or is replaced.
// Null also stands for an item that is not set.
const void* OzmTgAdditionalData::GetData(std::uint32_t item, std::uint32_t key) const {
    if (item >= m_nItems || !IsKeyUsed(key) || m_vzSlot[key].Size() == 0) return Refuse(nullptr);
    const Slot& slot = m_vzSlot[key];
    return IsSet(slot, item) ? &slot.m_vValue[item * slot.Size()] : nullptr;
}

bool OzmTgAdditionalData::ClearAllTinyData(std::uint32_t key, unsigned char mask) {
    if (!IsKeyUsed(key) || mask > MAX_TINY_VALUE) return Refuse();
    // A mask of 3 gives ~6, so a flag of 11 (tiny 5) becomes 9 (tiny 4); SET_BIT lies outside the
    // shifted mask and survives.
    const auto kept = static_cast<std::uint8_t>(~(mask << 1));
    for (std::uint8_t& flag : m_vzSlot[key].m_vFlag) flag &= kept;
    return true;
}

// Clears the tiny value along with SET_BIT but leaves the value bytes. An item past the end of the
// slot is unset already, which counts as success.
bool OzmTgAdditionalData::InvalidateData(std::uint32_t item, std::uint32_t key) {
    if (!IsKeyUsed(key)) return Refuse();
    if (item < m_vzSlot[key].m_vFlag.size()) m_vzSlot[key].m_vFlag[item] = 0;
    return true;
}

bool OzmTgAdditionalData::InvalidateData(std::uint32_t item) {
    for (Slot& slot : m_vzSlot) {
        if (item < slot.m_vFlag.size()) slot.m_vFlag[item] = 0;
    }
    return true;
}

bool OzmTgAdditionalData::InvalidateAllData(std::uint32_t key) {
    if (!IsKeyUsed(key)) return Refuse();
    std::fill(m_vzSlot[key].m_vFlag.begin(), m_vzSlot[key].m_vFlag.end(), 0);
    return true;
}

bool OzmTgAdditionalData::ExpandSlots(std::uint32_t nItems, std::uint32_t nReserve) {
    // A key without values stays empty, except while there are no items yet; files show the difference.
    const auto isKept = [&](const Slot& slot) { return !slot.IsFree() && !(slot.m_vFlag.empty() && m_nItems != 0); };
    // Every key gets its room before any grows, so that running out of memory leaves them all at the old count.
    for (Slot& slot : m_vzSlot) {
        if (!isKept(slot)) continue;
        if (slot.m_vFlag.size() < m_nItems) return Refuse();
        slot.m_vFlag.reserve(std::max<std::size_t>(nReserve, nItems));
        slot.m_vValue.reserve(std::max<std::size_t>(nReserve, nItems) * slot.Size());
    }
    for (Slot& slot : m_vzSlot) {
        if (isKept(slot)) slot.Resize(nItems);
    }
    return true;
}

// order[i] names the old item that becomes item i: {2, -1, 0} yields old item 2, an unset item and
// old item 0. The -1 turns into a huge size_t, is out of range and leaves its item zeroed.
bool OzmTgAdditionalData::UpdateMospt(const std::vector<std::int32_t>& order) {
    for (Slot& slot : m_vzSlot) {
        if (slot.m_vFlag.empty()) continue;
        if (slot.m_vFlag.size() < m_nItems) return Refuse();
        Slot ordered{slot.m_eType, slot.m_nElementSize, {}, {}};
        ordered.Resize(order.size());
        for (std::size_t item = 0; item < order.size(); ++item) {
            const auto old = static_cast<std::size_t>(order[item]);
            if (old >= slot.m_vFlag.size()) continue;
            ordered.m_vFlag[item] = slot.m_vFlag[old];
            std::copy_n(slot.m_vValue.data() + old * slot.Size(), slot.Size(),
                        ordered.m_vValue.data() + item * slot.Size());
        }
        slot = std::move(ordered);
    }
    // Set last, as the loop checks each slot against the old count.
    m_nItems = static_cast<std::uint32_t>(order.size());
    return true;
}

bool OzmTgAdditionalData::CopyTo(OzmTgAdditionalData& target, std::uint32_t sourceItem,
                                 std::uint32_t targetItem) const {
    for (std::uint32_t key = 0; key < GetKeyCount(); ++key) {
        const char tiny = GetTinyData(sourceItem, key);
        if (tiny < 0) continue;
        if (!target.SetTinyData(targetItem, key, tiny)) return Refuse();
        if (m_vzSlot[key].Size() == 0) continue;
        // SetData copies as many bytes as the target's element has, so a different size would read
        // past the source value or cut it short.
        if (target.m_vzSlot[key].Size() != m_vzSlot[key].Size()) return Refuse();
        // GetData runs after SetTinyData has grown the slot, so the pointer holds even when the
        // target is this object.
        if (!target.SetData(targetItem, key, GetData(sourceItem, key))) return Refuse();
    }
    return true;
}

bool OzmTgAdditionalData::Duplicate_OzmTgAdditionalData(OzmTgAdditionalData& target, std::uint32_t) const {
    target = *this;
    return true;
}

// A slot of 4-byte elements with ten flags must have 40 value bytes. One for tiny data alone has
// none, and its flags may be fewer than the items.
bool OzmTgAdditionalData::IsValid() const {
    const auto isValid = [this](const Slot& slot) {
        return (slot.m_vValue.empty() || slot.m_vFlag.size() >= m_nItems) &&
               slot.m_vFlag.size() * slot.Size() == slot.m_vValue.size();
    };
    return std::all_of(m_vzSlot.begin(), m_vzSlot.end(), isValid) || Refuse();
}

// Compares the raw arrays: leftover bytes of an unset item make a difference, as does a slot never
// written against one holding zeros. The element type is not compared.
bool OzmTgAdditionalData::IsSameData(const OzmTgAdditionalData& other) const {
    const auto isSame = [](const Slot& a, const Slot& b) {
        return a.m_nElementSize == b.m_nElementSize && a.m_vFlag == b.m_vFlag && a.m_vValue == b.m_vValue;
    };
    return (m_nItems == other.m_nItems &&
            std::equal(m_vzSlot.begin(), m_vzSlot.end(), other.m_vzSlot.begin(), other.m_vzSlot.end(), isSame)) ||
           Refuse();
}

bool OzmTgAdditionalData::IsValidAsSameMultiElementData(const OzmTgAdditionalData& other) const {
    return m_vzSlot.size() == other.m_vzSlot.size() || Refuse();
}

// operator>> reads in this same order: item count, slot count, then type, element size, flags and
// values of each slot.
OzmArchive& operator<<(OzmArchive& ar, const OzmTgAdditionalData& data) {
    ar << std::int64_t{data.m_nItems} << std::int64_t{data.GetKeyCount()};
    for (const OzmTgAdditionalData::Slot& slot : data.m_vzSlot) {
        ar << std::uint32_t{slot.m_eType} << slot.m_nElementSize;
        st_WriteBytes(ar, slot.m_vFlag);
        st_WriteBytes(ar, slot.m_vValue);
    }
    return ar;
}

OzmArchive& operator>>(OzmArchive& ar, OzmTgAdditionalData& data) {
    // Reading into a local leaves data untouched if an exception ends the reading.
    OzmTgAdditionalData read;
    read.m_nItems = static_cast<std::uint32_t>(ar.ReadValue<std::int64_t>());
    ar.ReadRun(read.m_vzSlot, ar.ReadCount<std::int64_t>(), [&ar](OzmTgAdditionalData::Slot& slot) {
        slot.m_eType = static_cast<OzmAdditionalDataType>(ar.ReadValue<std::uint32_t>());
        ar >> slot.m_nElementSize;
        if (!slot.IsFree() && !st_IsSizeOfType(slot.m_eType, slot.m_nElementSize)) ar.Fail();
        st_ReadBytes(ar, slot.m_vFlag);
        st_ReadBytes(ar, slot.m_vValue);
        // The other methods index the values by item times element size, which needs exactly this
        // length.
        if (slot.m_vValue.size() != slot.m_vFlag.size() * slot.Size()) ar.Fail();
    });
    data = std::move(read);
    return ar;
}

}  // namespace ozn
