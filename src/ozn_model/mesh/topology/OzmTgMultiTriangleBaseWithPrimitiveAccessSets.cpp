#include <algorithm>

#include "ozn/model/mesh/topology/OzmTgMultiTriangleBaseWithPrimitiveAccess.h"

namespace ozn {
namespace {

using Access = OzmTgMultiTriangleBaseWithPrimitiveAccess;

/// A section's flag for a slot.
constexpr std::uint8_t kHasMembers = 1;
constexpr std::uint8_t kHasStaleBits = 2;

}  // namespace

/// Where a native set or map marks its members: one bit of the tiny values under a work key.
class Access::Membership {
public:
    /// Refuses everything unless the slot has a key.
    Membership(const Access& mesh, std::uint32_t kind, std::uint32_t slot, bool bMap)
        : m_mesh(mesh), m_iKind(kind), m_iSlot(slot), m_bMap(bMap) {
        if (kind >= tg::kKindCount || slot >= tg::kNativeSlots) return;
        const NativeSlots& slots = mesh.m_azNativeSlots[kind];
        m_iKey = bMap ? slots.m_aiMapKey[slot] : slots.m_iSetKey;
    }

    bool HasKey() const { return m_iKey >= 0; }
    std::uint32_t GetKey() const { return static_cast<std::uint32_t>(m_iKey); }
    std::uint8_t GetBit() const { return m_bMap ? 1 : static_cast<std::uint8_t>(1 << m_iSlot); }
    std::uint8_t& FlagOf(const OzmTgSection& section) const {
        OzmTgSection::MemberFlags& flags = section.GetMemberFlags(m_iKind);
        return m_bMap ? flags.m_aMap[m_iSlot] : flags.m_aSet[m_iSlot];
    }
    /// Null, after the hook, unless the index names a record.
    const OzmTgSection* Route(std::int64_t index) const {
        return HasKey() && m_mesh.HasRecord(m_iKind, index) ? m_mesh.FindSection(index) : Refuse(nullptr);
    }

    bool Test(std::int64_t index) const {
        const OzmTgSection* pSection = Route(index);
        return pSection && (GetBits(*pSection, tg::LocalOf(index)) & GetBit());
    }

    void Set(std::int64_t index, bool bMember) const {
        const OzmTgSection* pSection = Route(index);
        if (!pSection) return;
        if (bMember) FlagOf(*pSection) |= kHasMembers;
        const int bits = GetBits(*pSection, tg::LocalOf(index));
        if (((bits & GetBit()) != 0) != bMember) {
            pSection->SetWorkTinyData(m_iKind, tg::LocalOf(index), GetKey(), static_cast<char>(bits ^ GetBit()));
        }
    }

    std::int64_t GetNext(std::int64_t index) const {
        std::uint64_t section = index < 0 ? 0 : m_mesh.SectionOf(index);
        if (!HasKey() || section >= m_mesh.GetSectionCount()) return Refuse(-1);
        std::uint32_t first = index < 0 ? 0 : tg::LocalOf(index) + 1u;
        for (; section < m_mesh.GetSectionCount(); ++section, first = 0) {
            const OzmTgSection* pSection = m_mesh.GetSection(section);
            if (!pSection || FlagOf(*pSection) == 0) continue;
            for (auto local = static_cast<std::uint16_t>(first); local < pSection->GetRecordCount(m_iKind); ++local) {
                if (GetBits(*pSection, local) & GetBit()) return tg::JoinIndex(section, local);
            }
        }
        return -1;
    }

private:
    int GetBits(const OzmTgSection& section, std::uint16_t local) const {
        return std::max<int>(section.GetWorkTinyData(m_iKind, local, GetKey()), 0);
    }

    const Access& m_mesh;
    std::uint32_t m_iKind;
    std::uint32_t m_iSlot;
    bool m_bMap;
    std::int32_t m_iKey = -1;
};

std::int32_t Access::AttachPrimitiveSetData(std::uint32_t kind) const {
    if (kind >= tg::kKindCount) return Refuse(-1);
    NativeSlots& slots = m_azNativeSlots[kind];
    if (std::uint32_t key = 0; slots.m_iSetKey < 0) {
        if (!AttachWorkData(kind, "OzmPrimitiveSetData", 0, &key)) return Refuse(-1);
        slots.m_iSetKey = static_cast<std::int32_t>(key);
    }
    const auto slot =
        static_cast<std::uint32_t>(std::ranges::find(slots.m_abSetInUse, false) - slots.m_abSetInUse.begin());
    if (slot == tg::kNativeSlots) return -1;

    const Membership set(*this, kind, slot, false);
    bool bCleared = true;
    ForEachSection([&](const OzmTgSection& section, std::uint64_t) {
        if (!bCleared || !(set.FlagOf(section) & kHasStaleBits)) return;
        bCleared = section.ModifyWorkAdditionalData(kind).ClearAllTinyData(set.GetKey(), set.GetBit());
        if (bCleared) set.FlagOf(section) = 0;
    });
    if (!bCleared) return Refuse(-1);
    slots.m_abSetInUse[slot] = true;
    return static_cast<std::int32_t>(slot);
}

bool Access::DetachPrimitiveSetData(std::uint32_t kind, std::int32_t slot) const {
    const auto index = static_cast<std::uint32_t>(slot);
    const Membership set(*this, kind, index, false);
    if (!set.HasKey() || !std::exchange(m_azNativeSlots[kind].m_abSetInUse[index], false)) return Refuse();
    // The bits are left for the slot's next user to clear.
    ForEachSection([&](const OzmTgSection& section, std::uint64_t) {
        if (set.FlagOf(section) != 0) set.FlagOf(section) = kHasStaleBits;
    });
    return true;
}

bool Access::GetPrimitiveSetDataFlag(std::uint32_t kind, std::uint32_t slot, std::int64_t index) const {
    return Membership(*this, kind, slot, false).Test(index);
}

void Access::SetPrimitiveSetDataFlag(std::uint32_t kind, std::uint32_t slot, std::int64_t index, bool bMember) const {
    Membership(*this, kind, slot, false).Set(index, bMember);
}

std::int64_t Access::GetNextIndexInPrimitiveSet(std::uint32_t kind, std::uint32_t slot, std::int64_t index) const {
    return Membership(*this, kind, slot, false).GetNext(index);
}

std::int32_t Access::AttachPrimitiveMapData(std::uint32_t kind, std::uint32_t nValueSize) const {
    if (kind >= tg::kKindCount) return Refuse(-1);
    auto& keys = m_azNativeSlots[kind].m_aiMapKey;
    const auto slot = static_cast<std::uint32_t>(std::ranges::find(keys, -1) - keys.begin());
    if (slot == tg::kNativeSlots) return -1;
    std::uint32_t key = 0;
    if (!AttachWorkData(kind, "OzmPrimitiveMapData" + std::to_string(slot), nValueSize, &key)) return Refuse(-1);
    keys[slot] = static_cast<std::int32_t>(key);
    ForEachSection([&](const OzmTgSection& section, std::uint64_t) { section.GetMemberFlags(kind).m_aMap[slot] = 0; });
    return static_cast<std::int32_t>(slot);
}

bool Access::DetachPrimitiveMapData(std::uint32_t kind, std::int32_t slot) const {
    const auto index = static_cast<std::uint32_t>(slot);
    const Membership map(*this, kind, index, true);
    if (!map.HasKey()) return Refuse();
    m_azNativeSlots[kind].m_aiMapKey[index] = -1;
    return DetachWorkData(kind, map.GetKey()) || Refuse();
}

bool Access::GetPrimitiveMapDataFlag(std::uint32_t kind, std::uint32_t slot, std::int64_t index) const {
    return Membership(*this, kind, slot, true).Test(index);
}

void Access::SetPrimitiveMapDataFlag(std::uint32_t kind, std::uint32_t slot, std::int64_t index, bool bMember) const {
    Membership(*this, kind, slot, true).Set(index, bMember);
}

const void* Access::GetPrimitiveMapData(std::uint32_t kind, std::uint32_t slot, std::int64_t index) const {
    const Membership map(*this, kind, slot, true);
    const OzmTgSection* pSection = map.Route(index);
    return pSection ? pSection->GetWorkData(kind, tg::LocalOf(index), map.GetKey()) : nullptr;
}

bool Access::SetPrimitiveMapData(std::uint32_t kind, std::uint32_t slot, std::int64_t index, const void* pValue) const {
    const Membership map(*this, kind, slot, true);
    const OzmTgSection* pSection = map.Route(index);
    return pSection && pSection->SetWorkData(kind, tg::LocalOf(index), map.GetKey(), pValue);
}

std::int64_t Access::GetNextIndexInPrimitiveMap(std::uint32_t kind, std::uint32_t slot, std::int64_t index) const {
    return Membership(*this, kind, slot, true).GetNext(index);
}

}  // namespace ozn
