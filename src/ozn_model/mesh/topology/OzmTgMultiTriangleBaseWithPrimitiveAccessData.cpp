#include <cstring>

#include "ozn/model/mesh/topology/OzmTgMultiTriangleBaseWithPrimitiveAccess.h"

namespace ozn {
namespace {

using Access = OzmTgMultiTriangleBaseWithPrimitiveAccess;

/// Calls `change(section, position)` for every section, also after a failure.
template <class Change>
bool st_ChangeAllSections(const OzmTgMultiSection& mesh, Change change) {
    bool bAll = true;
    mesh.ForEachSection([&](OzmTgSection& section, std::uint64_t index) { bAll = change(section, index) && bAll; });
    return bAll;
}

/// The section to read an item from; null for a bad kind or index.
const OzmTgSection* st_Route(const OzmTgMultiSection& mesh, std::uint32_t kind, std::int64_t index) {
    return kind < tg::kKindCount ? mesh.FindSection(index) : nullptr;
}

/// An item without a value answers false as the pointer form answers null: without the hook, which hears only of
/// bad calls (a bad key reports itself in GetData).
bool st_CopyValue(const OzmTgAdditionalData& data, std::int64_t index, std::uint32_t key, void* pValue) {
    if (!pValue) return Refuse();
    const void* pStored = data.GetData(tg::LocalOf(index), key);
    if (!pStored) return false;
    std::uint32_t nSize = 0;
    if (!data.GetDataSize(key, &nSize)) return Refuse();
    std::memcpy(pValue, pStored, nSize);
    return true;
}

}  // namespace

/// Calls `write(section, position, local)` for the record, or for each member of a vertex's ring.
template <class Write>
bool Access::WriteItem(std::uint32_t kind, std::int64_t index, Write write) const {
    if (kind >= tg::kKindCount || !HasRecord(kind, index)) return Refuse();
    if (kind != tg::kVertex) return write(*FindSection(index), SectionOf(index), tg::LocalOf(index));
    const OzmTgVertexRef vertex = GetVertex(index);
    const auto writeMember = [&](const OzmTgVertexRef& member) {
        return write(*member.GetSection(), member.GetSectionIndex(), member.GetLocalIndex());
    };
    return (vertex && vertex.ForEachInstance(writeMember)) || Refuse();
}

bool Access::AttachData(std::uint32_t kind, const std::string& name, OzmAdditionalDataType eType, std::uint32_t* pKey) {
    if (kind >= tg::kKindCount || !pKey || GetDataKey(kind, name, pKey)) return Refuse();
    OnPreChangeTables();
    const std::uint32_t key = m_azDataKeys[kind].GetFreeKey();
    // Every section and the table have room for the key before any section takes it, so that the key comes to all
    // of them or to none.
    std::string named = name;
    m_azDataKeys[kind].Reserve(key);
    ForEachSection([&](OzmTgSection& section, std::uint64_t index) {
        PreChangeByIndexOfSection(index, true);
        section.ModifyAdditionalData(kind).MakeRoomForKey(key);
    });
    const auto attach = [&](OzmTgSection& section, std::uint64_t) { return section.AttachData(kind, key, eType); };
    if (!st_ChangeAllSections(*this, attach)) {
        DetachData(kind, key);
        return Refuse();
    }
    m_azDataKeys[kind].Set(key, std::move(named));
    *pKey = key;
    return true;
}

bool Access::DetachData(std::uint32_t kind, std::uint32_t key) {
    if (kind >= tg::kKindCount) return Refuse();
    OnPreChangeTables();
    const bool bDetached = st_ChangeAllSections(*this, [&](OzmTgSection& section, std::uint64_t index) {
        PreChangeByIndexOfSection(index, true);
        return section.DetachData(kind, key);
    });
    return m_azDataKeys[kind].Free(key) && bDetached;
}

bool Access::GetDataKey(std::uint32_t kind, const std::string& name, std::uint32_t* pKey) const {
    return kind < tg::kKindCount ? m_azDataKeys[kind].Find(name, pKey) : Refuse();
}

bool Access::GetDataType(std::uint32_t kind, std::uint32_t key, OzmAdditionalDataType* peType) const {
    if (peType) *peType = OZM_ADDITIONAL_DATA_TYPE_NONE;
    const OzmTgSection* pFirst = st_Route(*this, kind, 0);
    return pFirst ? pFirst->GetDataType(kind, key, peType) : Refuse();
}

/// Announces every section that the write reaches and makes room there, so that the value then reaches every member
/// of a vertex's ring or none.
bool Access::PrepareWrite(std::uint32_t kind, std::int64_t index, std::uint32_t key) {
    if (kind >= tg::kKindCount || !HasRecord(kind, index)) return Refuse();
    return WriteItem(kind, index, [&](OzmTgSection& section, std::uint64_t position, std::uint16_t local) {
        PreChangeByIndexOfSection(position, true);
        section.ModifyAdditionalData(kind).MakeRoomToWrite(local, key);
        return true;
    });
}

bool Access::SetTinyData(std::uint32_t kind, std::int64_t index, std::uint32_t key, char value) {
    if (!PrepareWrite(kind, index, key)) return false;
    return WriteItem(kind, index, [&](OzmTgSection& section, std::uint64_t, std::uint16_t local) {
        return section.SetTinyData(kind, local, key, value);
    });
}

bool Access::SetData(std::uint32_t kind, std::int64_t index, std::uint32_t key, const void* pValue) {
    if (!PrepareWrite(kind, index, key)) return false;
    return WriteItem(kind, index, [&](OzmTgSection& section, std::uint64_t, std::uint16_t local) {
        return section.SetData(kind, local, key, pValue);
    });
}

bool Access::InvalidateData(std::uint32_t kind, std::int64_t index, std::uint32_t key) {
    return WriteItem(kind, index, [&](OzmTgSection& section, std::uint64_t position, std::uint16_t local) {
        PreChangeByIndexOfSection(position, true);
        return section.InvalidateData(kind, local, key);
    });
}

char Access::GetTinyData(std::uint32_t kind, std::int64_t index, std::uint32_t key) const {
    const OzmTgSection* pSection = st_Route(*this, kind, index);
    return pSection ? pSection->GetTinyData(kind, tg::LocalOf(index), key) : Refuse(char{-1});
}

const void* Access::GetData(std::uint32_t kind, std::int64_t index, std::uint32_t key) const {
    const OzmTgSection* pSection = st_Route(*this, kind, index);
    return pSection ? pSection->GetData(kind, tg::LocalOf(index), key) : Refuse(nullptr);
}

bool Access::GetData(std::uint32_t kind, std::int64_t index, std::uint32_t key, void* pValue) const {
    const OzmTgSection* pSection = st_Route(*this, kind, index);
    OzmAdditionalDataType eType{};
    // The caller has sized the buffer by the type, so a key without one cannot be copied.
    if (!pSection || !GetDataType(kind, key, &eType) || OzaTguGetDataTypeByteSize(eType) == 0) return Refuse();
    return st_CopyValue(pSection->GetAdditionalData(kind), index, key, pValue);
}

bool Access::AttachWorkData(std::uint32_t kind, const std::string& name, std::uint32_t nElementSize,
                            std::uint32_t* pKey) const {
    if (kind >= tg::kKindCount || !pKey || GetWorkDataKey(kind, name, pKey)) return Refuse();
    OzmTgKeyTable& keys = m_azWorkKeys[kind];
    std::uint32_t key = 0;
    const bool bReuse = m_bKeepWorkDataAsCache && keys.Find(GetWorkDataCacheDesc(nElementSize), &key);
    std::string named = name;
    if (!bReuse) {
        key = keys.GetFreeKey();
        keys.Reserve(key);
        ForEachSection([&](const OzmTgSection& section, std::uint64_t) {
            section.ModifyWorkAdditionalData(kind).MakeRoomForKey(key);
        });
    }
    const auto attach = [&](const OzmTgSection& section, std::uint64_t) {
        return bReuse ? section.InvalidateAllWorkData(kind, key) : section.AttachWorkData(kind, key, nElementSize);
    };
    if (!st_ChangeAllSections(*this, attach)) {
        if (!bReuse) RemoveWorkKey(kind, key);
        return Refuse();
    }
    keys.Set(key, std::move(named), nElementSize);
    *pKey = key;
    return true;
}

bool Access::DetachWorkData(std::uint32_t kind, std::uint32_t key) const {
    if (kind >= tg::kKindCount) return Refuse();
    if (!m_bKeepWorkDataAsCache) return RemoveWorkKey(kind, key);
    std::uint32_t nSize = 0;
    if (!m_azWorkKeys[kind].IsUsed(key) || !GetWorkDataSize(kind, key, &nSize)) return Refuse();
    m_azWorkKeys[kind].Set(key, GetWorkDataCacheDesc(nSize), nSize);
    return true;
}

bool Access::RemoveWorkKey(std::uint32_t kind, std::uint32_t key) const {
    const bool bDetached = st_ChangeAllSections(
        *this, [&](const OzmTgSection& section, std::uint64_t) { return section.DetachWorkData(kind, key); });
    return m_azWorkKeys[kind].Free(key) && bDetached;
}

bool Access::GetWorkDataKey(std::uint32_t kind, const std::string& name, std::uint32_t* pKey) const {
    return kind < tg::kKindCount ? m_azWorkKeys[kind].Find(name, pKey) : Refuse();
}

bool Access::GetWorkDataSize(std::uint32_t kind, std::uint32_t key, std::uint32_t* pnSize) const {
    if (pnSize) *pnSize = 0;
    const OzmTgSection* pFirst = st_Route(*this, kind, 0);
    return pFirst ? pFirst->GetWorkDataSize(kind, key, pnSize) : Refuse();
}

bool Access::SetWorkTinyData(std::uint32_t kind, std::int64_t index, std::uint32_t key, char value) const {
    return WriteItem(kind, index, [&](const OzmTgSection& section, std::uint64_t, std::uint16_t local) {
        return section.SetWorkTinyData(kind, local, key, value);
    });
}

bool Access::SetWorkData(std::uint32_t kind, std::int64_t index, std::uint32_t key, const void* pValue) const {
    return WriteItem(kind, index, [&](const OzmTgSection& section, std::uint64_t, std::uint16_t local) {
        return section.SetWorkData(kind, local, key, pValue);
    });
}

bool Access::InvalidateWorkData(std::uint32_t kind, std::int64_t index, std::uint32_t key) const {
    return WriteItem(kind, index, [&](const OzmTgSection& section, std::uint64_t, std::uint16_t local) {
        return section.InvalidateWorkData(kind, local, key);
    });
}

char Access::GetWorkTinyData(std::uint32_t kind, std::int64_t index, std::uint32_t key) const {
    const OzmTgSection* pSection = st_Route(*this, kind, index);
    return pSection ? pSection->GetWorkTinyData(kind, tg::LocalOf(index), key) : Refuse(char{-1});
}

const void* Access::GetWorkData(std::uint32_t kind, std::int64_t index, std::uint32_t key) const {
    const OzmTgSection* pSection = st_Route(*this, kind, index);
    return pSection ? pSection->GetWorkData(kind, tg::LocalOf(index), key) : Refuse(nullptr);
}

bool Access::GetWorkData(std::uint32_t kind, std::int64_t index, std::uint32_t key, void* pValue) const {
    const OzmTgSection* pSection = st_Route(*this, kind, index);
    return pSection ? st_CopyValue(pSection->GetWorkAdditionalData(kind), index, key, pValue) : Refuse();
}

}  // namespace ozn
