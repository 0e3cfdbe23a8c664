// Part properties, user attributes, notes and attaching attributes. All of them make or change attributes, which the
// dump already describes.
#include <set>
#include <string_view>

#include "ozn/attribute/functions/OzaAttributeProperty.h"
#include "ozn/attribute/functions/OzaCreateAttribute.h"
#include "ozn/attribute/functions/OzaElementNote.h"
#include "ozn/attribute/functions/OzaPartProperty.h"
#include "ozn/attribute/functions/OzaUserAttribute.h"
#include "ozn/model/attribute/OzmAttribute.h"
#include "ozn/model/brep/OzmBrep.h"
#include "ozn/model/component/OzmComponent.h"
#include "ozn/model/element/OzmElementOwner.h"
#include "ozn/model/occurrence/OzmOccTree.h"
#include "ozn/model/representation/OzmCompRep.h"
#include "support/RandomEdits.h"

namespace ozn::test {
namespace {

/// What notes and attached attributes may describe: some B-rep elements, stand-ins for them, components and those
/// that take direct links.
bool TakesNotes(OzmElement& element) {
    // The exact class name is compared, so a class derived from one of these passes only if it
    // takes direct links. The views point at string literals and stay valid for the whole run.
    static const std::set<std::string_view> kinds{"OzmBrepVertex", "OzmBrepEdge",  "OzmBrepTEdge", "OzmBrepTSurface",
                                                  "OzmBrepFace",   "OzmBrepLoop",  "OzmBrepTFace", "OzmBrepVolume",
                                                  "OzmBrepShell",  "OzmComponent", "OzmAttribute"};
    return kinds.contains(element.GetOzmRuntimeClass()->GetClassName()) || element.IsLinkToAttrUseDirectly();
}

/// A new note on a stand-in goes to the element it stands for, and finds its representation through its edge or
/// shell. A stand-in that lacks either has nowhere to put a note, and the library refuses it.
bool HasNoteHome(OzmElement& element) {
    if (const auto* tedge = OzaDynamicCast<OzmBrepTEdge>(&element)) return !tedge->GetEdge().IsNull();
    if (const auto* tface = OzaDynamicCast<OzmBrepTFace>(&element)) {
        // Both are needed: the face is what the note goes to, and the shell leads to the
        // representation.
        return !tface->GetShell().IsNull() && !tface->GetFace().IsNull();
    }
    if (const auto* loop = OzaDynamicCast<OzmBrepLoop>(&element)) return !loop->GetFace().IsNull();
    if (const auto* shell = OzaDynamicCast<OzmBrepShell>(&element)) return !shell->GetVolume().IsNull();
    // Everything else passes, even kinds that take no notes at all, so this test is only
    // meaningful together with TakesNotes.
    return true;
}

// Takes a pointer so that a missing owner counts as not ordinary and callers need no check of
// their own.
bool IsOrdinary(const OzmComponent* component) { return component && component->GetComponentID() > 0; }

using PartSetter = void (*)(OzmElementPtr, const char*, bool*, OzmAttributePtr*);

/// The first three are also the model's own component's.
constexpr PartSetter kPartSetters[] = {
    &OzaSetDescription,          &OzaSetNativeFileName, &OzaSetTargetFileName,      &OzaSetConfigName,
    &OzaSetPartComment,          &OzaSetPartDefinition, &OzaSetPartNameProperty,    &OzaSetPartNumberProperty,
    &OzaSetPartRevisionProperty, &OzaSetPartSource,     &OzaSetPartVersionProperty, &OzaSetPartLayer,
    &OzaSetMaterialProperty,     &OzaSetBinName,        &OzaSetChangeHistory,
};

OZN_RANDOM_EDIT(SetPartProperty, 4) {
    const OzmComponentPtr component = edits.Pick<OzmComponent>();
    if (!component) return false;
    const bool isModels = component->GetComponentID() <= 0;
    // The model's own component draws an index from 0 to 2, any other from 0 to 14. The order of
    // the table therefore matters: a setter that the model's component does not take must come
    // after the third entry.
    const PartSetter set = kPartSetters[edits.Below(isModels ? 3 : std::size(kPartSetters))];
    bool alreadySet = false;
    OzmAttributePtr note;
    // Some values get a second line and trailing blanks, so that line breaks and spaces at the end
    // are covered too.
    const char* const ending = edits.OneIn(3) ? "\nanother line  " : "";
    set(component, (edits.UniqueText() + ending).c_str(), &alreadySet, &note);
    return true;
}

OZN_RANDOM_EDIT(CreateUserAttribute, 3) {
    // With three keys and a new value each time, the same key soon turns up again on one owner.
    const std::string key = "user" + std::to_string(edits.Below(3));
    const std::string value = edits.UniqueText();
    const std::int32_t type = edits.Below(6);
    OzmAttributePtr attribute;
    if (edits.OneIn(2)) {
        // Owners whose aliases are not loaded are passed over here, as they are in the other edits
        // that create attributes or notes.
        const OzmElementOwnerPtr owner =
            edits.Pick<OzmElementOwner>([](OzmElementOwner& o) { return o.IsAliasLoaded(); });
        if (!owner) return false;
        // One time in three the attribute is created with no value at all, which is a null pointer
        // and not an empty text.
        OzaCreateUserAttribute(owner, type, key.c_str(), edits.OneIn(3) ? nullptr : value.c_str(), &attribute);
    } else {
        // A representation or tree of the model's own component would have the attribute attached to that component,
        // which takes none.
        const OzmElementPtr element = edits.Pick<OzmElement>([](OzmElement& e) {
            // For components the test is reversed: only the model's own is accepted.
            // Representations and trees need an owner with a positive ID, and every other kind of
            // element is refused by the last line.
            if (const auto* component = OzaDynamicCast<OzmComponent>(&e)) return !IsOrdinary(component);
            if (const auto* rep = OzaDynamicCast<OzmCompRep>(&e)) return IsOrdinary(rep->GetOwnerComponent().Get());
            const auto* tree = OzaDynamicCast<OzmOccTree>(&e);
            return tree && IsOrdinary(tree->GetOwnerComponent().Get());
        });
        if (!element) return false;
        OzaCreateModelUserAttribute(element, type, key.c_str(), value.c_str(), &attribute);
    }
    if (edits.OneIn(3)) {
        // This appends unannounced, so announce it first as a caller would.
        attribute->PreChange();
        // The type is the one the attribute was created with. The data holds a line break, and the
        // last argument is null half the time, so both forms of the call are used.
        OzaSetUserAttributeData(attribute, type, "more", "1\n2", edits.OneIn(2) ? "sub" : nullptr);
    }
    return true;
}

OZN_RANDOM_EDIT(SetElementNote, 4) {
    // Attributes are excluded although TakesNotes accepts them, and so is the model's own
    // component. An element without an owner is allowed, but an owner that exists must have its
    // aliases loaded.
    const OzmElementPtr element = edits.Pick<OzmElement>([](OzmElement& e) {
        const OzmElementOwnerPtr owner = e.GetElementOwner();
        return !OzaDynamicCast<OzmAttribute>(&e) && TakesNotes(e) && HasNoteHome(e) &&
               (!owner || owner->IsAliasLoaded()) &&
               !(OzaDynamicCast<OzmComponent>(&e) && !IsOrdinary(&static_cast<OzmComponent&>(e)));
    });
    if (!element) return false;
    // Only three keys exist, so an element may already have a note under the one drawn; alreadySet
    // then reports it.
    const std::string key = "note" + std::to_string(edits.Below(3));
    bool alreadySet = false;
    OzmAttributePtr note;
    if (edits.OneIn(2)) {
        OzaSetElementProperty(element, key.c_str(), (edits.UniqueText() + "\nwrapped").c_str(), &alreadySet, &note);
    } else {
        OzaSetElementProperty2(element, key.c_str(), (edits.UniqueText() + "\nline two ").c_str(), &alreadySet, &note);
    }
    // Only a note made by this very call is extended. It is announced with PreChange first, as
    // with the user attribute data above.
    if (note && !alreadySet && edits.OneIn(4)) {
        note->PreChange();
        OzaAddNoteProperty(note, "extra", edits.UniqueText().c_str());
    }
    return true;
}

OZN_RANDOM_EDIT(AttachAttribute, 3) {
    const OzmAttributePtr attribute = edits.Pick<OzmAttribute>();
    if (!attribute) return false;
    // The element must have the same owner as the attribute. Attributes are themselves valid
    // targets, so the attribute has to be kept from being attached to itself.
    const OzmElementPtr element = edits.Pick<OzmElement>([&](OzmElement& e) {
        return &e != attribute.Get() && TakesNotes(e) && e.GetElementOwner() == attribute->GetElementOwner();
    });
    if (!element) return false;
    // The calls fill in these two counts, but nothing here checks them, and the edit returns true
    // whatever they say.
    std::int32_t missing = 0, linked = 0;
    if (edits.OneIn(2)) {
        OzaAttachAttribute(element, attribute, &missing, &linked);
    } else {
        // The third argument is 0 or 1, so both settings get used.
        OzaAttachFirstAttribute(element, attribute, edits.Below(2), &missing, &linked);
    }
    return true;
}

OZN_RANDOM_EDIT(CreateAttributeWithElements, 2) {
    // Attributes can always be attached.
    const OzmAttributePtr first =
        edits.Pick<OzmAttribute>([](OzmAttribute& a) { return a.GetElementOwner()->IsAliasLoaded(); });
    if (!first) return false;
    // The second attribute must differ from the first and share its owner. It is optional, so the
    // new attribute is created with one or two elements.
    const OzmAttributePtr second = edits.Pick<OzmAttribute>(
        [&](OzmAttribute& a) { return &a != first.Get() && a.GetElementOwner() == first->GetElementOwner(); });
    std::vector<OzmElementPtr> elements{first};
    if (second) elements.push_back(second);
    OzmAttributePtr attribute;
    // The type is one of 40, 41 and 42. The count and the array come from the same vector and have
    // to agree, since the callee gets only a bare pointer.
    OzaCreateAttributeWithRelElm2(_tag_TQ_ATTR_TYPE{40 + edits.Below(3)}, first->GetElementOwner(),
                                  static_cast<std::int32_t>(elements.size()), elements.data(), &attribute);
    return true;
}

}  // namespace
}  // namespace ozn::test
