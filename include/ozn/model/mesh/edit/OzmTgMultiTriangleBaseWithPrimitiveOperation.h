#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>

#include "ozn/Export.h"
#include "ozn/model/mesh/topology/OzmTgMultiTriangleBaseWithPrimitiveAccess.h"

namespace ozn {

class OzmTgIndexMap;

/// The layer of a mesh that edits single primitives.
///
/// Only a built or loaded mesh can be edited. Each edit announces the sections it is about to write, and ends by
/// updating boxes, at a cost that grows with the number of sections: put an OzmTgStatusNotificationCache around a
/// run of edits. An edit that fails after its arguments were accepted is not rolled back.
class OZN_API OzmTgMultiTriangleBaseWithPrimitiveOperation : public OzmTgMultiTriangleBaseWithPrimitiveAccess {
public:
    ~OzmTgMultiTriangleBaseWithPrimitiveOperation() override;

    bool SetPoint(const float point[3], std::int64_t vertex);
    /// `pVertex` may be null.
    bool AddVertex(const float point[3], std::int64_t* pVertex);
    /// `pTriangle` may be null. A triangle may repeat another, or be the third at an edge.
    bool AddTriangle(const std::int64_t vertices[3], std::int64_t* pTriangle);
    /// Only for a vertex that no triangle uses.
    bool RemoveVertex(std::int64_t vertex);
    /// Also removes the edges and vertices that no other triangle uses.
    bool RemoveTriangle(std::int64_t triangle);
    /// Swaps the first corner with the last, and unsets the values attached to the triangle.
    bool ReverseTriangle(std::int64_t triangle);

    /// Lets AddTriangle accept one index for two corners. Returns the previous setting.
    bool SetEnableCreateDegenerateTriangle(bool bEnable) const { return std::exchange(m_bDegenerateEnabled, bEnable); }
    bool IsEnableCreateDegenerateTriangle() const { return m_bDegenerateEnabled; }

    /// Starts to collect the primitives that edits change, up to `limit` of them; or gives the running collection
    /// a new limit.
    bool StartDetectModifiedElement(std::int32_t limit) const;
    bool IsDetectingModifiedElement() const { return m_zModified.m_bDetecting; }
    /// Hands out what was collected; each set may be null. False means that everything must count as modified.
    bool EndDetectModifiedElement(std::set<std::int64_t>* pVertices, std::set<std::int64_t>* pEdges,
                                  std::set<std::int64_t>* pTriangles) const;
    /// Announces every section, and ends a running collection as incomplete.
    void SetAllPrimitiveModified();
    /// Frees the memory that edits keep between scopes. Does nothing inside one.
    void ReleaseStatusNotificationCacheData() const;

protected:
    /// Called before the mesh gains a pair of extended sections.
    virtual void OnPreAddExtendedSection() {}
    /// Called when it has gained them. Answering false removes them again.
    virtual bool ConvineExtendedSection(std::uint64_t parent, const std::uint64_t children[2]) = 0;
    /// Called at the end of an edit that gained a pair, whether it got through or not.
    virtual void OnGrownEditEnd() noexcept {}
    /// Called around the return of edited primitives to their compact form at the end of a scope, which comes after
    /// the edits that listed them.
    virtual void OnRestoreRichFormat(bool /*bBegin*/) noexcept {}
    void OnPostLoad(OzmArchive& ar) override;

private:
    friend class OzmTgMultiTriangleBaseWithIterativeAccess;
    friend class OzmTgSectionFiller;
    friend class OzmTgStatusNotificationCache;
    friend class OzmTgAvoidFrequentlyMinMaxBoxUpdate;

    struct ModifiedElements {
        bool m_bDetecting = false;
        bool m_bAllModified = false;
        std::int32_t m_nLimit = 0;
        /// Stays above 0 after a collection was cut short, until it is ended.
        std::int32_t m_nCount = 0;
        std::array<std::set<std::int64_t>, tg::kKindCount> m_aIndices;
    };
    struct RichPrimitives;
    struct Insertion;
    struct GrowthTakeBack;

    OzmTgMultiTriangleBaseWithPrimitiveOperation();

    void RecordModified(std::uint32_t kind, std::int64_t index) {
        if (m_zModified.m_bDetecting) InsertModified(kind, index);
    }
    void CutDetectionShort(std::int32_t count);
    void InsertModified(std::uint32_t kind, std::int64_t index);
    bool RecordFanModified(std::int64_t vertex, std::int64_t exceptTriangle);
    bool RecordTriangleModified(std::int64_t triangle, const std::array<std::int64_t, 3>& corners);

    void OpenStatusScope();
    void CloseStatusScope();
    void CloseBoxScope();
    RichPrimitives& GetRichPrimitives();
    /// These put a primitive into rich format and list it, so that the scope's end restores it.
    ///@{
    bool BeginEdit(OzmTgVertexRef& vertex);
    void BeginEdit(OzmTgEdgeRef& edge);
    ///@}
    bool RestoreRichFormat(OzmTgIndexMap& vertices, OzmTgIndexMap& edges, bool bAll);
    bool RestoreEdge(std::int64_t index);
    bool RestoreVertex(std::int64_t index);

    bool GetLeafExtendedSectionToAddPrimitive(const float* pPoint, std::uint64_t section, std::uint64_t* pLeaf) const;
    bool GetOrCreateLeafExtendedSectionToAddPrimitive(const float* pPoint, std::uint64_t section, std::uint64_t* pLeaf);
    bool AddExtendedSection(std::uint64_t section);

    bool PrepareInsertion(Insertion& insertion, std::uint64_t section, bool bShortPath);
    bool PrepareInsertionImpl(Insertion& insertion, std::uint64_t section, bool bShortPath);
    void TakeBackPreparation(Insertion& insertion);
    bool AddTriangleImpl(Insertion& insertion, bool bShortPath);
    bool JoinEdgesBySides(Insertion& insertion, bool bJoin);
    bool JoinEdgesByCorners(Insertion& insertion, bool bJoin);
    bool JoinEdge(OzmTgEdgeRef& edge, std::int64_t triangle);
    bool ReadyEdge(Insertion& insertion, OzmTgEdgeRef& edge);
    bool CreateMissingEdges(Insertion& insertion);
    bool PlaceCorner(Insertion& insertion, std::size_t corner);
    bool RecordNeighborsModified(const Insertion& insertion);

    bool ReadTriangle(std::int64_t triangle, std::array<std::int64_t, 3>& corners,
                      std::array<std::int64_t, 3>& edges) const;
    bool BeginRemoval(std::int64_t triangle, const std::array<std::int64_t, 3>& corners,
                      const std::array<std::int64_t, 3>& edges);
    bool DetachCorner(const std::array<std::int64_t, 3>& corners, const std::array<std::int64_t, 3>& edges,
                      std::size_t corner);
    bool DeleteWithData(std::uint32_t kind, std::int64_t index);

    mutable ModifiedElements m_zModified;
    mutable std::unique_ptr<RichPrimitives> m_pRichPrimitives;
    std::uint32_t m_nStatusScopes = 0;
    std::uint32_t m_nBoxScopes = 0;
    mutable bool m_bDegenerateEnabled = false;
    /// Set when the edit under way gained a pair of extended sections.
    bool m_bGrownInEdit = false;
};

}  // namespace ozn
