#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "ozn/Export.h"
#include "ozn/model/property/OzmPropertyKey.h"
#include "ozn/model/property/OzmPropertyValue.h"

namespace ozn {

class OzmArchive;
class OzmModelSession;
class OzmObject;

/// The properties of an element: at most one value for each key.
///
/// A key stands for a process-wide meaning code, and every operation by key, reading included, registers
/// a key that has none yet. Changes are announced to the owning object first, so they can be undone.
/// Pointers and references to stored values last until the next change.
class OZN_API OzmPropertyContainer {
public:
    OzmPropertyContainer() = default;
    virtual ~OzmPropertyContainer();

    /// False when there is no such property. `pzValue` may be null.
    bool GetProperty(std::int32_t iCode, OzmPropertyValue* pzValue) const;
    bool GetProperty(const OzmPropertyKey& zKey, OzmPropertyValue* pzValue) const;
    /// Fails when there is no such property.
    const OzmPropertyValue& GetProperty(const OzmPropertyKey& zKey) const;
    /// The value without a copy, or null.
    const OzmPropertyValue* FindProperty(const OzmPropertyKey& zKey) const {
        return OnGetProperty(GetMeaningCode(zKey));
    }
    bool HasProperty(std::int32_t iCode) const { return GetProperty(iCode, nullptr); }
    bool HasProperty(const OzmPropertyKey& zKey) const { return GetProperty(zKey, nullptr); }
    /// OZM_PROPTYPE_NONE when there is no such property.
    OzmEnumPropertyType GetPropertyType(std::int32_t iCode) const;
    OzmEnumPropertyType GetPropertyType(const OzmPropertyKey& zKey) const;

    /// A replaced value keeps its place in the stored list; a new one goes last.
    void SetProperty(std::int32_t iCode, OzmPropertyValue zValue);
    void SetProperty(const OzmPropertyKey& zKey, OzmPropertyValue zValue);
    /// The last stored value takes the place of the removed one.
    bool RemoveProperty(std::int32_t iCode);
    bool RemoveProperty(const OzmPropertyKey& zKey);
    void ClearAllStoredProperty() { ClearValueMap(); }
    /// Sets each copiable value that the source stores itself, and returns how many.
    std::int32_t CopyValueMapFrom(const OzmPropertyContainer* pzSourceContainer);

    /// These two include inherited values.
    ///@{
    void CollectAllPropertyKey(std::set<OzmPropertyKey>* pzCollectedKeys) const {
        OnCollectAllPropertyKey(pzCollectedKeys);
    }
    bool IsEmpty() const { return OnIsEmptyPropertyContainer(); }
    ///@}

    void CollectAllStoredPropertyKey(std::set<OzmPropertyKey>* pzCollectedKeys) const;
    std::int32_t GetStoredPropertyNumber() const { return static_cast<std::int32_t>(m_zValues.size()); }
    const OzmPropertyValue* GetStoredPropertyBeginForNoxInternalUse() const { return m_zValues.data(); }
    const OzmPropertyValue* GetStoredPropertyEndForNoxInternalUse() const {
        return m_zValues.data() + m_zValues.size();
    }

    OzmPropertyKey GetKeyFromMeaningCode(std::int32_t iCode) const;
    std::int32_t PreparePropertyMeaningCode(const OzmPropertyKey& zKey) const { return GetMeaningCode(zKey); }

    /// Documents list the values by key text, without empty values and patterns that are gone; undo
    /// records keep codes and order. Reading announces nothing, and changes nothing when it fails.
    friend OZN_API OzmArchive& operator<<(OzmArchive& ar, const OzmPropertyContainer& container);
    friend OZN_API OzmArchive& operator>>(OzmArchive& ar, OzmPropertyContainer& container);

protected:
    /// A subclass that inherits values from another container overrides the lookup.
    virtual const OzmPropertyValue* OnGetProperty(std::int32_t iCode) const;
    virtual bool OnRemoveProperty(std::int32_t iCode);
    virtual bool IsCopiablePropertyFrom(const OzmPropertyKey& zKey,
                                        const OzmPropertyContainer* pzSourceContainer) const;
    /// Called around SetProperty and RemoveProperty; the second not when there was nothing to remove.
    virtual void OnPrePropertyModified(std::int32_t iCode);
    virtual void OnPropertyModified(std::int32_t iCode);
    virtual void OnCollectAllPropertyKey(std::set<OzmPropertyKey>* pzCollectedKeys) const;
    virtual bool OnIsEmptyPropertyContainer() const;
    virtual OzmObject* OnGetObject() = 0;
    virtual OzmModelSession* OnGetModelSessionForPropertyContainer() const = 0;

    const OzmPropertyValue* GetStoredProperty(std::int32_t iCode) const;
    /// The same of another container, which a subclass cannot ask directly.
    static const OzmPropertyValue* GetStoredProperty(const OzmPropertyContainer& zContainer, std::int32_t iCode) {
        return zContainer.GetStoredProperty(iCode);
    }
    std::int32_t GetMeaningCode(const OzmPropertyKey& zKey) const;
    /// False when the source has no copiable value for the key.
    bool SetPropertyFrom(const OzmPropertyKey& zKey, const OzmPropertyContainer* pzSourceContainer);
    /// The first half of SetPropertyFrom: the value that it would store, made known to this container's session;
    /// empty when the source has none to copy. Together with ReserveValues, a copy of many keys makes all that it
    /// needs before it stores the first one.
    std::optional<OzmPropertyValue> PreparePropertyFrom(const OzmPropertyKey& zKey,
                                                        const OzmPropertyContainer* pzSourceContainer);
    /// Room for `nMore` keys beyond those held, so that storing them does not grow the list.
    void ReserveValues(std::size_t nMore);
    void ClearValueMap();
    /// Moves the values that carry geometry and drops those marked so. A value that cannot be moved stays
    /// as it is.
    void TransformProperties(double dZeroTol, const double* adMatrix);
    /// For an edit that may have to put the values back when it fails later: a copy of them as they are, and that
    /// copy taking their place again, which needs no memory.
    std::vector<OzmPropertyValue> CopyValuesForNoxInternalUse() const { return m_zValues; }
    void PutBackValuesForNoxInternalUse(std::vector<OzmPropertyValue>& zValues) noexcept { m_zValues.swap(zValues); }
    void Serialize(OzmArchive& ar);

private:
    using ValueList = std::vector<OzmPropertyValue>;

    OzmModelSession* GetModelSessionForPropertyContainer() const;
    static std::int32_t FindKeyIndexFromMap(const ValueList& zValues, std::int32_t iCode);
    static void RemoveKeyFromMapByIndex(ValueList& zValues, std::int32_t iIndex);
    void WriteByCode(OzmArchive& ar) const;
    void WriteByKey(OzmArchive& ar) const;

    ValueList m_zValues;  ///< Without spare capacity: a model has very many short lists.
};

}  // namespace ozn
