/*
 * Keeps the sections of a mesh in a table of positions, the originals first and the extended ones
 * appended behind them in pairs of children. AppendSection and ClearPosition keep the table, the
 * ownership flag and the back pointer of a section in step. Parts are ranges of original sections,
 * described by last section and count, that halve down to single ones. Whatever replaces sections
 * resets the cached counts and calls OnPrimitivesReplaced, so that data derived from the old ones
 * is dropped.
 */
#include "ozn/model/mesh/section/OzmTgMultiSection.h"

#include <algorithm>

#include "ozn/model/mesh/data/OzmTgOutOfCoreManager.h"

namespace ozn {

bool OzmTgMultiSection::s_bEnableOutOfCore = false;

void OzmTgMultiSection::SetEnableOutOfCore(bool bEnable) { s_bEnableOutOfCore = bEnable; }

OzmTgMultiSection::OzmTgMultiSection() {
    // The sections are owned through raw pointers, which no destructor frees if this one fails.
    try {
        SetIndexOfSectionBitNum(1, true);
    } catch (...) {
        ClearSections();
        throw;
    }
}

OzmTgMultiSection::~OzmTgMultiSection() {
    if (m_pKeyOwner) OzmTgOutOfCoreManager::KillManager(m_pKeyOwner->GetKey());
    ClearSections();
}

std::uint32_t OzmTgMultiSection::GetOutOfCoreManagerKey() const {
    constexpr std::int32_t kNoSwapping = -1;
    // Created on first request; later calls return the same key.
    if (!m_pKeyOwner) {
        m_pKeyOwner =
            std::make_unique<OzmTgOutOfCoreManagerKeyOwner>(OzmTgOutOfCoreManager::GetEmptyManagerKey(kNoSwapping));
    }
    return m_pKeyOwner->GetKey();
}

// Discards the current sections and starts again with fresh ones, hence the refusal once the mesh
// is initialized.
bool OzmTgMultiSection::SetIndexOfSectionBitNum(std::uint32_t nDivisions, bool bSixteenBits) {
    const std::uint32_t nSectionBits = bSixteenBits ? 16 : 48;
    if (m_bInitialized || nDivisions > nSectionBits) return Refuse();
    OnPreChangeTables();
    // Must come before ClearSections, because the types are read from section 0.
    RememberDataKeyTypes();
    ClearSections();
    m_nDivisions = nDivisions;
    m_nSectionBits = nSectionBits;
    // The largest section index: 65535 with 16 bits.
    m_iSectionMask = (std::uint64_t{1} << nSectionBits) - 1;
    m_vzNode.assign(GetOriginalSectionCount(), {});
    m_vzPosition.reserve(GetOriginalSectionCount());
    while (GetSectionCount() < GetOriginalSectionCount()) AppendSection(std::make_unique<OzmTgSection>());
    OnPrimitivesReplaced();
    return true;
}

/// A section without an index yet receives its position.
void OzmTgMultiSection::AppendSection(std::unique_ptr<OzmTgSection> pSection) {
    if (pSection->m_iOwn < 0) pSection->InitializeExtendedSectionInfo(GetSectionCount());
    // Ownership is released after the push, so if the push throws, the unique_ptr still frees the
    // section.
    m_vzPosition.push_back({pSection.get(), true});
    pSection.release()->m_pMesh = this;
}

void OzmTgMultiSection::ClearPosition(std::uint64_t section) {
    // The slot is emptied but stays in the table, so other sections keep their indices. A section
    // that the mesh does not own is merely detached.
    const Position position = std::exchange(m_vzPosition[section], {});
    if (position.m_pSection) position.m_pSection->m_pMesh = nullptr;
    if (position.m_bOwned) delete position.m_pSection;
}

void OzmTgMultiSection::ClearSections() {
    for (std::uint64_t section = 0; section < GetSectionCount(); ++section) ClearPosition(section);
    m_vzPosition.clear();
    // -1 means not counted yet.
    m_anValidCount.fill(-1);
}

// Lets go of a section without deleting it. It is looked for at its own index first, and the whole
// table is searched if it sits elsewhere.
void OzmTgMultiSection::Forget(OzmTgSection& section) {
    const auto position = GetSection(static_cast<std::uint64_t>(section.m_iOwn)) == &section
                              ? m_vzPosition.begin() + section.m_iOwn
                              : std::ranges::find(m_vzPosition, &section, &Position::m_pSection);
    if (position != m_vzPosition.end()) *position = {};
    section.m_pMesh = nullptr;
}

bool OzmTgMultiSection::AppendExtendedPair(std::uint64_t parent) {
    const std::uint64_t first = GetSectionCount();
    // Both children need an index within the mask. With 16 bits, 65534 is the last possible first
    // child, as the second then gets 65535.
    if (first + 1 > m_iSectionMask) return Refuse();
    auto pFirst = std::make_unique<OzmTgSection>();
    auto pSecond = std::make_unique<OzmTgSection>();
    // Plain pointers, since the unique_ptrs are empty after AppendSection.
    OzmTgSection* const apChildren[2] = {pFirst.get(), pSecond.get()};
    // Room for both first, so that the pair goes in whole; and out again whole when its making runs out of memory.
    if (m_vzPosition.capacity() < first + 2) m_vzPosition.reserve(std::max<std::size_t>(first + 2, 2 * first));
    AppendSection(std::move(pFirst));
    AppendSection(std::move(pSecond));
    bool bMade = false;
    try {
        bMade = OzmTgSection::InitializeExtendedSection(GetSection(parent), apChildren);
    } catch (...) {
        RemoveExtendedPair(parent);
        throw;
    }
    if (bMade) return true;
    RemoveExtendedPair(parent);
    return Refuse();
}

// Undoes AppendExtendedPair if the pair is still unused. With 6 sections before, there must now be
// 8, and sections 6 and 7 must be empty, share a parent and be the children it names. Otherwise
// nothing changes.
void OzmTgMultiSection::TakeBackEmptyExtendedPair(std::uint64_t nSectionsBefore) noexcept {
    if (GetSectionCount() != nSectionsBefore + 2) return;
    const OzmTgSection* const apChildren[2] = {GetSection(nSectionsBefore), GetSection(nSectionsBefore + 1)};
    const auto isEmpty = [&](const OzmTgSection* pChild) {
        // A single vertex record still counts as empty, but a section bound to an element does
        // not.
        return pChild && !pChild->m_iElementId && pChild->m_vzVertex.size() <= 1 && pChild->m_vzEdge.empty() &&
               pChild->m_vzTriangle.empty() && pChild->m_iParent == apChildren[0]->m_iParent;
    };
    if (!isEmpty(apChildren[0]) || !isEmpty(apChildren[1]) || apChildren[0]->m_iParent < 0) return;
    const auto parent = static_cast<std::uint64_t>(apChildren[0]->m_iParent);
    const OzmTgSection* pParent = GetSection(parent);
    if (!pParent || pParent->m_aiChild[0] != static_cast<std::int64_t>(nSectionsBefore) ||
        pParent->m_aiChild[1] != static_cast<std::int64_t>(nSectionsBefore + 1)) {
        return;
    }
    RemoveExtendedPair(parent);
}

// Removes the last two positions, so the pair must be the newest one. The parent becomes a leaf
// again.
void OzmTgMultiSection::RemoveExtendedPair(std::uint64_t parent) {
    for (int i = 0; i < 2; ++i) {
        ClearPosition(GetSectionCount() - 1);
        m_vzPosition.pop_back();
    }
    GetSection(parent)->m_aiChild = {-1, -1};
}

// Binds a section to an element. With bPutIn, the caller's section takes the position; otherwise
// the caller gets a pointer to the one already there. With bElementOwns, the mesh no longer
// deletes it.
bool OzmTgMultiSection::ConbineSection(std::int64_t section, OzmTgSection** ppSection, std::uint64_t elementId,
                                       bool bPutIn, bool bElementOwns) {
    const auto index = static_cast<std::uint64_t>(section);
    if (index >= GetSectionCount() || !ppSection) return Refuse();
    Position& position = m_vzPosition[index];
    // Putting in needs a section. Handing out needs an empty pointer and a section that the mesh
    // still owns, so one already given to an element is not given away twice.
    if (bPutIn ? !*ppSection : *ppSection || !position.m_bOwned) return Refuse();
    if (!bPutIn) *ppSection = position.m_pSection;

    OzmTgSection& bound = **ppSection;
    const bool bReplaced = &bound != position.m_pSection;
    if (bReplaced) {
        // A section that belongs to a mesh is taken out there first, leaving an empty slot, so
        // that no two positions share it.
        if (bound.m_pMesh) bound.m_pMesh->Forget(bound);
        ClearPosition(index);
    }
    position = {&bound, !bElementOwns};
    bound.m_pMesh = this;
    bound.m_iElementId = elementId;
    if (bReplaced) OnSectionPutIn(index);
    return true;
}

/// Undo hands back single sections, which all that the mesh has derived from their predecessors no longer fits.
void OzmTgMultiSection::OnSectionPutIn(std::uint64_t section) {
    m_anValidCount.fill(-1);
    // The climb to the original section ends because parent indices must fall with each step, and
    // a negative parent becomes a huge unsigned value. A missing ancestor leaves pSection null,
    // and the box update is then skipped.
    const OzmTgSection* pSection = GetSection(section);
    pSection->OnPostLoadMultiSection();
    AttachWorkKeys(*pSection);
    OnPrimitivesReplaced();

    // An ancestor that is not back yet will do this when it comes. Parents lie before their children.
    while (pSection && static_cast<std::uint64_t>(pSection->m_iParent) < section) {
        section = static_cast<std::uint64_t>(pSection->m_iParent);
        pSection = GetSection(section);
    }
    if (pSection && section < GetOriginalSectionCount()) OnUpdateSectionMMBox(section);
}

OzmTgSection* OzmTgMultiSection::UnConbineSection(std::int64_t section) {
    const auto index = static_cast<std::uint64_t>(section);
    if (index >= GetSectionCount()) return Refuse(nullptr);
    // The ownership flag is cleared first; otherwise ClearPosition would delete the section being
    // returned. The caller receives the section, or null if the mesh did not own it.
    OzmTgSection* pOwned = std::exchange(m_vzPosition[index].m_bOwned, false) ? GetSection(index) : nullptr;
    ClearPosition(index);
    return pOwned;
}

template <class Ref>
bool OzmTgMultiSection::DeleteRecord(std::uint32_t kind, Ref ref) {
    if (!ref) return Refuse();
    // Deleting twice succeeds but lowers the count once.
    if (ref->IsInvalid()) return true;
    // An instance of a vertex leads to its base vertex, so the record and the count change in the
    // section of the base.
    if constexpr (std::same_as<Ref, OzmTgVertexRef>) ref = ref.GetBaseVertexRef();
    ref.Delete();
    ref.GetSection()->ChangeCount(kind, -1);
    ref.GetSection()->m_aiCursor[kind] = ref.GetLocalIndex();
    return true;
}

// The sign is tested before the cast, which would turn a local index of -1 into 65535.
std::int64_t OzmTgMultiSection::JoinChecked(std::uint64_t section, std::int16_t local) const {
    return section < GetSectionCount() && local >= 0 ? tg::JoinIndex(section, static_cast<std::uint16_t>(local)) : -1;
}

bool OzmTgMultiSection::DeleteVertex(std::uint64_t section, std::int16_t local) {
    return DeleteRecord(tg::kVertex, GetVertexSlot(JoinChecked(section, local)));
}

bool OzmTgMultiSection::DeleteEdge(std::uint64_t section, std::int16_t local) {
    return DeleteRecord(tg::kEdge, GetEdgeSlot(JoinChecked(section, local)));
}

bool OzmTgMultiSection::DeleteTriangle(std::uint64_t section, std::int16_t local) {
    return DeleteRecord(tg::kTriangle, GetTriangleSlot(JoinChecked(section, local)));
}

void OzmTgMultiSection::GetSectionIndex(std::int64_t index, std::uint64_t* pSection, std::uint16_t* pLocal) const {
    if (pSection) *pSection = SectionOf(index);
    if (pLocal) *pLocal = tg::LocalOf(index);
}

// Gives the next section in depth-first order, parents before children. With 4 originals and 4 and
// 5 as children of 1, the order is 0, 1, 4, 5, 2, 3 and then 6, the section count, as the end.
std::uint64_t OzmTgMultiSection::GetNextIndexOfSection(std::uint64_t section) const {
    if (GetSectionCount() == GetOriginalSectionCount()) return section + 1;
    if (section >= GetSectionCount()) return Refuse(section + 1);
    const OzmTgSection* pSection = GetSection(section);
    if (pSection && !pSection->IsLeafExtendedSection()) return static_cast<std::uint64_t>(pSection->m_aiChild[0]);
    // From a leaf, climbs until it comes up from a first child, whose sibling is next, or reaches
    // an original section.
    while (pSection && !pSection->IsOriginalSection()) {
        const auto child = static_cast<std::int64_t>(section);
        section = static_cast<std::uint64_t>(pSection->m_iParent);
        pSection = GetSection(section);
        if (pSection && pSection->m_aiChild[0] == child) return static_cast<std::uint64_t>(pSection->m_aiChild[1]);
    }
    // After the last original the end is the section count, because section + 1 would be the first
    // extended section.
    return section + 1 < GetOriginalSectionCount() ? section + 1 : GetSectionCount();
}

bool OzmTgMultiSection::GetChildMultiSectionPart(const OzmTgMultiSectionPart& part, OzmTgMultiSectionPart& first,
                                                 OzmTgMultiSectionPart& second) const {
    const std::uint64_t last = part.m_iLastSection;
    // Sections 0 to 7 have last 7 and count 8; they split into last 3 and last 7 with 4 each. A
    // single section cannot be split.
    const std::uint64_t half = part.m_nSections / 2;
    if (half == 0) {
        first = second = {};
        return Refuse();
    }
    first.m_iLastSection = last - half;
    second.m_iLastSection = last;
    first.m_nSections = second.m_nSections = half;
    return true;
}

bool OzmTgMultiSection::GetParentMultiSectionPart(const OzmTgMultiSectionPart& part,
                                                  OzmTgMultiSectionPart& parent) const {
    if (part.m_nSections == GetOriginalSectionCount() || part.m_iExtendedSection >= 0) {
        parent = {};
        return Refuse();
    }
    const std::uint64_t count = 2 * part.m_nSections;
    // Setting the low bits moves to the end of the enclosing block: sections 4 and 5 have last 5
    // and count 2, so the parent has count 4 and last 5 | 3 = 7.
    parent.m_iLastSection = part.m_iLastSection | (count - 1);
    parent.m_nSections = count;
    return true;
}

void OzmTgMultiSection::GetAllLeafMultiSectionPart(std::vector<OzmTgMultiSectionPart>& parts) const {
    parts.clear();
    // Extended sections get no part of their own; they are reached through their original.
    for (std::uint64_t section = 0; section < GetOriginalSectionCount(); ++section) parts.emplace_back(section, 1);
}

std::int64_t OzmTgMultiSection::GetValidCount(std::uint32_t kind, const OzmTgMultiSectionPart& part) const {
    // A part that ends past the table or would start before section 0 counts as empty.
    if (part.m_iLastSection >= GetSectionCount() || part.m_iLastSection + 1 < part.m_nSections) return 0;
    std::int64_t count = 0;
    if (part == GetTopMultiSectionPart()) {
        // The count of the whole mesh is cached, while smaller parts are summed up on each call.
        if (m_anValidCount[kind] >= 0) return m_anValidCount[kind];
        ForEachSection([&](const OzmTgSection& section, std::uint64_t) { count += section.GetPrimitiveNum(kind); });
        return m_anValidCount[kind] = count;
    }
    std::vector<std::uint64_t> sections;
    for (std::uint64_t section = part.GetFirstSection(); section <= part.m_iLastSection; ++section) {
        if (const OzmTgSection* pSection = GetSection(section)) pSection->GetAllChildSection(sections);
    }
    for (const std::uint64_t section : sections) count += GetSection(section)->GetPrimitiveNum(kind);
    return count;
}

void OzmTgMultiSection::RememberDataKeyTypes() {
    const OzmTgSection* pFirst = GetSection(0);
    for (std::uint32_t kind = 0; kind < tg::kKindCount; ++kind) {
        std::vector<OzmAdditionalDataType>& types = m_aveDataKeyType[kind];
        // New keys start with a placeholder type. Keys that section 0 does not use keep what was
        // remembered earlier.
        types.resize(m_azDataKeys[kind].GetSize(), OZM_ADDITIONAL_DATA_TYPE_TINY);
        for (std::uint32_t key = 0; pFirst && key < types.size(); ++key) {
            if (pFirst->GetAdditionalData(kind).IsKeyUsed(key)) pFirst->GetDataType(kind, key, &types[key]);
        }
    }
}

// A section numbers its keys by position, so it takes the free keys too and gives them back.
bool OzmTgMultiSection::AttachKeysToSection(std::uint64_t section) {
    OzmTgSection* pSection = GetSection(section);
    if (!pSection) return Refuse();
    RememberDataKeyTypes();
    for (std::uint32_t kind = 0; kind < tg::kKindCount; ++kind) {
        for (std::uint32_t key = 0; key < m_azDataKeys[kind].GetSize(); ++key) {
            // With keys 0 and 2 used and 1 free, key 1 is attached with a placeholder type and
            // detached again, so that the third lands at position 2.
            const bool bUsed = m_azDataKeys[kind].IsUsed(key);
            if (!pSection->AttachData(kind, key, bUsed ? m_aveDataKeyType[kind][key] : OZM_ADDITIONAL_DATA_TYPE_TINY) ||
                (!bUsed && !pSection->DetachData(kind, key))) {
                return Refuse();
            }
        }
    }
    return AttachWorkKeys(*pSection);
}

// Fills the gaps of free work keys in the same way as AttachKeysToSection does for data keys.
bool OzmTgMultiSection::AttachWorkKeys(const OzmTgSection& section) const {
    for (std::uint32_t kind = 0; kind < tg::kKindCount; ++kind) {
        const OzmTgKeyTable& keys = m_azWorkKeys[kind];
        for (std::uint32_t key = 0; key < keys.GetSize(); ++key) {
            if (!section.AttachWorkData(kind, key, keys[key].m_nElementSize) ||
                (!keys.IsUsed(key) && !section.DetachWorkData(kind, key))) {
                return Refuse();
            }
        }
    }
    return true;
}

bool OzmTgMultiSection::IsMembershipKey(std::uint32_t kind, std::uint32_t workKey) const {
    const NativeSlots& slots = m_azNativeSlots[kind];
    const auto key = static_cast<std::int32_t>(workKey);
    return slots.m_iSetKey == key || std::ranges::count(slots.m_aiMapKey, key) > 0;
}

bool OzmTgMultiSection::Duplicate_OzmTgMultiSection(OzmTgMultiSection& target) const {
    // A mesh whose sets or maps are in use cannot be copied.
    for (const NativeSlots& slots : m_azNativeSlots) {
        if (std::ranges::count(slots.m_abSetInUse, true) > 0 || std::ranges::max(slots.m_aiMapKey) >= 0)
            return Refuse();
    }
    // The copies are completed here before the target's sections are touched, so a refusal or an
    // exception halfway leaves those in place.
    std::vector<std::unique_ptr<OzmTgSection>> copies;
    for (const Position& position : m_vzPosition) {
        OzmTgSection& copy = *copies.emplace_back(std::make_unique<OzmTgSection>());
        if (!position.m_pSection ||
            !position.m_pSection->Duplicate_OzmTgSection(copy, target.GetOutOfCoreManagerKey())) {
            return Refuse();
        }
        // Released sets leave their bits behind, and the flags that say where are not copied.
        for (std::uint32_t kind = 0; kind < tg::kKindCount; ++kind) {
            const std::int32_t setKey = m_azNativeSlots[kind].m_iSetKey;
            if (setKey >= 0) copy.InvalidateAllWorkData(kind, static_cast<std::uint32_t>(setKey));
        }
    }

    target.ClearSections();
    for (auto& pCopy : copies) target.AppendSection(std::move(pCopy));
    target.m_iSectionMask = m_iSectionMask;
    target.m_nSectionBits = m_nSectionBits;
    target.m_nDivisions = m_nDivisions;
    target.m_vzNode = m_vzNode;
    // Copied after ClearSections, which resets the counts of the target.
    target.m_anValidCount = m_anValidCount;
    target.m_azDataKeys = m_azDataKeys;
    target.m_azWorkKeys = m_azWorkKeys;
    target.m_azNativeSlots = m_azNativeSlots;
    target.m_bInitialized = m_bInitialized;
    target.m_bSuspended = m_bSuspended;
    target.m_bDeflagPermitted = m_bDeflagPermitted;
    target.m_bUseDrawingPoint = m_bUseDrawingPoint;
    target.m_bUsePrecisePoint = m_bUsePrecisePoint;
    // Comes after the key tables, as OzmTgMultiTriangle looks up its normal keys by name here.
    target.OnPrimitivesReplaced();
    return true;
}

}  // namespace ozn
