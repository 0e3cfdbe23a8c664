#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_set>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/element/OzmElementOwnerScope.h"
#include "ozn/model/relation/OzmRUH1To1.h"
#include "ozn/model/representation/OzmCompRepBackNet.h"
#include "ozn/model/stored_file/OzmAttachedFileMap.h"

namespace ozn {

/// The contents of a representation: its child elements, which it numbers and keeps alive, its back net and its
/// attached files.
class OZN_API OzmCompRepScope : public OzmElementOwnerScope, private OzmCompRepBackNet {
    OZM_DECLARE_CLASS(OzmCompRepScope, OzmElementOwnerScope);

public:
    using OwnerRUH = OzmRUH1To1<OzmSmartPtr<OzmCompRepScope, 1>, OzmSmartPtr<OzmCompRep, 0>>;
    using ChildElementRUH =
        OzmRUH1ToN<OzmSmartPtr<OzmCompRepScope, 0>, OzmSmartPtr<OzmCompRepChildElement, 1>, OzmRUHObserverForBackNet>;

    /// Null for a scope that no representation holds.
    OzmCompRepPtr GetOwnerCompRep() const;

    OzmCompRepBackNet* GetBackNet() { return this; }
    /// Null for null.
    static OzmCompRepScopePtr StaticCastFromBackNetToCompRepScope(OzmCompRepBackNet* pBackNet);
    static OzmCompRepPtr StaticCastFromBackNetToCompRep(OzmCompRepBackNet* pBackNet);

    /// The next element id, from 1 on. It announces no change. A loaded scope goes on from its highest id. With no id
    /// left, which a damaged file can bring about, it refuses and the counter stays.
    std::int32_t IncreaseBrepId() {
        if (m_iLastElementId >= kFewIdsLeftFrom - 1) return IncreaseBrepIdNearTheEnd();
        return ++m_iLastElementId;
    }

    const OzmAttachedFileMap& GetAttachedFileMap() const { return m_zAttachedFiles; }
    /// Announces a change of the scope. Call it again for each undo step.
    OzmAttachedFileMap& ModifyAttachedFileMap();

    void SerializeContents(OzmArchive& ar) override;
    void SerializeRelations(OzmArchive& ar) override;
    void OnPostSerialize(const OzmArchive& ar) override;
    /// The back net in the form of old documents.
    void SerializeBackNet(OzmArchive& ar);

protected:
    OzmCompRepScope();
    ~OzmCompRepScope() override;

    OzmElementOwnerPtr OnGetOwnerElement() const override;
    void OnDeleteElement() override;
    bool IsSerializeExtraElementRelationInElementOwnerScope() const override;

    ChildElementRUH::Readable GetChildElementList() const { return m_zChildElementsRUH.GetReadable(); }
    /// The element leaves its former scope. One of this scope keeps its place.
    void AddChildElement(const OzmCompRepChildElementPtr& pzChild);
    /// Copies the bytes of the source's files into this scope's storage.
    void CopyAttachedFileMap(const OzmCompRepScopePtr& pzSource);
    void TransformCompRepScope(double dZeroTol, const double* adMatrix);

private:
    friend class OzmCompRep;
    friend class OzmCompRepChildElement;
    friend class OzmCompRepScopeSerializer;
    friend struct OzmAssemblyAccess;

    /// From here on so few ids are left that a link counts those that its numbering takes before it is made. Only a
    /// damaged file, or more ids handed out than any design has elements, brings a counter here.
    static constexpr std::int32_t kFewIdsLeftFrom = INT32_MAX - (std::int32_t{1} << 30);

    std::int32_t IncreaseBrepIdNearTheEnd();
    void SetLastElementId(std::int32_t iId);
    bool IsShortOfIds() const noexcept { return m_iLastElementId >= kFewIdsLeftFrom; }
    /// Refuses numbering that takes more ids than are left, before anything changes.
    void RequireIdsLeft(std::size_t nIds) const;

    OzmPolygonVolumePtr CreateUnloadedPolygonVolumeForNoxInternalUse(std::int32_t iId);
    void PrepareFileStorage();
    /// Documents do not hold the counter.
    void RaiseElementIdCounter();

    std::int32_t m_iLastElementId = 0;
    OzmAttachedFileMap m_zAttachedFiles;
    /// During TransformCompRepScope: the elements that are done, since children may share some.
    std::unordered_set<const OzmElement*>* m_pzTransformed = nullptr;

    OwnerRUH m_zOwnerRUH;
    ChildElementRUH m_zChildElementsRUH;
};

}  // namespace ozn
