#pragma once

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/object/OzmGlobalFuncs.h"
#include "ozn_model/undo/OzmDerivedStateScope.h"

// The one-to-one link between an element owner and its scope.
namespace ozn {

/// The scope behind the owner's handle, made in the owner's family if there is none.
template <class ChildScopeRUH, class Scope>
OzmSmartPtr<Scope, 1> PrepareChildScope(ChildScopeRUH& zChildScopeRUH,
                                        typename ChildScopeRUH::PairRUH Scope::*pOwnerRUH) {
    if (zChildScopeRUH.IsPairSet()) return zChildScopeRUH.GetPair();
    const OzmDerivedStateScope zDerived(*zChildScopeRUH.GetRawObject());
    // The owner's record first: when it cannot be made, no scope has been made either.
    zChildScopeRUH.GetRawObject()->PreChange();
    OzmSmartPtr<Scope, 1> pzScope = OzaCreateObject<Scope>(zChildScopeRUH.GetRawObject()->GetObjectFamily());
    zChildScopeRUH.Set(&(pzScope.Get()->*pOwnerRUH));
    return pzScope;
}

/// For a scope's SerializeRelations. In a document the owner carries the link, and only needs to find the handle.
template <class OwnerRUH>
void SerializeOwnerHandle(OzmArchive& ar, OwnerRUH& zOwnerRUH) {
    if (ar.IsUndoing()) {
        ar.Delay(zOwnerRUH);
    } else if (ar.IsSerializeContentsPhase()) {
        ar.MapTypedPtr(&zOwnerRUH, true);
    }
}

}  // namespace ozn
