#pragma once

#include "ozn/model/component/OzmComponent.h"
#include "ozn/model/representation/OzmCompRep.h"

namespace ozn {

/// The library's way to the scopes of components and representations. Each makes the scope if it is missing.
struct OzmAssemblyAccess {
    static OzmComponentScopePtr GetComponentScope(OzmComponent& zComponent) { return zComponent.GetComponentScope(); }
    static OzmCompRepScopePtr GetCompRepScope(OzmCompRep& zRep) { return zRep.GetCompRepScope(); }
    static bool HasCompRepScope(const OzmCompRep& zRep) { return zRep.m_zChildScopeRUH.IsPairSet(); }
    static bool HasComponentScope(const OzmComponent& zComponent) { return zComponent.m_zChildScopeRUH.IsPairSet(); }
    /// Lets go of a scope that a failed edit made on first use and emptied again.
    static void DropComponentScope(OzmComponent& zComponent) { zComponent.m_zChildScopeRUH.Set(nullptr); }
    static void AddChildElement(OzmCompRep& zRep, const OzmCompRepChildElementPtr& pzChild) {
        zRep.GetCompRepScope()->AddChildElement(pzChild);
    }
    static void MoveToComponent(OzmCompRep& zRep, const OzmComponentPtr& pzComponent) {
        zRep.MoveToComponent(pzComponent);
    }
};

}  // namespace ozn
