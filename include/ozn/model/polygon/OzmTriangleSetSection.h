#pragma once

#include <cstdint>
#include <memory>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/element/OzmElement.h"

namespace ozn {

class OzmTgSection;
class OzmTriangleSet;

/// Owns one section of the mesh of a triangle set that is in a volume, and stands for it in undo.
///
/// Its undo record holds the section. A document holds only the section's index here, and the section with the mesh.
/// Like the mesh, it reports failures through the assert hook.
class OZN_API OzmTriangleSetSection : public OzmElement {
    OZM_DECLARE_CLASS(OzmTriangleSetSection, OzmElement);

public:
    /// Null and -1 until the element is bound.
    OzmTgSection* GetTgSectionPtr() const { return m_pzSection.get(); }
    std::int32_t GetTgSectionID() const { return m_iSection; }

    void SetOutOfCoreManagerKey(std::uint32_t nKey) const { m_nOutOfCoreKey = nKey; }
    /// Notes the set, which may be null, and its volume. No change is announced.
    void SetTriangleSet(OzmTriangleSet* pzSet);
    bool IsInSet() const { return m_pzOwnerSet != nullptr; }

    /// Takes over the mesh's section at the index, or with `bGiveToMesh` puts its own there. The index never changes
    /// once it is set, and `bElementOwns` must be true.
    bool ConbineSection(std::uint32_t iSection, OzmTriangleSet* pzSet, bool bGiveToMesh, bool bElementOwns);
    /// Takes the section out of the mesh. False, without the hook, for a set other than the element's.
    bool UnConbineSection(OzmTriangleSet* pzSet);

    /// Always null.
    OzmElementOwnerScopePtr GetElementOwnerScope() const override;

    void SerializeContents(OzmArchive& ar) override;
    void SerializeRelations(OzmArchive& ar) override;
    void SerializeSmartPtrs(OzmArchive& ar) override;
    void OnPostSerializeRelations(OzmArchive& ar) override;

protected:
    OzmTriangleSetSection();
    ~OzmTriangleSetSection() override;

    void OnDeleteElement() override;

private:
    friend class OzmTriangleSet;
    friend struct OzmTriangleSetSectionAccess;

    /// The volume whose triangle set holds this element at its section's place, or null.
    OzmPolygonVolume* FindHoldingVolume() const;
    void GiveSectionTo(OzmPolygonVolume* pzVolume, const OzmArchive& ar);

    OzmPolygonVolume* m_pzOwnerVolume = nullptr;
    OzmTriangleSet* m_pzOwnerSet = nullptr;
    std::unique_ptr<OzmTgSection> m_pzSection;
    std::int32_t m_iSection = -1;
    mutable std::uint32_t m_nOutOfCoreKey = 0;
};

}  // namespace ozn
