#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ozn/model/attribute/OzmEnumAttributeType.h"
#include "ozn/model/element/OzmElement.h"
#include "ozn/model/element/OzmElementOwnerScope.h"
#include "ozn/utility/text/OzuString.h"

namespace ozn {

/// The size of a binary data record, its terminating zero included.
inline constexpr std::int32_t OZM_LEN_EACH_RECORD_ALLOC = 89;

/// One attribute of the neutral attribute format: a type, numbered data lines, named property lines, and relations to
/// the elements it describes. OzmElementOwner::CreateAttribute makes one.
///
/// Binary records, the two lengths and the property lines change unannounced: call PreChange first to have undo
/// restore them.
class OZN_API OzmAttribute : public OzmElement {
    OZM_DECLARE_CLASS(OzmAttribute, OzmElement);

public:
    _tag_TQ_ATTR_TYPE GetAttributeType() const { return m_eAttributeType; }
    void SetAttributeType(_tag_TQ_ATTR_TYPE eType);

    OzmElementOwnerScopePtr GetElementOwnerScope() const override;
    /// The neighbours among the owner's attributes, where the first follows the last. They fail without an owner.
    OzmAttributePtr GetPrevInOwner() const;
    OzmAttributePtr GetNextInOwner() const;
    /// Deletes the attribute if nothing but its owner held it.
    void DetachFromElementOwner();

    // ---- Data lines ----
    // A line is either text, kept as the property "$RYL2Data/$<i>", or a binary record, which documents do not store.
    // Any reserved slot can be written, and writing leaves the data length alone.

    std::int32_t GetRyl2DataLength() const { return m_nDataLength; }
    std::int32_t GetRyl2DataAllocationLength() const;
    /// Fails for a type that has no base.
    std::int32_t GetRyl2DataLenBase() const;
    /// Never shrinks.
    void ReserveRyl2Data(std::int32_t nLength);
    /// Drops the lines from the new length on. Reserve before growing.
    void ResizeRyl2Data(std::int32_t iNewDataLength);
    void AddRyl2Data(const std::vector<OzuString>& zLines);
    /// Drops all lines and slots.
    void FreeRyl2Data();

    bool HasRyl2DataAt(std::int32_t i) const;
    /// Fails unless the line is text.
    std::string GetRyl2DataAt(std::int32_t i) const;
    void SetRyl2DataAt(std::int32_t i, const std::string& strText);
    /// Null unless the line is a binary record. Good until that line is dropped or turned into text, or until an undo.
    const char* GetRyl2DataBinaryAt(std::int32_t i) const;
    void SetRyl2DataBinaryAt(std::int32_t i, const char* pcData, std::int32_t nChar);

    // ---- Property lines ----
    // An ordered list in which a key may repeat. OzmAttributeRyl2PropertyUtil explains forms, modes and padding.

    std::int32_t GetRyl2PropertyLength() const;
    void ClearRyl2Property();
    void AddRyl2Property(const char* acKey, const char* acContent, std::int32_t iMode);
    /// Changes the value only: `strKey` must be the line's key.
    void SetRyl2PropertyAt(std::int32_t i, const OzuString& strKey, const OzuString& strValue, std::int32_t iMode);
    /// The value comes in one-line form. The outputs may be null.
    void GetRyl2PropertyAt(std::int32_t i, bool bPad, OzuString* pstrName, OzuString* pstrValue) const;
    /// The same for all lines. Free each array with OzaFreeDoubleArray.
    void GetAllRyl2Property(std::int32_t bPad, std::int32_t* pnCount, char*** pppName, char*** pppValue) const;
    /// These two take and give the memory form, unchecked.
    ///@{
    void AddRyl2PropertyRawDataForNoxInternalUse(const OzuString& strName, const OzuString& strValue);
    void GetRyl2PropertyRawDataAtForNoxInternalUse(std::int32_t i, OzuString* pstrName, OzuString* pstrValue) const;
    ///@}
    /// Replaces all lines by those of the card records. After a malformed record, the lines before it stay.
    void SetAllRyl2PropertyByRyl2DataFormat(const std::vector<std::string>& vecAcpText);
    void GetAllRyl2PropertyAsRyl2DataFormat(std::vector<std::string>* pvecAcpText) const;

    // ---- Element properties ----
    // The elements that the attribute describes under a key. Relation pointers do not survive an undo.

    /// Relates the element before `pzPos` (null: last). Null when it is related already, or the plug-in refuses.
    /// An element of another owner is reached through a new element reference on every call, which always goes last.
    OzmGenericRUHListRelation* InsertElementProperty(const OzmPropertyKey& zKey, const OzmElementPtr& pzPos,
                                                     const OzmElementPtr& pzElement);
    OzmGenericRUHListRelation* AddElementProperty(const OzmPropertyKey& zKey, const OzmElementPtr& pzElement);
    /// False when the key has no relation. The outputs may be null, and are replaced.
    bool GetElementProperty(const OzmPropertyKey& zKey, std::int32_t* pnCount,
                            std::vector<OzmGenericRUHListRelation*>* pzRelations) const;
    /// The same for the elements. A plain reference gives the element it stands for, or nothing while that is unloaded;
    /// an assembly element gives itself.
    bool GetElementPropertyAsElement(const OzmPropertyKey& zKey, std::int32_t* pnCount,
                                     std::vector<OzmElementPtr>* pzElements) const;
    /// Element references are not looked through.
    bool IsConnectedAttributeTo(const OzmElementPtr& pzElement, const OzmPropertyKey& zKey) const;
    bool IsConnectedAttributeTo(const OzmElementPtr& pzElement, std::int32_t iMeaningCode) const;
    /// Describes the counterparts of what the source describes. An element or occurrence without one is passed over.
    void CopyAttrUseRelationsFrom(const OzmAttributePtr& pzSource, const OzmElementMap* pzOrgToNew);

    void SerializeContents(OzmArchive& ar) override;
    void SerializeRelations(OzmArchive& ar) override;

protected:
    OzmAttribute();
    ~OzmAttribute() override;

    _tag_TQ_ELMTYP GetRyl2ElementType() override;
    void OnDeleteElement() override;
    /// Element properties count as properties of the kind OZM_PROPTYPE_INVALID, hidden by a value of the same key.
    OzmEnumPropertyType OnGetPropertyTypeForNoxInternalUse(const OzmPropertyKey& zKey) const override;
    bool OnRemovePropertyForNoxInternalUse(const OzmPropertyKey& zKey) override;
    std::int32_t CopyPropertiesOutOfValueMapFrom(const OzmElementPtr& pzSource) override;
    std::function<std::int32_t()> PrepareCopyOutOfValueMapFrom(const OzmElementPtr& pzSource) override;
    /// Moves the points and directions that the lines hold as text. A line that cannot be read is logged and stays.
    void OnPostTransformProperties(double dTolerance, const double* adMatrix) override;

private:
    friend class OzmElementOwnerScope;

    struct Lines;

    const Lines& GetLines() const;
    Lines& PrepareLines();
    bool HasRyl2TextAt(std::int32_t i) const;
    bool FreeRyl2RecordAt(std::int32_t i);
    void StoreLines(OzmArchive& ar) const;
    void LoadLines(OzmArchive& ar);
    bool AddElementReference(const OzmPropertyKey& zKey, const OzmImportedElementBasePtr& pzReference,
                             const OzmElementOwnerPtr& pzNewOwner, const OzmElementMap* pzOrgToNew);

    _tag_TQ_ATTR_TYPE m_eAttributeType{};
    std::int32_t m_nDataLength = 0;
    std::unique_ptr<Lines> m_pzLines;  ///< Made on first use: most attributes have plain properties only.
    OzmElementOwnerScope::AttributeRUH::PairRUH m_zOwnerScopeRUH;
};

}  // namespace ozn
