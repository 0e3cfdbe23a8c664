#pragma once

#include "ozn/model/component/OzmComponent.h"
#include "ozn/model/representation/OzmCompRep.h"
#include "ozn/model/representation/OzmCompRepScope.h"

namespace ozn {

/// The library's way to the scopes of components and representations. Each makes the scope if it is missing.
struct OzmAssemblyAccess {
    static OzmComponentScopePtr GetComponentScope(OzmComponent& zComponent) { return zComponent.GetComponentScope(); }
    static OzmCompRepScopePtr GetCompRepScope(OzmCompRep& zRep) { return zRep.GetCompRepScope(); }
    static bool HasCompRepScope(const OzmCompRep& zRep) { return zRep.m_zChildScopeRUH.IsPairSet(); }
    static bool HasComponentScope(const OzmComponent& zComponent) { return zComponent.m_zChildScopeRUH.IsPairSet(); }
    /// Lets go of a scope that a failed edit made on first use and emptied again.
    static void DropComponentScope(OzmComponent& zComponent) { zComponent.m_zChildScopeRUH.Set(nullptr); }
    /// Runs an edit of the representation's contents. A scope that the edit makes on first use goes again when the
    /// edit fails, so that the representation is as it was; a scope that was there before stays, as a read leaves it.
    template <class Edit>
    static decltype(auto) EditContents(OzmCompRep& zRep, const char* pszWhere, Edit&& edit) {
        const bool bHadScope = zRep.m_zChildScopeRUH.IsPairSet();
        try {
            const OzmCompRepScopePtr pzScope = zRep.GetCompRepScope();
            return edit(*pzScope);
        } catch (...) {
            if (!bHadScope) DropCompRepScopeIfEmpty(zRep, pszWhere);
            throw;
        }
    }
    /// Lets go of a scope that a failed edit made and that holds nothing, with no record and no memory needed: the
    /// representation was recorded before its scope was made.
    static void DropCompRepScopeIfEmpty(OzmCompRep& zRep, const char* pszWhere) noexcept;
    static bool WouldLoseNewBrepChild(const OzmCompRep& zRep) { return zRep.WouldLoseNewBrepChild(); }
    static void AddChildElement(OzmCompRep& zRep, const OzmCompRepChildElementPtr& pzChild) {
        zRep.AddChildElement(pzChild);
    }
    /// Refuses, before a link, numbering in the scope that takes more ids than it has left. The ids are counted only
    /// when few are left.
    template <class Count>
    static void RequireIdsToNumber(const OzmCompRepScope& zScope, Count&& count) {
        if (zScope.IsShortOfIds()) zScope.RequireIdsLeft(count());
    }
    static void MoveToComponent(OzmCompRep& zRep, const OzmComponentPtr& pzComponent) {
        zRep.MoveToComponent(pzComponent);
    }
};

}  // namespace ozn
