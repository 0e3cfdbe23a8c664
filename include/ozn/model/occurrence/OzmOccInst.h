#pragma once

#include <cstdint>
#include <set>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/element/OzmElement.h"
#include "ozn/model/relation/OzmRUH1To1.h"
#include "ozn/model/relation/OzmRUH1ToN.h"

namespace ozn {

/// Places a child occurrence under a parent occurrence, and has the properties of that placement, such as "$Xform".
///
/// A derived instance inherits every property that it has neither set nor cancelled; removing an inherited one cancels
/// it. Any change of a property configures the instance and everything above it.
///
/// Deleting an instance deletes all below it and all derived from it.
class OZN_API OzmOccInst : public OzmElement {
    OZM_DECLARE_CLASS(OzmOccInst, OzmElement);

public:
    // ---- Place in the tree ----

    /// These three give null for an instance in no tree.
    ///@{
    OzmOccTreeScopePtr GetOwnerOccTreeScope() const;
    OzmElementOwnerScopePtr GetElementOwnerScope() const override;
    OzmOccTreePtr GetOwnerOccTree() const;
    ///@}

    OzmOccurrencePtr GetParentOccurrence() const;
    OzmOccurrencePtr GetChildOccurrence() const;
    /// The siblings form a ring. These fail without a parent.
    ///@{
    OzmOccInstPtr GetNextInParentOccurrence() const;
    OzmOccInstPtr GetPrevInParentOccurrence() const;
    ///@}
    /// Deletes the instance for good: the parent is configured first, so that it cannot mirror it again.
    void Prune();

    // ---- Derivation ----

    OzmOccInstPtr GetBaseOccInst() const;
    bool IsOriginal() const { return !m_zBaseRUH.IsPairSet(); }
    /// The end of the chain of bases, which begins at this instance.
    OzmOccInstPtr GetOriginalOccInst();
    /// The first configured instance of that chain, or else its end.
    OzmOccInstPtr GetOriginalConfiguredOccInst();
    void SetBaseInstanceForNoxInternalUse(const OzmOccInstPtr& pNewBaseInst);

    // ---- Configuration ----

    bool IsConfigured() const { return m_bConfigured; }
    void Configure();
    /// Drops the instance's own properties, and unconfigures the child occurrence.
    void Unconfigure();
    void SetConfiguredForNoxInternalUse(bool bConfigured);
    void SetConfiguredForOznInternalUse(bool bConfigured) { SetConfiguredForNoxInternalUse(bConfigured); }

    // ---- Properties ----

    /// Makes the property absent, whatever the bases hold.
    void CancelProperty(const OzmPropertyKey& zKey);
    void CancelProperty(std::int32_t iCode);
    /// Whether this very instance holds the cancellation.
    bool IsCancelledProperty(const OzmPropertyKey& zKey) const;
    bool IsCancelledProperty(std::int32_t iCode) const;
    /// Copies the values and cancellations that the source holds itself, and returns their number.
    std::int32_t CopyOccInstPropertiesFrom(const OzmOccInstPtr& pzSource);

    void SerializeContents(OzmArchive& ar) override;
    void SerializeRelations(OzmArchive& ar) override;
    void OnPostSerializeRelations(OzmArchive& ar) override;
    void OnPostSerialize(const OzmArchive& ar) override;

    /// For a load that is refused: cuts the links by which the instances it read could hold each other, or their
    /// occurrences, in a ring, so that they go once the reader lets go of them.
    void DropLinksOfRefusedLoadForNoxInternalUse();

protected:
    OzmOccInst();
    ~OzmOccInst() override;

    void OnDeleteElement() override;

    const OzmPropertyValue* OnGetProperty(std::int32_t iCode) const override;
    bool OnRemoveProperty(std::int32_t iCode) override;
    bool IsCopiablePropertyFrom(const OzmPropertyKey& zKey,
                                const OzmPropertyContainer* pzSourceContainer) const override;
    void OnPropertyModified(std::int32_t iCode) override;
    void OnCollectAllPropertyKey(std::set<OzmPropertyKey>* pzCollectedKeys) const override;
    bool OnIsEmptyPropertyContainer() const override;

private:
    friend class OzmOccTree;
    friend class OzmOccTreeScope;
    friend class OzmOccurrence;

    using DerivedOccInstRUH = OzmRUH1ToN<OzmSmartPtr<OzmOccInst, 0>, OzmSmartPtr<OzmOccInst, 1>>;

    DerivedOccInstRUH* GetDerivedOccInstRuhList() { return &m_zDerivedRUH; }

    OzmRUHNTo1<OzmSmartPtr<OzmOccInst, 1>, OzmSmartPtr<OzmOccTreeScope, 0>> m_zOwnerScopeRUH;
    OzmRUHNTo1<OzmSmartPtr<OzmOccInst, 1>, OzmSmartPtr<OzmOccurrence, 0>> m_zParentOccurrenceRUH;
    OzmRUH1To1<OzmSmartPtr<OzmOccInst, 0>, OzmSmartPtr<OzmOccurrence, 1>> m_zChildOccurrenceRUH;
    DerivedOccInstRUH::PairRUH m_zBaseRUH;
    DerivedOccInstRUH m_zDerivedRUH;
    bool m_bConfigured = false;
};

}  // namespace ozn
