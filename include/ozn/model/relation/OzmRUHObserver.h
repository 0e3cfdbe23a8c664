#pragma once

#include "ozn/Export.h"

namespace ozn {

class OzmObject;

/// The hooks that relation handles call, all empty.
///
/// A handle passes its objects with their declared types, so an observer derives from this or from
/// OzmDefaultRUHObserver and adds overloads for the classes it cares about. Each hook that it overloads needs
/// `using Base::Hook;`, or the overloads hide the default. In a destructor or during undo an object's header may
/// already lead to another instance; the pointer passed is the one that holds the handle.
struct OZN_API OzmNullRUHObserver {
    /// Before the object's side of a relation changes.
    static void OnPreChange(OzmObject* /*pObject*/) {}
    /// Around a link, with (owner, item). A one-to-one handle passes its own object first.
    static void OnPreAttach(OzmObject* /*pOwner*/, OzmObject* /*pItem*/) {}
    static void OnPostAttach(OzmObject* /*pOwner*/, OzmObject* /*pItem*/) {}
    /// Around an unlink.
    static void OnPreDetach(OzmObject* /*pObject*/) {}
    static void OnPostDetach(OzmObject* /*pObject*/) {}
};

/// Has every change of a relation recorded for undo.
struct OZN_API OzmDefaultRUHObserver : OzmNullRUHObserver {
    static void OnPreChange(OzmObject* pObject);
};

}  // namespace ozn
