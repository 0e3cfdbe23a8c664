#pragma once

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/object/OzmObject.h"
#include "ozn/model/relation/OzmRUH1ToN.h"

namespace ozn {

/// A group of representations of one component that show the same thing. The members keep the group alive; it keeps
/// none of them. OzmCompRep::AddEqualCompRep makes and fills it.
class OZN_API OzmCompRepEquality : public OzmObject {
    OZM_DECLARE_CLASS(OzmCompRepEquality, OzmObject);

public:
    using CompRepRUH = OzmRUH1ToN<OzmSmartPtr<OzmCompRepEquality, 1>, OzmSmartPtr<OzmCompRep, 0>>;

    /// In the order of joining.
    CompRepRUH::Readable GetCompRepList() const { return m_zCompRepsRUH.GetReadable(); }
    void AddCompRepForOznInternalUse(CompRepRUH::PairRUH* pzEqualityRUH);
    /// True for a group without members.
    bool IsDeletedObject() const override { return !m_zCompRepsRUH.IsPairSet(); }

    void SerializeRelations(OzmArchive& ar) override;

protected:
    OzmCompRepEquality();
    ~OzmCompRepEquality() override;

private:
    CompRepRUH m_zCompRepsRUH;
};

}  // namespace ozn
