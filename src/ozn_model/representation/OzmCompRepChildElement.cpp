/*
 * Links a child element to its owning representation and builds removal, deletion, transforming
 * and cloning on that link. The link leads to a scope, not to the representation itself, so the
 * owner is found through the scope. A transform passes from the entry point to the overridable
 * OnTransform, which walks the element with a visitor and notes in a set what is done. The set may
 * belong to the scope, so that calls on several children can share it.
 */
#include "ozn/model/representation/OzmCompRepChildElement.h"

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/representation/OzmCompRep.h"
#include "ozn/model/representation/OzmCompRepVisitor.h"

namespace ozn {
namespace {

using ElementSet = std::unordered_set<const OzmElement*>;

class TransformPropertiesVisitor : public OzmCompRepVisitor {
public:
    TransformPropertiesVisitor(double dZeroTol, const double* adMatrix, ElementSet& zDone)
        : m_dZeroTol(dZeroTol), m_adMatrix(adMatrix), m_zDone(zDone) {}

private:
    bool OnElementOperation(OzmElement* pElement) override try {
        // An element reached by two paths is inserted only once, so its matrix is not applied
        // twice: a shift by 5 would otherwise become 10.
        if (!m_zDone.insert(pElement).second) return false;
        pElement->TransformProperties(m_dZeroTol, m_adMatrix);
        return true;
    } catch (...) {
        RethrowLogged("TransformPropertiesVisitor::OnElementOperation");
    }

    double m_dZeroTol;
    const double* m_adMatrix;
    ElementSet& m_zDone;
};

}  // namespace

OzmCompRepChildElement::OzmCompRepChildElement() : m_zOwnerScopeRUH(this) {}

OzmCompRepChildElement::~OzmCompRepChildElement() = default;

OzmCompRepScopePtr OzmCompRepChildElement::GetOwnerCompRepScope() const { return m_zOwnerScopeRUH.GetPair(); }

OzmElementOwnerScopePtr OzmCompRepChildElement::GetElementOwnerScope() const { return m_zOwnerScopeRUH.GetRawPair(); }

OzmCompRepPtr OzmCompRepChildElement::GetOwnerCompRep() const {
    // An element that is in no scope has no representation either, and the caller gets null.
    const OzmCompRepScope* pzScope = m_zOwnerScopeRUH.GetRawPair();
    return pzScope ? pzScope->GetOwnerCompRep() : nullptr;
}

bool OzmCompRepChildElement::OnIsBrepElement() const { return false; }

void OzmCompRepChildElement::RemoveFromOwnerCompRepScope() try { m_zOwnerScopeRUH.Detach(true); } catch (...) {
    RethrowLogged("OzmCompRepChildElement::RemoveFromOwnerCompRepScope");
}

void OzmCompRepChildElement::OnDeleteElement() try {
    m_zOwnerScopeRUH.Detach(true);
    OzmElement::OnDeleteElement();
} catch (...) {
    RethrowLogged("OzmCompRepChildElement::OnDeleteElement");
}

void OzmCompRepChildElement::TransformForNoxInternalUse(double dZeroTol, const double* adMatrix) try {
    OnTransform(dZeroTol, adMatrix);
} catch (...) {
    RethrowLogged("OzmCompRepChildElement::Transform");
}

void OzmCompRepChildElement::OnTransform(double dZeroTol, const double* adMatrix) try {
    ElementSet zDoneHere;
    const OzmCompRepScope* pzScope = m_zOwnerScopeRUH.GetRawPair();
    // The scope's set outlives this call and so covers siblings that share elements; the local one
    // catches only repeats within this walk.
    ElementSet& zDone = pzScope && pzScope->m_pzTransformed ? *pzScope->m_pzTransformed : zDoneHere;
    TransformPropertiesVisitor(dZeroTol, adMatrix, zDone).DoOperation(this);
    // The visitor passes over the classes that it does not know.
    if (zDone.insert(this).second) TransformProperties(dZeroTol, adMatrix);
} catch (...) {
    RethrowLogged("OzmCompRepChildElement::OnTransform");
}

OzmCompRepChildElementPtr OzmCompRepChildElement::CreateCloneIntoForNoxInternalUse(const OzmCompRepPtr& pzNewOwner,
                                                                                   OzmElementMap* pzElementMap) try {
    OZN_ASSERT(!pzNewOwner.IsNull());
    return OnCreateCloneInto(pzNewOwner, pzElementMap);
} catch (...) {
    RethrowLogged("OzmCompRepChildElement::CreateCloneInto");
}

// A class that does not override this throws when cloned, and CopyElementsInCompRepFrom then fails
// for the whole representation, unless a body operation does the copying.
OzmCompRepChildElementPtr OzmCompRepChildElement::OnCreateCloneInto(const OzmCompRepPtr&, OzmElementMap*) try {
    ThrowRuntimeError("not implemented");
} catch (...) {
    RethrowLogged("OzmCompRepChildElement::OnCreateCloneInto");
}

void OzmCompRepChildElement::SerializeRelations(OzmArchive& ar) try {
    OzmElement::SerializeRelations(ar);
    ar.Delay(m_zOwnerScopeRUH);
} catch (...) {
    RethrowLogged("OzmCompRepChildElement::SerializeRelations");
}

}  // namespace ozn
