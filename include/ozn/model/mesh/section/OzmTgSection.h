#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "ozn/Export.h"
#include "ozn/model/mesh/data/OzmTgOutOfCoreAdditionalData.h"
#include "ozn/model/mesh/section/OzmTgPrimitive.h"
#include "ozn/model/mesh/section/OzmTguMMBox.h"

namespace ozn {

class OzmArchive;
class OzmTgMultiSection;
class OzmTgVertexRef;

/// A position in one cell of a section's local-section index.
class OzmTgLocalSectionIndexIt {
public:
    /// -1 at the end of the cell.
    std::int16_t GetLocalIndex() const { return m_iLocal; }

private:
    friend class OzmTgSection;

    std::uint32_t m_iKind = 0;
    std::uint16_t m_iCell = 0;
    std::uint16_t m_iCursor = 0;  ///< Counted from the start of the cell.
    std::int16_t m_iLocal = -1;
};

/// One spatial cell of a mesh: its vertex, edge and triangle records, their points and the values attached to them.
///
/// Records never move to another index; a deleted one leaves a free slot. Creating a record may reallocate the array
/// of its kind, which invalidates references and data pointers. Local vertex 0 is a placeholder. A section that
/// fills up grows a pair of "extended" children, which take the new primitives. Operations that take a section index
/// expect the section's own position in its mesh. Failures call the assert hook.
class OZN_API OzmTgSection {
public:
    /// Called with the element id of a section that has one, before the section changes.
    static void (*s_pfnSectionPreChange)(std::uint64_t elementId);
    /// Where not negative, replaces the count of 29,500 above which a section is nearly full.
    static std::int32_t s_iPrimitiveLimitFotTest;
    static void SetPrimitiveLimitFotTest(std::int32_t limit);

    OzmTgSection();
    OzmTgSection(const OzmTgSection&) = delete;
    OzmTgSection& operator=(const OzmTgSection&) = delete;
    /// A mesh that still lists the section is left with an empty position.
    virtual ~OzmTgSection();

    /// Copies records, points, box, data and work data into a new section that no mesh lists yet.
    bool Duplicate_OzmTgSection(OzmTgSection& target, std::uint32_t outOfCoreKey) const;
    /// Both need the section to be in a mesh.
    ///@{
    virtual bool IsValid(std::uint64_t section) const;
    virtual bool IsSameData(const OzmTgSection& other, std::uint64_t section) const;
    ///@}

    // Records and points.

    std::span<const OzmTgVertex> GetVertices() const { return m_vzVertex; }
    std::span<const OzmTgEdge> GetEdges() const { return m_vzEdge; }
    std::span<const OzmTgTriangle> GetTriangles() const { return m_vzTriangle; }
    /// Slots of a kind, free ones included.
    std::uint32_t GetRecordCount(std::uint32_t kind) const {
        return static_cast<std::uint32_t>(kind == tg::kEdge       ? m_vzEdge.size()
                                          : kind == tg::kTriangle ? m_vzTriangle.size()
                                                                  : m_vzVertex.size());
    }
    /// True for a live edge, a live triangle or a live base vertex. The record must exist.
    bool IsPrimitive(std::uint32_t kind, std::uint16_t local) const {
        return kind == tg::kEdge       ? !m_vzEdge[local].IsInvalid()
               : kind == tg::kTriangle ? !m_vzTriangle[local].IsInvalid()
                                       : m_vzVertex[local].IsLiveBase();
    }
    /// How many records of the kind are primitives in that sense.
    std::int16_t GetPrimitiveNum(std::uint32_t kind) const { return static_cast<std::int16_t>(m_anCount[kind]); }

    /// The point of an existing vertex record, from the array of that precision if the mesh keeps it.
    void GetPoint(std::uint16_t local, float point[3]) const { ReadPoint(m_vfPoint, m_vdPoint, local, point); }
    void GetPoint(std::uint16_t local, double point[3]) const { ReadPoint(m_vdPoint, m_vfPoint, local, point); }
    /// The three corner points of an existing triangle record.
    void GetTrianglePoint(std::uint16_t local, float points[9]) const {
        for (int k = 0; k < 3; ++k) GetPoint(m_vzTriangle[local].m_aiCorner[k], points + 3 * k);
    }
    /// Three values per vertex record, or none when the mesh does not keep that precision. Announce the section
    /// before writing, and call InitialUpdate afterwards.
    std::span<float> ModifyDrawingPoints();
    std::span<double> ModifyPrecisePoints();

    /// The global index that a record's 16-bit reference stands for; codes are returned as they are.
    std::int64_t ResolveReference(std::int16_t reference, std::uint64_t section) const {
        if (reference >= 0) return tg::JoinIndex(section, static_cast<std::uint16_t>(reference));
        return reference >= -tg::kMaxExternal ? m_viExternal[static_cast<std::size_t>(-reference)] : reference;
    }
    /// The global index of the base of an existing vertex record.
    std::int64_t GetBaseVertex(std::uint16_t local, std::uint64_t section) const {
        const OzmTgVertex& vertex = m_vzVertex[local];
        if (vertex.IsBaseInstance()) return tg::JoinIndex(section, local);
        return vertex.m_iBase != 0 ? vertex.m_iBase : FindBaseVertex(local, section);
    }

    // Filling. The Create functions count the slot and leave it to the caller to fill; they fail with tg::kNoLocal.

    std::uint16_t CreateNewVertex();
    std::uint16_t CreateNewEdge(std::uint64_t section);
    std::uint16_t CreateNewTriangle(std::uint64_t section);
    /// The member of a base vertex's ring that lies in this section; made, with the base's values, when missing.
    std::uint16_t GetOrCreateDummyVertex(OzmTgVertexRef* pBase, std::uint64_t section);
    /// The same, taking the instance's list from `pPrepared` when given, which MakeRoomForInstance readied.
    std::uint16_t GetOrCreateDummyVertex(OzmTgVertexRef* pBase, std::uint64_t section, OzmTgRichList* pPrepared);
    /// Readies what an instance of the base vertex in this section needs (its list in `prepared`, and room for the
    /// values that it takes along), so that GetOrCreateDummyVertex with that list and MakeRoom's vertex room does not
    /// need memory. Nothing changes that a file or a query shows.
    void MakeRoomForInstance(const OzmTgVertexRef& base, OzmTgRichList& prepared);
    /// Returns the entry that now holds the index, or 0 when the table is full.
    std::int16_t AddExternalPrimitiveIndex(std::uint64_t index);
    void ReleaseExternalPrimitiveIndex(std::int16_t entry);

    /// For building in bulk: append the placeholder, then unused vertices. Neither changes the vertex count.
    void AppendPlaceholderVertex();
    std::uint16_t AppendUnusedVertex(const float point[3]);
    void Reserve(std::size_t nVertices, std::size_t nEdges, std::size_t nTriangles, std::size_t nExternal);
    /// Room for that many more records of each kind, with their points and values, and external index entries, so
    /// that an edit which adds no more than these does not need memory. Grows only what is short.
    void MakeRoom(std::size_t nVertices, std::size_t nEdges, std::size_t nTriangles, std::size_t nExternal);
    void ShrinkToFit();
    /// Sets what the section will hold once its vertices have been appended.
    void Preset(const OzmTguMMBox& box, std::uint16_t nVertices);

    /// These keep the mesh's cached counts in step.
    ///@{
    void IncVertexNum() { ChangeCount(tg::kVertex, 1); }
    void DecVertexNum() { ChangeCount(tg::kVertex, -1); }
    void IncEdgeNum() { ChangeCount(tg::kEdge, 1); }
    void DecEdgeNum() { ChangeCount(tg::kEdge, -1); }
    void IncTriangleNum() { ChangeCount(tg::kTriangle, 1); }
    void DecTriangleNum() { ChangeCount(tg::kTriangle, -1); }
    void RecountElementNum(std::uint64_t section);
    ///@}

    bool IsNearlyFull() const;
    bool IsExternalIndexNearlyFull() const;
    /// True while the arrays can take the most that one triangle may bring along.
    bool HasRoomForTriangle() const;

    // The box. That of an original section includes its extended sections.

    /// As last computed; see IsMMBoxDirty.
    const OzmTguMMBox& GetMMBox() const { return m_zBox; }
    bool IsMMBoxDirty() const { return m_bBoxDirty; }
    /// A single vertex gets a box with some width in x; without vertices the box collapses to its centre.
    bool RecalcMMBox(std::uint64_t section) const;
    /// Recomputes the box and the counts.
    bool InitialUpdate(std::uint64_t section);

    // The tree of extended sections. Indices are -1 for none.

    std::int64_t GetOwnIndex() const { return m_iOwn; }
    std::int64_t GetParentIndex() const { return m_iParent; }
    std::int64_t GetChildIndex(int child) const { return m_aiChild[child]; }
    bool IsOriginalSection() const { return m_iParent < 0; }
    bool IsLeafExtendedSection() const { return m_aiChild[0] < 0 && m_aiChild[1] < 0; }
    /// Appends this section's index and those of its descendants, in pre-order.
    bool GetAllChildSection(std::vector<std::uint64_t>& sections) const;
    void InitializeExtendedSectionInfo(std::uint64_t ownIndex);
    /// Makes two new sections of the parent's mesh its children, each with half of its box.
    static bool InitializeExtendedSection(OzmTgSection* pParent, OzmTgSection* const apChildren[2]);

    // The local-section index: the vertices or triangles, listed by the 4 x 4 x 4 cells of the box. A cell's code is
    // 16 x + 4 y + z. Prepare a kind before asking about it; any announced change of the section drops the index.

    bool PrepareLocalSection(std::uint32_t kind, std::uint64_t section) const;
    void InvalidateLocalSection() const {
        if (m_bAnyLocalSection) DropLocalSections();
    }
    bool IsLocalSectionPrepared(std::uint32_t kind) const {
        return kind < tg::kKindCount && m_azLocalSection[kind].m_bPrepared;
    }
    std::int16_t GetLocalSectionPrimitiveNum(std::uint32_t kind, std::uint16_t cell) const;
    /// The local indices in a cell, ascending. Good until the index is dropped.
    std::span<const std::uint16_t> GetLocalSectionPrimitives(std::uint32_t kind, std::uint16_t cell) const;
    OzmTgLocalSectionIndexIt GetBeginLocalSectIndex(std::uint32_t kind, std::uint16_t cell) const;
    bool GetNextSectID(OzmTgLocalSectionIndexIt& it) const;
    /// Restricts one axis of `box` to the cells with that digit, which may leave it inverted. The cells of triangles
    /// overlap, so that each encloses the triangles it lists. The kind must be prepared.
    void NarrowToLocalSection(std::uint32_t kind, int axis, int digit, OzmTguMMBox& box) const;
    /// The cells within `distance`, in ascending order. Refused while the box is dirty.
    bool GetNeighboringLocalSection(std::uint32_t kind, const float* pPoint, float distance,
                                    std::vector<std::uint16_t>& cells) const;
    bool GetNeighboringLocalSection(std::uint32_t kind, const OzmTguMMBox* pBox, float distance,
                                    std::vector<std::uint16_t>& cells) const;

    // Attached values, for a kind of 0 to 2. Data is archived; work data is not, and may change on a const section.

    const OzmTgAdditionalData& GetAdditionalData(std::uint32_t kind) const {
        return m_azData[kind].GetAdditionalData();
    }
    OzmTgAdditionalData& ModifyAdditionalData(std::uint32_t kind) { return m_azData[kind].ModifyAdditionalData(); }
    const OzmTgAdditionalData& GetWorkAdditionalData(std::uint32_t kind) const {
        return m_azWorkData[kind].GetAdditionalData();
    }
    OzmTgAdditionalData& ModifyWorkAdditionalData(std::uint32_t kind) const {
        return m_azWorkData[kind].ModifyAdditionalData();
    }
    /// Drops all work data with its keys.
    void OnPostLoadMultiSection() const;
    /// Unsets a record's values under every key, of data and of work data.
    void InvalidateItem(std::uint32_t kind, std::uint16_t local);

    bool AttachData(std::uint32_t kind, std::uint32_t key, OzmAdditionalDataType eType) {
        return ModifyAdditionalData(kind).AddKey(key, eType, GetRecordCount(kind));
    }
    bool DetachData(std::uint32_t kind, std::uint32_t key) { return ModifyAdditionalData(kind).RemoveKey(key); }
    bool SetTinyData(std::uint32_t kind, std::uint16_t local, std::uint32_t key, char value) {
        return ModifyAdditionalData(kind).SetTinyData(local, key, value);
    }
    char GetTinyData(std::uint32_t kind, std::uint16_t local, std::uint32_t key) const {
        return GetAdditionalData(kind).GetTinyData(local, key);
    }
    bool SetData(std::uint32_t kind, std::uint16_t local, std::uint32_t key, const void* pValue) {
        return ModifyAdditionalData(kind).SetData(local, key, pValue);
    }
    const void* GetData(std::uint32_t kind, std::uint16_t local, std::uint32_t key) const {
        return GetAdditionalData(kind).GetData(local, key);
    }
    bool GetDataType(std::uint32_t kind, std::uint32_t key, OzmAdditionalDataType* peType) const {
        return GetAdditionalData(kind).GetDataType(key, peType);
    }
    bool InvalidateData(std::uint32_t kind, std::uint16_t local, std::uint32_t key) {
        return ModifyAdditionalData(kind).InvalidateData(local, key);
    }

    bool AttachWorkData(std::uint32_t kind, std::uint32_t key, std::uint32_t nElementSize) const {
        return ModifyWorkAdditionalData(kind).AddKey(key, nElementSize, GetRecordCount(kind));
    }
    bool DetachWorkData(std::uint32_t kind, std::uint32_t key) const {
        return ModifyWorkAdditionalData(kind).RemoveKey(key);
    }
    bool SetWorkTinyData(std::uint32_t kind, std::uint16_t local, std::uint32_t key, char value) const {
        return ModifyWorkAdditionalData(kind).SetTinyData(local, key, value);
    }
    char GetWorkTinyData(std::uint32_t kind, std::uint16_t local, std::uint32_t key) const {
        return GetWorkAdditionalData(kind).GetTinyData(local, key);
    }
    bool SetWorkData(std::uint32_t kind, std::uint16_t local, std::uint32_t key, const void* pValue) const {
        return ModifyWorkAdditionalData(kind).SetData(local, key, pValue);
    }
    const void* GetWorkData(std::uint32_t kind, std::uint16_t local, std::uint32_t key) const {
        return GetWorkAdditionalData(kind).GetData(local, key);
    }
    bool GetWorkDataSize(std::uint32_t kind, std::uint32_t key, std::uint32_t* pnSize) const {
        return GetWorkAdditionalData(kind).GetDataSize(key, pnSize);
    }
    bool InvalidateWorkData(std::uint32_t kind, std::uint16_t local, std::uint32_t key) const {
        return ModifyWorkAdditionalData(kind).InvalidateData(local, key);
    }
    bool InvalidateAllWorkData(std::uint32_t kind, std::uint32_t key) const {
        return ModifyWorkAdditionalData(kind).InvalidateAllData(key);
    }

    /// What lets a scan of a primitive set or map skip the sections without members.
    struct MemberFlags {
        std::uint8_t m_aSet[tg::kNativeSlots] = {};
        std::uint8_t m_aMap[tg::kNativeSlots] = {};
    };
    MemberFlags& GetMemberFlags(std::uint32_t kind) const { return m_azMemberFlags[kind]; }

private:
    friend class OzmTgMultiSection;
    friend class OzmTgMeshArchive;
    friend class OzmTgSectionFiller;
    friend class OzmTgVertexRef;
    friend class OzmTgEdgeRef;
    friend class OzmTgTriangleRef;

    struct LocalSection {
        static constexpr std::size_t kCuts = 9;
        static constexpr std::size_t kCells = 64;

        bool m_bPrepared = false;
        /// Three per axis: where the cell below ends, and where the cell above begins.
        std::vector<std::pair<float, float>> m_vCut;
        std::vector<std::uint16_t> m_viLocal;
        /// Where each cell's run of m_viLocal ends.
        std::vector<std::uint16_t> m_viCellEnd;
    };

    template <class Wanted, class Other>
    static void ReadPoint(const std::vector<Wanted>& wanted, const std::vector<Other>& other, std::size_t local,
                          Wanted point[3]) {
        if (!wanted.empty()) {
            for (std::size_t i = 0; i < 3; ++i) point[i] = wanted[3 * local + i];
        } else {
            for (std::size_t i = 0; i < 3; ++i) point[i] = static_cast<Wanted>(other[3 * local + i]);
        }
    }

    std::int64_t FindBaseVertex(std::uint16_t local, std::uint64_t section) const;
    void AppendVertexRecord();
    template <class Record>
    std::uint16_t CreateNewRecord(std::uint32_t kind, std::vector<Record>& records);
    void ExpandPayloads(std::uint32_t kind, std::size_t nRecords, std::size_t nCapacity);
    /// Room for the values of `nCapacity` records of the kind, with no change of their count.
    bool AddPointBoxesBelow(OzmTguMMBox& points) const;
    void ReservePayloads(std::uint32_t kind, std::size_t nCapacity);
    /// Turns a global index or a code into a reference; fails when the external index table is full.
    bool StoreReference(std::int64_t index, std::uint64_t section, std::int16_t& reference);
    void ReleaseReference(std::int16_t reference);
    void ChangeCount(std::uint32_t kind, int change);
    std::array<std::uint16_t, tg::kKindCount> CountPrimitives() const;
    /// InitialUpdate, without scanning what has not changed.
    bool UpdateIfChanged(std::uint64_t section);
    const OzmTguMMBox& GetOwnPointBox() const;
    bool ComputeMMBox(OzmTguMMBox& box) const;
    void DropLocalSections() const;
    bool IsLocalSectionValid(std::uint32_t kind) const;
    bool AreRecordsValid(std::uint64_t section) const;

    OzmTgMultiSection* m_pMesh = nullptr;  ///< Set exactly while that mesh lists the section.
    std::vector<OzmTgVertex> m_vzVertex;
    std::vector<OzmTgEdge> m_vzEdge;
    std::vector<OzmTgTriangle> m_vzTriangle;
    std::vector<std::int64_t> m_viExternal;  ///< Neighbours in other sections; entry 0 is unused, -1 is free.
    std::vector<float> m_vfPoint;
    std::vector<double> m_vdPoint;
    std::optional<std::uint64_t> m_iElementId;

    std::array<std::uint16_t, tg::kKindCount> m_anCount = {};
    /// Where the search for a free slot goes on.
    std::array<std::uint16_t, tg::kKindCount> m_aiCursor = {};
    std::uint16_t m_iExternalCursor = 0;
    bool m_bMayHaveFreeVertex = false;
    bool m_bCountsChecked = false;
    mutable bool m_bAnyLocalSection = false;
    mutable bool m_bBoxDirty = false;
    mutable OzmTguMMBox m_zBox;
    /// The bounds of this section's own vertices, until one of them changes.
    mutable std::optional<OzmTguMMBox> m_zOwnPointBox;

    std::int64_t m_iOwn = -1;
    std::int64_t m_iParent = -1;
    std::array<std::int64_t, 2> m_aiChild = {-1, -1};

    OzmTgOutOfCoreAdditionalData m_azData[tg::kKindCount];
    mutable OzmTgOutOfCoreAdditionalData m_azWorkData[tg::kKindCount];
    mutable MemberFlags m_azMemberFlags[tg::kKindCount];
    mutable LocalSection m_azLocalSection[tg::kKindCount];
};

/// A section with its data, but without work data. The second member, an out-of-core key, has no effect.
OZN_API OzmArchive& operator<<(OzmArchive& ar, const std::pair<const OzmTgSection*, std::uint32_t>& section);
/// Throws OzmArchiveException for a damaged section, and leaves the target without records.
OZN_API OzmArchive& operator>>(OzmArchive& ar, const std::pair<OzmTgSection*, std::uint32_t>& section);

}  // namespace ozn
