#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/object/OzmObject.h"
#include "ozn/model/object/OzmSmartPtr.h"
#include "ozn/model/property/OzmPropertyContainer.h"
#include "ozn/model/relation/OzmGenericRUHListIterator.h"
#include "ozn/model/relation/OzmRUH1To1.h"

namespace ozn {

enum _tag_TQ_ATTR_TYPE : std::int32_t;

/// The base of all model elements: a persistent object with typed properties, generic relations to other elements, and
/// an alias by which other owners can refer to it.
class OZN_API OzmElement : public OzmObject, protected OzmPropertyContainer {
    OZM_DECLARE_ABSTRACT_CLASS(OzmElement, OzmObject);

public:
    using AliasRUH = OzmRUH1To1<OzmSmartPtr<OzmElement, 0>, OzmSmartPtr<OzmElementAlias, 0>>;

    // ---- Identity and life ----

    /// The number that the owner gave the element; -1 for none. SetId announces no change.
    std::int32_t GetId() const { return m_iId; }
    void SetId(std::int32_t iId) { m_iId = iId; }
    /// Null for an element in no scope.
    OzmElementOwnerPtr GetElementOwner() const;
    /// True for an element that has an id but is in no scope.
    bool IsDeletedObject() const override;

    /// Takes the element out of the model; the object goes with its last reference. Its alias stays in the scope.
    /// For a locked header, this releases the reference that the locker took with IncRef, and unlocks it.
    void DeleteElement();

    // ---- Properties ----

    OzmPropertyContainer* GetPropertyContainer() { return this; }
    const OzmPropertyContainer* GetPropertyContainer() const { return this; }

    bool HasProperty(const OzmPropertyKey& zKey) const;
    bool HasProperties() const { return !OnIsEmptyPropertyContainer(); }
    OzmEnumPropertyType GetPropertyType(const OzmPropertyKey& zKey) const {
        return OnGetPropertyTypeForNoxInternalUse(zKey);
    }
    bool RemoveProperty(const OzmPropertyKey& zKey) { return OnRemovePropertyForNoxInternalUse(zKey); }
    void TransformProperties(double dZeroTol, const double* adMatrix);
    /// These return the number of properties copied. One that fails is logged and skipped.
    ///@{
    std::int32_t CopyPropertiesFrom(const OzmElementPtr& pzSourceElement);
    std::int32_t CopyPropertiesWithoutOverwritingFrom(const OzmElementPtr& pzSourceElement);
    ///@}

    /// A setter copies what it is given, and replaces a value of any kind. Keys that begin with "$" are the library's
    /// own, such as "$Name" (a text: the element's name), "$Xform" (a transformation: the placement of an occurrence
    /// instance) and "$Color" (a colour); the guide lists them all.
    ///@{
    void SetTextProperty(const OzmPropertyKey& zKey, const std::string& strValue);
    void SetIntegerProperty(const OzmPropertyKey& zKey, std::int32_t iValue);
    void SetInteger64Property(const OzmPropertyKey& zKey, std::int64_t iValue);
    void SetFloatingPointProperty(const OzmPropertyKey& zKey, double dValue);
    void SetFloatingPoint2Property(const OzmPropertyKey& zKey, const double* adValue,
                                   OzmEnumPropertyType eType = OZM_PROPTYPE_FLOATING_POINT_2);
    void SetFloatingPoint3Property(const OzmPropertyKey& zKey, const double* adValue,
                                   OzmEnumPropertyType eType = OZM_PROPTYPE_FLOATING_POINT_3);
    /// 16 doubles in the layout of EMatrix4: a matrix for row vectors, row by row, with the translation in elements 12
    /// to 14 and the weight in 3, 7, 11 and 15. Copied, and replaces a value of any kind.
    void SetTransformationProperty(const OzmPropertyKey& zKey, const double* adValue);
    void SetBoolProperty(const OzmPropertyKey& zKey, bool bValue);
    /// The colour may come from any session: setting it makes it known to the element's session, which can then save
    /// it. Replaces a value of any kind.
    void SetMaterialColorProperty(const OzmPropertyKey& zKey, const OzmMaterialColor* pzColor);
    void SetCurveProperty(const OzmPropertyKey& zKey, const _nw_curv* pzCurve,
                          OzmEnumPropertyType eType = OZM_PROPTYPE_CURVE);
    void SetSurfaceProperty(const OzmPropertyKey& zKey, const _nf_surf* pzSurface);
    void SetPolygonSetProperty(const OzmPropertyKey& zKey, const OzmDefaultPolygonSet* pzPolygonSet);
    void SetHatchingPatternProperty(const OzmPropertyKey& zKey, const OzuRefCountPtr<OzmHatchingPattern>& pzPattern);
    void SetFloatingPointArrayProperty(const OzmPropertyKey& zKey, const double* pdPoints, std::int32_t nLength,
                                       const OzmEnumPropertyType& eType = OZM_PROPTYPE_FLOATING_ARRAY);
    ///@}

    /// A getter answers false when there is no such property, and fails on one of another kind.
    /// Only the text getter takes a null output, and then tells whether there is a property of any kind.
    ///@{
    bool GetTextProperty(const OzmPropertyKey& zKey, std::string* pstrValue) const;
    bool GetIntegerProperty(const OzmPropertyKey& zKey, std::int32_t* piValue) const;
    bool GetInteger64Property(const OzmPropertyKey& zKey, std::int64_t* piValue) const;
    bool GetFloatingPointProperty(const OzmPropertyKey& zKey, double* pdValue) const;
    bool GetFloatingPoint2Property(const OzmPropertyKey& zKey, double* adValue) const;
    bool GetFloatingPoint3Property(const OzmPropertyKey& zKey, double* adValue) const;
    bool GetTransformationProperty(const OzmPropertyKey& zKey, double* adValue) const;
    bool GetBoolProperty(const OzmPropertyKey& zKey, bool* pbValue) const;
    bool GetMaterialColorProperty(const OzmPropertyKey& zKey, const OzmMaterialColor** ppzColor) const;
    bool GetHatchingPatternProperty(const OzmPropertyKey& zKey, OzuRefCountPtr<OzmHatchingPattern>* ppzPattern) const;
    ///@}

    /// These three give a copy, which the caller frees. They answer as the getters above.
    ///@{
    bool GetCurveProperty(const OzmPropertyKey& zKey, _nw_curv** ppzCurve) const;
    bool GetSurfaceProperty(const OzmPropertyKey& zKey, _nf_surf** ppzSurface) const;
    bool GetPolygonSetProperty(const OzmPropertyKey& zKey, OzmDefaultPolygonSet** ppzPolygonSet) const;
    ///@}
    /// Free the copy with OzaFreeMemory. False also for an empty array, of which only the type is delivered.
    bool GetFloatingPointArrayProperty(const OzmPropertyKey& zKey, double** ppdPoints, std::int32_t* pnLength,
                                       OzmEnumPropertyType* peType = nullptr) const;

    // ---- Alias ----

    /// Null when the element has none.
    OzmElementAliasPtr GetElementAlias() const;
    OzmElementAliasPtr GetIndividualAlias() const { return GetElementAlias(); }
    /// The index that the alias has, or had before it was unloaded; 0 for none.
    std::uint64_t GetAssignedAliasIndex() const { return m_nAssignedAliasIndex; }
    /// Makes the alias if it is missing, under the assigned index where that is free, and those of the owners above.
    OzmElementAliasPtr PrepareElementAlias();
    std::uint64_t PrepareAliasIndex();
    /// Lets go of the alias, which stays in its scope.
    void ClearElementAlias();
    /// For an element that is about to leave its owner: deletes the alias, and with it all references to the element.
    void ClearRelationsInElementOwner();

    // ---- Generic relations ----
    // "Master" in a name selects the relations in which this element is the master, and so leads to their slaves.

    bool HasGenericRUHList() const { return m_pzGenericRUHList != nullptr; }
    /// Whether an attribute of another owner links to this element itself, instead of to a reference to it.
    bool IsLinkToAttrUseDirectly() const { return OnIsLinkToAttrUseDirectly(); }
    /// The code of a kind of relation, made if it is new. Plain text counts as UTF-8 where it can be read as such.
    std::int32_t PrepareGruhMeaningCode(const OzuString& strKey) const;
    std::int32_t PrepareGruhMeaningCode(const std::string& strKey) const;
    std::int32_t PrepareGruhMeaningCode(const char* pcKey) const;
    static OzuString GetGruhKeyStringFromMeaningCode(std::int32_t iCode);

    /// Links this element to a slave, before its relation to `pzPosElem` or else at the end; an existing relation is
    /// moved there. The flags say which ends the relation keeps alive. Null when this element's plug-in refuses, as the
    /// default one does between different owners.
    OzmGenericRUHListRelation* InsertGruhPair(const OzmElementPtr& pzSlaveElem, std::int32_t iCode,
                                              bool bIncRefForMaster, bool bIncRefForSlave,
                                              const OzmElementPtr& pzPosElem);
    OzmGenericRUHListRelation* AddGruhPair(const OzmElementPtr& pzSlaveElem, std::int32_t iCode, bool bIncRefForMaster,
                                           bool bIncRefForSlave);
    bool RemoveGruhPair(const OzmElementPtr& pzSlaveElem, std::int32_t iCode);
    void RemoveAllMasterGruhPairByMeaningCode(std::int32_t iCode);
    void RemoveAllSlaveGruhPairByMeaningCode(std::int32_t iCode);
    void RemoveAllGruhPair();
    /// The relation from this element to the slave, or null. One in the other direction is not found.
    OzmGenericRUHListRelation* FindConnectingRelation(std::int32_t iCode, const OzmElementPtr& pzSlaveElem) const;
    OzmGenericRUHListRelation* FindConnectingRelation(const OzmPropertyKey& zKey,
                                                      const OzmElementPtr& pzSlaveElem) const;

    OzmGenericRUHListIterator GetGruhWholeListBegin() const { return GetWholeBegin(true, true); }
    OzmGenericRUHListIterator GetGruhWholeListEnd() const { return GetEnd(true, true, 0); }
    OzmGenericRUHListIterator GetGruhMasterWholeListBegin() const { return GetWholeBegin(true, false); }
    OzmGenericRUHListIterator GetGruhMasterWholeListEnd() const { return GetEnd(true, false, 0); }
    OzmGenericRUHListIterator GetGruhSlaveWholeListBegin() const { return GetWholeBegin(false, true); }
    OzmGenericRUHListIterator GetGruhSlaveWholeListEnd() const { return GetEnd(false, true, 0); }
    OzmGenericRUHListIterator GetGruhMasterListBegin(std::int32_t iCode) const { return GetBegin(iCode, true); }
    OzmGenericRUHListIterator GetGruhMasterListEnd(std::int32_t iCode) const { return GetEnd(true, false, iCode); }
    OzmGenericRUHListIterator GetGruhSlaveListBegin(std::int32_t iCode) const { return GetBegin(iCode, false); }
    OzmGenericRUHListIterator GetGruhSlaveListEnd(std::int32_t iCode) const { return GetEnd(false, true, iCode); }
    OzmReadableGruhList GetGruhMasterList(std::int32_t iCode) const { return GetGruhList(iCode, true); }
    OzmReadableGruhList GetGruhSlaveList(std::int32_t iCode) const { return GetGruhList(iCode, false); }
    std::uint64_t GetGruhWholeListSize(bool bCountMaster, bool bCountSlave) const;
    std::uint64_t GetGruhListSize(std::int32_t iCode, bool bCountMaster, bool bCountSlave) const;

    /// The collectors add to what their output holds. A code may be listed after its last relation has gone.
    void CollectAllMeaningCode(std::vector<std::int32_t>* pzCodes) const;
    void CollectAllMasterListKey(std::set<OzmPropertyKey>* pzKeys) const;
    void CollectAllSlaveListKey(std::set<OzmPropertyKey>* pzKeys) const;
    /// The attributes of one type that are masters of this element.
    void CollectAllGruhPairMasterAttributeOfType(std::int32_t iCode, _tag_TQ_ATTR_TYPE eType,
                                                 std::vector<OzmAttributePtr>* pzAttributes) const;

    /// Links every attribute that is a master of the source to this element too, directly before the source.
    /// A use that this element has already is moved there, unless `bSkipExisting`.
    void CopyAttrUseFrom(const OzmElementPtr& pzSource) { CopyAttrUseFrom(pzSource, false); }
    void CopyAttrUseFrom(const OzmElementPtr& pzSource, bool bSkipExisting);
    /// The same for one relation. Null when its master is no attribute, or refuses.
    OzmGenericRUHListRelation* CopyOneAttrUseForNoxInternalUse(OzmGenericRUHListRelation* pzOrgAttrUse,
                                                               bool bSkipExisting);
    /// Each attribute and code whose use a merge copied here, and which this element did not have before.
    using CopiedAttrUses = std::vector<std::pair<OzmElementPtr, std::int32_t>>;
    /// Copies the source's attribute uses for a merge, noting in `pzMade` the new ones, so that a failure at any
    /// point can take back what was made.
    void CopyAttrUsesToMergeForNoxInternalUse(const OzmElement& zSource, CopiedAttrUses* pzMade);
    /// Takes them back, last first, unrecorded: each was recorded when it was made. One that stays is logged.
    void TakeBackCopiedAttrUsesForNoxInternalUse(const CopiedAttrUses& zMade, const char* pszLogName) noexcept;
    /// Every owner that has a plain reference to the source gets a like one to this element.
    void CopyElementReferenceRelationFrom(const OzmElementPtr& pzSource);

    // ---- Hooks of archives and undo ----

    void SerializeContents(OzmArchive& ar) override;
    void SerializeRelations(OzmArchive& ar) override;
    void SerializeGenericRelations(OzmArchive& ar) override;
    void OnPostSerialize(const OzmArchive& ar) override;
    void OnPreDeleteThisWithoutThrowEvent() override;

protected:
    OzmElement();
    ~OzmElement() override;

    /// The scope that holds this element, or null.
    virtual OzmElementOwnerScopePtr GetElementOwnerScope() const = 0;
    /// Leaves the owner and all relations, and ends by calling this base, which drops the generic relations.
    /// An element may be deleted more than once.
    virtual void OnDeleteElement() = 0;
    virtual bool OnIsLinkToAttrUseDirectly() const;
    virtual OzmEnumPropertyType OnGetPropertyTypeForNoxInternalUse(const OzmPropertyKey& zKey) const;
    virtual bool OnRemovePropertyForNoxInternalUse(const OzmPropertyKey& zKey);
    /// For a class that keeps property-like data outside the container: copies it, and returns the number of items.
    virtual std::int32_t CopyPropertiesOutOfValueMapFrom(const OzmElementPtr& pzSourceElement);
    /// The same copy in two halves, so that copying values makes all it needs before it changes anything: this makes
    /// what the copy needs and returns the step that puts it in place, which needs no memory. Empty by default, and
    /// then CopyPropertiesOutOfValueMapFrom copies once the values are in.
    virtual std::function<std::int32_t()> PrepareCopyOutOfValueMapFrom(const OzmElementPtr& pzSourceElement);
    virtual void OnPostTransformProperties(double dZeroTol, const double* adMatrix);

    void OnFinalize() override;
    OzmObject* OnGetObject() override { return this; }
    OzmModelSession* OnGetModelSessionForPropertyContainer() const override { return GetModelSessionRawPointer(); }

    std::int32_t CopyPropertiesFrom(const OzmElementPtr& pzSourceElement, bool bOverwrite);
    /// The two halves of that copy, for an edit that has to make all it needs before it changes anything: the values
    /// to store, with room for them here, and then storing them, which needs no more memory. Neither copies what
    /// CopyPropertiesOutOfValueMapFrom would.
    std::vector<OzmPropertyValue> PrepareCopyOfPropertiesFrom(const OzmElementPtr& pzSourceElement, bool bOverwrite);
    std::int32_t StorePreparedProperties(std::vector<OzmPropertyValue>& zReady);
    /// The first half of a copy of values: those of the source, made ready to be stored here and with room for them,
    /// so that storing them grows nothing. Without `bOverwrite` a key that this element has is skipped. A key that
    /// cannot be copied for another reason than memory is left out after `pfnLeaveOut` has logged it from the catch.
    std::vector<OzmPropertyValue> PreparePropertiesFrom(const OzmElement& zSource, bool bOverwrite,
                                                        void (*pfnLeaveOut)());

private:
    friend class OzmElementOwnerScope;
    friend class OzmGenericRUHList;
    friend class OzmGenericRUHListSpares;

    void SetAssignedAliasIndex(std::uint64_t nIndex);
    /// Made on first use.
    OzmGenericRUHList* GetGenericRUHList();
    void DeleteGenericRUHList();
    OzmGenericRUHListIterator GetWholeBegin(bool bIncludeMaster, bool bIncludeSlave) const;
    OzmGenericRUHListIterator GetBegin(std::int32_t iCode, bool bMasterSide) const;
    OzmGenericRUHListIterator GetEnd(bool bIncludeMaster, bool bIncludeSlave, std::int32_t iCode) const;
    OzmReadableGruhList GetGruhList(std::int32_t iCode, bool bMasterSide) const;
    void CollectListKeys(bool bMasterSide, std::set<OzmPropertyKey>* pzKeys) const;

    AliasRUH m_zAliasRUH;
    std::unique_ptr<OzmGenericRUHList> m_pzGenericRUHList;
    std::uint64_t m_nAssignedAliasIndex = 0;
    std::int32_t m_iId = -1;  // last, so that derived classes can use the padding
};

}  // namespace ozn
