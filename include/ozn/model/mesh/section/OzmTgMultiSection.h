#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "ozn/Export.h"
#include "ozn/model/mesh/data/OzmTgKeyTable.h"
#include "ozn/model/mesh/section/OzmTgPrimitiveRef.h"

namespace ozn {

class OzmTgOutOfCoreManagerKeyOwner;

/// A node of a mesh's section tree: an aligned run of original sections, whose length is a power of two.
class OzmTgMultiSectionPart {
public:
    OzmTgMultiSectionPart() = default;
    OzmTgMultiSectionPart(std::uint64_t lastSection, std::uint64_t nSections)
        : m_iLastSection(lastSection), m_nSections(nSections) {}

    std::uint64_t GetFirstSection() const { return m_iLastSection + 1 - m_nSections; }
    std::uint64_t GetLastSection() const { return m_iLastSection; }
    std::uint64_t GetSectionNum() const { return m_nSections; }
    /// -1, unless the part is a leaf that stands for this one extended section.
    std::int64_t GetExtendedSection() const { return m_iExtendedSection; }
    void SetExtendedSection(std::int64_t section) { m_iExtendedSection = section; }
    /// The section that a leaf stands for.
    std::uint64_t GetLeafSection() const {
        return m_iExtendedSection >= 0 ? static_cast<std::uint64_t>(m_iExtendedSection) : m_iLastSection;
    }
    bool operator==(const OzmTgMultiSectionPart&) const = default;

private:
    friend class OzmTgMultiSection;

    std::uint64_t m_iLastSection = 0;
    std::uint64_t m_nSections = 0;
    std::int64_t m_iExtendedSection = -1;
};

/// The bottom layer of a mesh: its sections, and the binary tree over space whose leaves are the original ones.
///
/// The original sections come first; extended sections are appended in pairs. A section belongs to the mesh or to a
/// persistent element, and its position is empty once the element has taken it away. Failures call the assert hook.
/// Callers work through OzmTgMultiTriangle; this and the layers between are its inside.
class OZN_API OzmTgMultiSection {
public:
    /// Stored only: meshes keep their payloads in memory whatever it says.
    static bool s_bEnableOutOfCore;
    static void SetEnableOutOfCore(bool bEnable);

    OzmTgMultiSection(const OzmTgMultiSection&) = delete;
    OzmTgMultiSection& operator=(const OzmTgMultiSection&) = delete;
    virtual ~OzmTgMultiSection();

    /// Audits the whole structure, and stops at the first fault. Meant for a built mesh with no edit scope open.
    virtual bool IsValid() const;
    /// Compares all that is stored, slot by slot, down to cursors and cached boxes. Refused inside an edit scope.
    virtual bool IsSameData(const OzmTgMultiSection& other) const;
    /// Replaces the target's content with a deep copy. Refused while a primitive set or map keeps members here.
    bool Duplicate_OzmTgMultiSection(OzmTgMultiSection& target) const;

    /// True once the mesh was built or loaded; only then can it be edited.
    bool IsInitialized() const { return m_bInitialized; }
    bool IsEnableDeflag() const { return m_bInitialized && !m_bSuspended && m_bDeflagPermitted; }
    bool IsUseDrawingPoint() const { return m_bUseDrawingPoint; }
    bool IsUsePrecisePoint() const { return m_bUsePrecisePoint || !m_bUseDrawingPoint; }
    std::uint32_t GetOutOfCoreManagerKey() const;

    // Indices and records.

    void GetSectionIndex(std::int64_t index, std::uint64_t* pSection, std::uint16_t* pLocal) const;
    std::uint64_t SectionOf(std::int64_t index) const {
        return (static_cast<std::uint64_t>(index) >> tg::kLocalBits) & m_iSectionMask;
    }
    static std::int64_t GetGlobalIndex(std::uint64_t section, std::uint16_t local) {
        return tg::JoinIndex(section, local);
    }
    std::uint32_t GetGlobalIndexBitNum() const { return m_nSectionBits + tg::kLocalBits; }
    bool IsGlobalIndexWithinInt32() const { return GetGlobalIndexBitNum() < 32; }
    /// -1 unless every index of this mesh fits.
    std::int32_t GetInt32GlobalIndex(std::int64_t index) const {
        return IsGlobalIndexWithinInt32() ? static_cast<std::int32_t>(index) : -1;
    }

    /// The number of positions, extended sections included.
    std::uint64_t GetSectionCount() const { return m_vzPosition.size(); }
    std::uint64_t GetOriginalSectionCount() const { return std::uint64_t{1} << m_nDivisions; }
    /// Null for an empty position and beyond the last one.
    OzmTgSection* GetSection(std::uint64_t section) const {
        return section < m_vzPosition.size() ? m_vzPosition[section].m_pSection : nullptr;
    }
    /// The section of a global index; null when there is none.
    OzmTgSection* FindSection(std::int64_t index) const { return index < 0 ? nullptr : GetSection(SectionOf(index)); }
    /// Calls `visit(section, position)` for every position that holds a section.
    template <class Visit>
    void ForEachSection(Visit visit) const {
        for (std::uint64_t i = 0; i < GetSectionCount(); ++i) {
            if (OzmTgSection* pSection = GetSection(i)) visit(*pSection, i);
        }
    }
    /// The order of all walks: each original section, then its extended ones in pre-order. Ends at the count.
    std::uint64_t GetNextIndexOfSection(std::uint64_t section) const;

    /// Empty, without the hook, unless the index names a live record. Instances and unused vertices are live.
    OzmTgVertexRef GetVertex(std::int64_t index) const {
        return GetLive<OzmTgVertexRef>(index, &OzmTgSection::m_vzVertex);
    }
    OzmTgEdgeRef GetEdge(std::int64_t index) const { return GetLive<OzmTgEdgeRef>(index, &OzmTgSection::m_vzEdge); }
    OzmTgTriangleRef GetTriangle(std::int64_t index) const {
        return GetLive<OzmTgTriangleRef>(index, &OzmTgSection::m_vzTriangle);
    }
    /// The same for any existing slot, free or not.
    OzmTgVertexRef GetVertexSlot(std::int64_t index) const {
        return GetSlot<OzmTgVertexRef>(index, &OzmTgSection::m_vzVertex);
    }
    OzmTgEdgeRef GetEdgeSlot(std::int64_t index) const { return GetSlot<OzmTgEdgeRef>(index, &OzmTgSection::m_vzEdge); }
    OzmTgTriangleRef GetTriangleSlot(std::int64_t index) const {
        return GetSlot<OzmTgTriangleRef>(index, &OzmTgSection::m_vzTriangle);
    }
    /// True when the index names an existing slot of the kind, free or not.
    bool HasRecord(std::uint32_t kind, std::int64_t index) const {
        const OzmTgSection* pSection = FindSection(index);
        return pSection && tg::LocalOf(index) < pSection->GetRecordCount(kind);
    }
    /// True for a live edge, a live triangle or a live base vertex.
    bool IsPrimitive(std::uint32_t kind, std::int64_t index) const {
        return HasRecord(kind, index) && FindSection(index)->IsPrimitive(kind, tg::LocalOf(index));
    }

    /// An index that names no live vertex is refused and returned as it is.
    std::int64_t GetBaseVertexGlobalIndex(std::int64_t vertex) const {
        return GetVertex(vertex) ? GetBaseVertexGlobalIndexWithoutCheck(vertex) : Refuse(vertex);
    }
    std::int64_t GetBaseVertexGlobalIndexWithoutCheck(std::int64_t vertex) const {
        const std::uint64_t section = SectionOf(vertex);
        return m_vzPosition[section].m_pSection->GetBaseVertex(tg::LocalOf(vertex), section);
    }

    // The section tree.

    OzmTgMultiSectionPart GetTopMultiSectionPart() const {
        return {GetOriginalSectionCount() - 1, GetOriginalSectionCount()};
    }
    /// On success the outputs keep the extended section they came with.
    bool GetChildMultiSectionPart(const OzmTgMultiSectionPart& part, OzmTgMultiSectionPart& first,
                                  OzmTgMultiSectionPart& second) const;
    bool GetParentMultiSectionPart(const OzmTgMultiSectionPart& part, OzmTgMultiSectionPart& parent) const;
    bool IsLeafMultiSectionPart(const OzmTgMultiSectionPart& part) const { return part.GetSectionNum() == 1; }
    void GetAllLeafMultiSectionPart(std::vector<OzmTgMultiSectionPart>& parts) const;

    /// The primitives in a part's sections and their extended sections. Constant time for the top part.
    std::int64_t GetValidCount(std::uint32_t kind, const OzmTgMultiSectionPart& part) const;
    std::int64_t GetValidVertexCount(const OzmTgMultiSectionPart& part) const {
        return GetValidCount(tg::kVertex, part);
    }
    std::int64_t GetValidEdgeCount(const OzmTgMultiSectionPart& part) const { return GetValidCount(tg::kEdge, part); }
    std::int64_t GetValidTriangleCount(const OzmTgMultiSectionPart& part) const {
        return GetValidCount(tg::kTriangle, part);
    }

    /// The axis (0 to 2) along which an inner part was divided.
    bool GetCopmlexDivisionAxis(std::uint64_t last, std::uint64_t count, std::uint32_t* pAxis) const;
    bool SetCopmlexDivisionAxis(std::uint64_t last, std::uint64_t count, std::uint32_t axis);
    /// Boxes are recomputed on demand, but not while an edit scope holds their invalidation back.
    bool GetCopmlexMMBox(std::uint64_t last, std::uint64_t count, float* pBox) const;
    bool GetWholeMMBox(float* pBox) const;
    bool GetMinMaxBox(const OzmTgMultiSectionPart& part, float* pBox) const;
    /// For a leaf, the box of one cell of its local-section index, which is prepared; else the part's box.
    bool GetMinMaxBox(const OzmTgMultiSectionPart& part, std::uint32_t kind, std::uint16_t cell, float* pBox) const;
    /// Notes that the points in or below an original section have changed.
    bool OnUpdateSectionMMBox(std::uint64_t section) const;

    /// The original section for a new vertex, or tg::kInvalid.
    bool GetSectionIndexToAddPoint(const float* pPoint, std::int64_t* pSection) const;
    /// The same from a part at some depth, whose boxes must be up to date.
    bool GetSectionIndexToAddPoint(const float* pPoint, std::uint32_t depth, std::uint64_t last, std::uint64_t count,
                                   std::int64_t* pSection) const;

    // Changing sections.

    /// Announces a change of a section, before it is made: tells the owning element and, unless only attached values
    /// change, drops the local-section index.
    void PreChangeByIndexOfSection(std::uint64_t section, bool bKeepLocalSection) {
        const OzmTgSection* pSection = GetSection(section);
        if (!pSection) return CallAssertHook();
        if (!bKeepLocalSection) pSection->InvalidateLocalSection();
        if (pSection->m_iElementId && OzmTgSection::s_pfnSectionPreChange) {
            OzmTgSection::s_pfnSectionPreChange(*pSection->m_iElementId);
        }
    }
    void PreChange(std::int64_t index, bool bKeepLocalSection) {
        if (index < 0) return CallAssertHook();
        PreChangeByIndexOfSection(SectionOf(index), bKeepLocalSection);
    }

    /// Free one slot, without announcement and without regard to its neighbours. A vertex takes its ring with it.
    bool DeleteVertex(std::uint64_t section, std::int16_t local);
    bool DeleteEdge(std::uint64_t section, std::int16_t local);
    bool DeleteTriangle(std::uint64_t section, std::int16_t local);

    /// Ties a position to a persistent element. With `bPutIn`, `*ppSection` takes the position; otherwise it must be
    /// null and receives the section there, which the mesh must own and goes on using.
    bool ConbineSection(std::int64_t section, OzmTgSection** ppSection, std::uint64_t elementId, bool bPutIn,
                        bool bElementOwns);
    /// Empties a position. If the mesh owned the section, it is returned and belongs to the caller.
    OzmTgSection* UnConbineSection(std::int64_t section);

    // Building in bulk.

    /// Replaces the sections of a mesh that was never built with 2 ^ nDivisions empty ones, which have no keys yet.
    /// Section numbers get 16 bits or 48.
    bool SetIndexOfSectionBitNum(std::uint32_t nDivisions, bool bSixteenBits);
    /// Gives a section without keys the mesh's data and work-data keys, under the same numbers and without values.
    bool AttachKeysToSection(std::uint64_t section);
    void SetInitialized() { m_bInitialized = true; }
    /// While set, triangles are inserted the way that suits a build.
    void SetCreating(bool bCreating) { m_bCreating = bCreating; }

    /// The archive form. Without contents, the sections are left to their elements and are read back empty.
    void Store(OzmArchive& ar, bool bWithContents) const;
    /// Throws OzmArchiveException for a damaged mesh, and leaves this one as it was.
    void Load(OzmArchive& ar, bool bWithContents);

protected:
    /// The work keys behind the primitive sets and maps of one kind; -1 for none.
    struct NativeSlots {
        std::array<bool, tg::kNativeSlots> m_abSetInUse = {};
        std::int32_t m_iSetKey = -1;
        std::array<std::int32_t, tg::kNativeSlots> m_aiMapKey = {-1, -1, -1, -1, -1, -1, -1};
    };

    /// Called for a new pair of extended sections, which need the mesh's keys: see AttachKeysToSection.
    virtual bool InitializeExtendedSectionAdditionalData(std::uint64_t parent, const std::uint64_t children[2]) = 0;
    /// Called before the data keys change, and before a build replaces the sections.
    virtual void OnPreChangeTables() {}
    /// Called after a load. The work data and its keys are gone.
    virtual void OnPostLoad(OzmArchive& /*ar*/) {}
    /// Called when primitives came or went other than by an edit: a section or the whole content was replaced.
    virtual void OnPrimitivesReplaced() {}

    /// Appends two sections and makes them the children of a leaf. Undone when that fails.
    bool AppendExtendedPair(std::uint64_t parent);
    /// Removes the last two sections, and makes their parent a leaf again.
    void RemoveExtendedPair(std::uint64_t parent);
    /// Removes the pair that was appended when the mesh had `nSectionsBefore` sections, if it is still the last,
    /// holds nothing but its placeholders and belongs to no element; for an edit that made it and then failed.
    void TakeBackEmptyExtendedPair(std::uint64_t nSectionsBefore) noexcept;
    /// Brings every section's box and counts up to date and marks the tree's boxes stale. Only sections that have
    /// changed are scanned.
    void UpdateAllSections();
    bool IsMembershipKey(std::uint32_t kind, std::uint32_t workKey) const;

    std::array<OzmTgKeyTable, tg::kKindCount> m_azDataKeys;
    mutable std::array<OzmTgKeyTable, tg::kKindCount> m_azWorkKeys;
    mutable std::array<NativeSlots, tg::kKindCount> m_azNativeSlots;
    bool m_bCreating = false;
    bool m_bSuspended = false;  ///< A status-notification scope is open.
    bool m_bKeepWorkDataAsCache = true;

private:
    // Each layer can be constructed only by the next, so a multi-section is always the base of all of them.
    friend class OzmTgMultiTriangleBaseWithPrimitiveAccess;
    friend class OzmTgSection;
    friend class OzmTgMeshArchive;

    struct Position {
        OzmTgSection* m_pSection = nullptr;
        bool m_bOwned = false;
    };
    /// An inner part of the tree. It is stored at the index of the first section of its second half.
    struct Node {
        static constexpr std::uint32_t kStale = 0;
        static constexpr std::uint32_t kValid = 1;
        static constexpr std::uint32_t kNoAxis = 3;

        OzmTguMMBox m_zBox = {{0, 0, 0}, {0, 0, 0}};
        std::uint32_t m_iState = kStale;
        std::uint32_t m_iAxis = kNoAxis;
    };

    OzmTgMultiSection();

    template <class Ref, class Record>
    Ref GetSlot(std::int64_t index, std::vector<Record> OzmTgSection::*records) const {
        OzmTgSection* pSection = FindSection(index);
        const std::uint16_t local = tg::LocalOf(index);
        if (!pSection || local >= (pSection->*records).size()) return {};
        return {pSection->m_pMesh, pSection, SectionOf(index), local, &(pSection->*records)[local]};
    }
    template <class Ref, class Record>
    Ref GetLive(std::int64_t index, std::vector<Record> OzmTgSection::*records) const {
        const Ref ref = GetSlot<Ref>(index, records);
        return ref && !ref->IsInvalid() ? ref : Ref();
    }

    void AppendSection(std::unique_ptr<OzmTgSection> pSection);
    /// Empties a position, and deletes the section if the mesh owned it.
    void ClearPosition(std::uint64_t section);
    void ClearSections();
    /// Empties the position of a section that is going away or moving to another mesh.
    void Forget(OzmTgSection& section);
    void OnSectionPutIn(std::uint64_t section);
    /// The global index, or -1 when either half is out of range.
    std::int64_t JoinChecked(std::uint64_t section, std::int16_t local) const;
    template <class Ref>
    bool DeleteRecord(std::uint32_t kind, Ref ref);
    void RememberDataKeyTypes();
    bool AttachWorkKeys(const OzmTgSection& section) const;

    Node* FindNode(std::uint64_t last, std::uint64_t count) const;
    /// The box of a part as it was last computed; null when there is no such part.
    const OzmTguMMBox* FindCachedBox(std::uint64_t last, std::uint64_t count) const;
    bool UpdateCopmlexMMBox(std::uint64_t last, std::uint64_t count) const;
    bool InvalidateCopmlexMMBox(std::uint64_t last, std::uint64_t count) const;

    bool AreKeysValid() const;
    bool IsTreeValid() const;

    std::vector<Position> m_vzPosition;
    std::uint64_t m_iSectionMask = 0;
    std::uint32_t m_nSectionBits = 0;
    std::uint32_t m_nDivisions = 0;
    mutable std::vector<Node> m_vzNode;
    mutable std::array<std::int64_t, tg::kKindCount> m_anValidCount = {-1, -1, -1};  ///< -1 when not known.
    /// The type of each data key, as section 0 last had it.
    std::array<std::vector<OzmAdditionalDataType>, tg::kKindCount> m_aveDataKeyType;
    mutable std::unique_ptr<OzmTgOutOfCoreManagerKeyOwner> m_pKeyOwner;
    bool m_bInitialized = false;
    bool m_bDeflagPermitted = true;
    bool m_bUseDrawingPoint = true;
    bool m_bUsePrecisePoint = false;
};

/// The archive form of any layer; the flag says whether the sections' contents go with it.
template <std::derived_from<OzmTgMultiSection> Layer>
OzmArchive& operator<<(OzmArchive& ar, const std::pair<const Layer*, bool>& mesh) {
    mesh.first->Store(ar, mesh.second);
    return ar;
}
template <std::derived_from<OzmTgMultiSection> Layer>
OzmArchive& operator>>(OzmArchive& ar, const std::pair<Layer*, bool>& mesh) {
    mesh.first->Load(ar, mesh.second);
    return ar;
}

}  // namespace ozn
