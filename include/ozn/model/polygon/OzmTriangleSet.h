#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/mesh/facade/OzmTgMultiTriangle.h"
#include "ozn/model/object/OzmSmartPtr.h"
#include "ozn/model/polygon/OzmPolygonSet.h"

namespace ozn {

/// A triangle mesh that is also a polygon set. Fill it with OzmTgMultiTriangleCreator.
///
/// Polygons and vertices have the mesh's global indices, and a corner has that of its vertex. There are no normals,
/// groups, strips or fans. Bad indices call the mesh's assert hook instead of throwing.
///
/// In a polygon volume, each section of the mesh belongs to an OzmTriangleSetSection, so that an undo step holds only
/// the sections that it changes.
class OZN_API OzmTriangleSet : public OzmPolygonSet, public OzmTgMultiTriangle {
public:
    /// While one lives, undo hears of no section's change, in any set. The first of several to end lifts that.
    class OZN_API OzmTriangleSetSkipPreChangeForInternalUse {
    public:
        OzmTriangleSetSkipPreChangeForInternalUse();
        OzmTriangleSetSkipPreChangeForInternalUse(const OzmTriangleSetSkipPreChangeForInternalUse&) = delete;
        OzmTriangleSetSkipPreChangeForInternalUse& operator=(const OzmTriangleSetSkipPreChangeForInternalUse&) =
            default;
        ~OzmTriangleSetSkipPreChangeForInternalUse();
    };

    OzmTriangleSet();
    ~OzmTriangleSet() override;

    /// The clone is in no volume, and the caller deletes it. Null while a primitive set or map keeps members here.
    OzmTriangleSet* CreateClone() const;
    /// Replaces the target's mesh. Refused when CreateClone is.
    bool Duplicate_TgDefMultiTriangle(OzmTriangleSet& zTarget) const;
    /// Has no effect.
    bool Swap_TgDefMultiTriangle(OzmTriangleSet&) { return true; }
    /// Makes this a set that was never built. It stays in its volume.
    bool Clear();

    bool IsValid() const override;
    using OzmTgMultiTriangle::IsSameData;
    virtual bool IsSameData(const OzmTriangleSet& zOther) const;

    /// Null for a set in no volume.
    OzmPolygonVolumePtr GetOwnerPolygonVolume() const;

    std::int32_t GetRequiredIndexSize() const override;
    OzmPolygonSetType GetDataType() const override;
    OzmPolygonSetNormalVectorMode GetNormalVectorMode() const override;
    std::uint64_t GetAllPolygonIndex(std::uint64_t nAllocatedIndex, std::int64_t* aiIndex) const override;
    std::uint64_t GetAllLoopIndexInPolygon(std::int64_t iPolygon, std::uint64_t nAllocatedIndex,
                                           std::int64_t* aiIndex) const override;
    std::uint64_t GetAllTVertexIndexInLoop(std::int64_t iPolygon, std::int64_t iLoop, std::uint64_t nAllocatedIndex,
                                           std::int64_t* aiIndex) const override;
    std::int64_t GetTVertexVertexIndex(std::int64_t iPolygon, std::int64_t iLoop, std::int64_t iTVertex) const override;
    std::int64_t GetTVertexNormalVectorIndex(std::int64_t iPolygon, std::int64_t iLoop,
                                             std::int64_t iTVertex) const override;
    std::int64_t GetVertexNormalVectorIndex(std::int64_t iVertex) const override;
    std::uint64_t GetAllVertexIndex(std::uint64_t nAllocatedIndex, std::int64_t* aiIndex) const override;
    std::uint64_t GetAllVectorIndex(std::uint64_t nAllocatedIndex, std::int64_t* aiIndex) const override;
    std::uint64_t GetAllTriStripIndex(std::uint64_t, std::int64_t*) const override { return 0; }
    std::uint64_t GetTriStrip(std::int64_t, std::uint64_t, std::int64_t*, std::int64_t*) const override { return 0; }
    std::uint64_t GetTriStripPolygon(std::int64_t, std::uint64_t, std::int64_t*) const override { return 0; }
    std::uint64_t GetAllTriFanIndex(std::uint64_t, std::int64_t*) const override { return 0; }
    std::uint64_t GetTriFan(std::int64_t, std::uint64_t, std::int64_t*, std::int64_t*) const override { return 0; }
    std::uint64_t GetTriFanPolygon(std::int64_t, std::uint64_t, std::int64_t*) const override { return 0; }
    _qh_vec GetVertexCoord(std::int64_t iVertex) const override;
    _qh_vec GetVector(std::int64_t iVector) const override;
    std::uint64_t GetAllPolygonGroupIndex(std::uint64_t, std::int64_t*) const override { return 0; }
    std::uint64_t GetAllPolygonIndexInPolygonGroup(std::int64_t iGroup, std::uint64_t nAllocatedIndex,
                                                   std::int64_t* aiPolygon) const override;
    /// A matrix that changes lengths or angles also marks every primitive as modified.
    void Transform(double dZeroTol, const double* adMatrix) override;

protected:
    /// Gives a built mesh in a volume the section elements that it lacks.
    void OnCreate() override;
    bool InitializeExtendedSectionAdditionalData(std::uint64_t iParent, const std::uint64_t aiChild[2]) override;
    bool ConvineExtendedSection(std::uint64_t iParent, const std::uint64_t aiChild[2]) override;
    void OnPreAddExtendedSection() override { PreChangeVolume(); }
    void OnGrownEditEnd() noexcept override;
    void OnRestoreRichFormat(bool bBegin) noexcept override;
    void OnPreChangeTables() override { PreChangeVolume(); }

private:
    friend class OzmPolygonVolume;
    friend class OzmTriangleSetSection;

    void OnAttachToVolume(const OzmPolygonVolumePtr& pzVolume);
    /// The elements take their sections along, so the set is fit only to be deleted.
    void OnDetachFromVolume();
    /// Ties sections and elements together after a load. A document has the sections in the mesh, undo in the elements.
    void ValidateTgSection(bool bUndoing);

    /// The volume's undo record holds all of the mesh but its sections.
    void PreChangeVolume();
    bool HasAllSectionElements() const { return m_zSectionElements.size() == GetSectionCount(); }
    bool IsSectionElement(const OzmTriangleSetSection& zElement) const;
    bool BindSectionElement(OzmTriangleSetSection& zElement, std::uint64_t iSection, bool bGiveToMesh);
    bool AddSectionElement();
    void ReleaseSectionElements();

    /// The edit state in which a span is open, if one is. A copy of the set has none open.
    struct OpenSpan {
        void* pzState = nullptr;
        OpenSpan() = default;
        OpenSpan(const OpenSpan&) noexcept {}
        OpenSpan& operator=(const OpenSpan&) noexcept { return *this; }
    };
    /// Opens or closes, in the edit state of the volume's session, a span in which the mesh's edit goes to its end.
    /// The span keeps the state it opened in, for the volume may leave its session meanwhile.
    void SpanGoingToEnd(OpenSpan& zSpan, bool bOpen) noexcept;

    OzmPolygonVolume* m_pzOwnerVolume = nullptr;
    std::vector<OzmTriangleSetSectionPtr> m_zSectionElements;  ///< By section.
    OpenSpan m_zGrownEdit;  ///< A growth of sections spans the rest of the mesh's edit.
    OpenSpan m_zRestoring;  ///< The return to compact form.
};

/// The archive form of the mesh. The flag says whether the sections' contents go with it.
OZN_API OzmArchive& operator<<(OzmArchive& ar, const std::pair<const OzmTriangleSet*, bool>& zSet);
OZN_API OzmArchive& operator>>(OzmArchive& ar, const std::pair<OzmTriangleSet*, bool>& zSet);

}  // namespace ozn
