#pragma once

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/element/OzmElement.h"
#include "ozn/model/representation/OzmCompRepScope.h"

namespace ozn {

/// The base of what a representation holds directly: B-rep volumes, faces, surfaces, edges and vertices, polygon
/// volumes, polylines and points.
class OZN_API OzmCompRepChildElement : public OzmElement {
    OZM_DECLARE_ABSTRACT_CLASS(OzmCompRepChildElement, OzmElement);

public:
    /// Null for an element in no scope.
    ///@{
    OzmCompRepScopePtr GetOwnerCompRepScope() const;
    OzmCompRepPtr GetOwnerCompRep() const;
    OzmElementOwnerScopePtr GetElementOwnerScope() const override;
    ///@}

    bool IsBrepElement() const { return OnIsBrepElement(); }
    /// Deletes an element that nothing else holds. Any other keeps its place in the back net.
    void RemoveFromOwnerCompRepScope();

    void TransformForNoxInternalUse(double dZeroTol, const double* adMatrix);
    /// Fails for a B-rep element. `pzElementMap` receives the pairs of originals and clones.
    OzmCompRepChildElementPtr CreateCloneIntoForNoxInternalUse(const OzmCompRepPtr& pzNewOwner,
                                                               OzmElementMap* pzElementMap);

    void SerializeRelations(OzmArchive& ar) override;

protected:
    OzmCompRepChildElement();
    ~OzmCompRepChildElement() override;

    void OnDeleteElement() override;

    /// Transforms the properties of the element and of everything below it, each once.
    virtual void OnTransform(double dZeroTol, const double* adMatrix);
    virtual OzmCompRepChildElementPtr OnCreateCloneInto(const OzmCompRepPtr& pzNewOwner, OzmElementMap* pzElementMap);
    virtual bool OnIsBrepElement() const;

private:
    friend class OzmCompRepScope;

    OzmCompRepScope::ChildElementRUH::PairRUH m_zOwnerScopeRUH;
};

}  // namespace ozn
