/*
 * Writes attributes, references and alien selections into a model dump, and edits them at random.
 * Aliases tie the parts together: a reference points at an element's alias, and the dump shows
 * either that alias or, where nothing is bound, the stored path. New attributes and managers go
 * only to owners whose aliases are loaded, and raw edits of an attribute's lines keep to the types
 * that CreateAttribute hands out.
 */
#include "ozn/model/archive/OzmSymbolDefinable.h"
#include "ozn/model/attribute/OzmAnnotationWrapper.h"
#include "ozn/model/attribute/OzmAttribute.h"
#include "ozn/model/element/OzmElementOwner.h"
#include "ozn/model/occurrence/OzmOccurrence.h"
#include "ozn/model/reference/OzmAlienSelectionManager.h"
#include "ozn/model/reference/OzmImportedElementBase.h"
#include "support/ModelDump.h"
#include "support/RandomEdits.h"

namespace ozn::test {
namespace {

OZN_DESCRIBE(OzmAttribute, attribute) {
    out.Field("type", attribute.GetAttributeType(), "data length", attribute.GetRyl2DataLength());
    // A dump of stored data alone skips the records but still shows their number above. In a full
    // dump a null record is left out, and the others keep their own index.
    for (int i = 0; !out.IsStoredOnly() && i < attribute.GetRyl2DataLength(); ++i) {
        if (const char* record = attribute.GetRyl2DataBinaryAt(i)) out.Field("record", i, record);
    }
    for (int i = 0; i < attribute.GetRyl2PropertyLength(); ++i) {
        OzuString name, value;
        attribute.GetRyl2PropertyRawDataAtForNoxInternalUse(i, &name, &value);
        out.Field("line", name.GetUTF8String(), value.GetUTF8String());
    }
}

/// Whether the alias's owners lead up to a component, which is what a document can hold a path into.
bool IsInAComponent(const OzmElementAlias& alias) {
    OzmElementOwnerPtr owner = alias.GetElementOwner();
    if (!owner) return false;
    while (OzmElementOwnerPtr above = owner->GetElementOwner()) owner = std::move(above);
    // Only the topmost owner is tested, so the depth at which the alias lies makes no difference.
    return dynamic_cast<OzmSymbolDefinable*>(owner.Get()) != nullptr;
}

OZN_DESCRIBE(OzmImportedElementBase, reference) {
    out.Link("occurrence", reference.GetSpecifyingOccurrence());
    if (const OzmElementAliasPtr alias = reference.GetReferredElementAlias()) {
        // A full dump shows the bound alias wherever it lies; a stored one shows it only if it
        // lies under a component.
        if (!out.IsStoredOnly() || IsInAComponent(*alias)) return out.Link("bound to", alias);
        // Bound to something that no document holds: the file says it describes nothing.
        return out.Field("path", std::string());
    }
    // Only an unbound reference gets this far. The root is shown only for a valid path.
    const OzmAliasPath path = reference.GetReferredAliasPath();
    out.Field("path", path.GetAliasIndexPath());
    if (path.IsValid()) out.Link("root", path.GetRootElement());
}

OZN_DESCRIBE(OzmAlienSelectionManager, manager) { out.Links("selection", manager.GetAlienSelectionList()); }

OZN_DESCRIBE(OzmAlienSelection, selection) {
    out.Field("moniker", selection.GetMoniker().GetUTF8String());
    out.Link("manager", selection.GetManager());
}

// Gives null when no owner has its aliases loaded, which both callers check.
OzmElementOwnerPtr PickLoadedOwner(RandomEdits& edits) {
    return edits.Pick<OzmElementOwner>([](OzmElementOwner& owner) { return owner.IsAliasLoaded(); });
}

/// Of the types that CreateAttribute gives. Others keep a structure in their lines that raw edits would break.
bool IsPlain(OzmAttribute& attribute) {
    const std::int32_t type = attribute.GetAttributeType();
    // The range must match the 40 + 0 to 2 drawn in CreateAttribute.
    return type >= 40 && type <= 42;
}

template <class T>
bool DeleteOne(RandomEdits& edits) {
    const OzmSmartPtr<T> element = edits.Pick<T>();
    if (element) element->DeleteElement();
    return !element.IsNull();
}

OZN_RANDOM_EDIT(CreateAttribute, 10) {
    const OzmElementOwnerPtr owner = PickLoadedOwner(edits);
    if (owner) owner->CreateAttribute()->SetAttributeType(_tag_TQ_ATTR_TYPE{40 + edits.Below(3)});
    return !owner.IsNull();
}

OZN_RANDOM_EDIT(DeleteAttribute, 3) { return DeleteOne<OzmAttribute>(edits); }

OZN_RANDOM_EDIT(InsertAttributeAgain, 1) {
    const OzmAttributePtr attribute = edits.Pick<OzmAttribute>();
    if (!attribute) return false;
    // The owner has to be fetched before the attribute is detached from it.
    const OzmElementOwnerPtr owner = attribute->GetElementOwner();
    if (edits.OneIn(2)) attribute->DetachFromElementOwner();
    // If the attribute was not detached, it is inserted while still in the list, and may itself be
    // the first one it is placed by.
    owner->InsertAttribute(owner->GetFirstAttribute(), attribute);
    return true;
}

OZN_RANDOM_EDIT(EditAttributeLines, 5) {
    const OzmAttributePtr attribute = edits.Pick<OzmAttribute>(IsPlain);
    if (!attribute) return false;
    // PreChange runs ahead of the raw edits, as it does in CopyAttributeProperties.
    attribute->PreChange();
    const std::string text = edits.UniqueText();
    const int length = attribute->GetRyl2DataLength();
    // An attribute without records must take this branch, since the other two draw an index below
    // the length.
    if (length == 0 || edits.OneIn(4)) {
        attribute->AddRyl2Data({text, "second"});
    } else if (edits.OneIn(2)) {
        attribute->SetRyl2DataBinaryAt(edits.Below(length), text.data(), static_cast<int>(text.size()));
    } else {
        // This always shortens the data: a length of 3 becomes 0, 1 or 2.
        attribute->ResizeRyl2Data(edits.Below(length));
    }
    if (edits.OneIn(2)) attribute->AddRyl2Property("NOTE", text.c_str(), 0);
    return true;
}

OZN_RANDOM_EDIT(CopyAttributeProperties, 1) {
    const OzmAttributePtr target = edits.Pick<OzmAttribute>(IsPlain);
    if (!target) return false;
    target->PreChange();
    // The source may be of any type, and may be the target itself; only the target has to be
    // plain.
    target->CopyPropertiesFrom(edits.Pick<OzmAttribute>());
    return true;
}

OZN_RANDOM_EDIT(DescribeElement, 8) {
    const OzmAttributePtr attribute = edits.Pick<OzmAttribute>();
    const OzmElementPtr element = edits.Pick<OzmElement>([](OzmElement& e) { return !e.GetElementOwner().IsNull(); });
    // With just two keys, later edits often meet a key that is already in use.
    if (attribute) attribute->AddElementProperty("Key" + std::to_string(edits.Below(2)), element);
    return !attribute.IsNull();
}

OZN_RANDOM_EDIT(RedirectReferences, 1) {
    const auto isReferredTo = [](OzmElementAlias& alias) { return !alias.GetElementReferenceList().empty(); };
    const OzmElementAliasPtr from = edits.Pick<OzmElementAlias>(isReferredTo);
    // Aliases that stand for an owner are left alone, so references move only between elements
    // that own nothing.
    if (!from || from->GetRegisteredElement().DynamicCast<OzmElementOwner>()) return false;
    // The new target is an attribute made under the same owner, so the references stay within that
    // owner.
    const OzmElementAliasPtr to = from->GetElementOwner()->CreateAttribute()->PrepareElementAlias();
    // Half the time the old alias also forwards to the new one, set up before the references move.
    if (edits.OneIn(2)) from->ForwardTo({to});
    OzmElementAlias::ReplaceAliasOfElementReference(from, to);
    return true;
}

OZN_RANDOM_EDIT(HoldAnnotation, 1) {
    // Only between elements of one owner, or of none, is a relation made; a component has none.
    const OzmElementOwnerPtr holder =
        edits.Pick<OzmElementOwner>([](OzmElementOwner& o) { return !o.GetElementOwner(); });
    if (!holder) return false;
    const std::int32_t code = holder->PrepareGruhMeaningCode("Key" + std::to_string(edits.Below(2)));
    // The outcome is that of the call itself: no pair made means the edit failed.
    return holder->AddGruhPair(edits.Model().Create<OzmAnnotationWrapper>(), code, false, true) != nullptr;
}

OZN_RANDOM_EDIT(DeleteReference, 1) { return DeleteOne<OzmImportedElementBase>(edits); }

OZN_RANDOM_EDIT(CreateSelection, 2) {
    OzmAlienSelectionManagerPtr manager = edits.Pick<OzmAlienSelectionManager>();
    // A new manager is sometimes made although one exists, so a model can hold several.
    if (!manager || edits.OneIn(3)) {
        const OzmElementOwnerPtr owner = PickLoadedOwner(edits);
        if (!owner) return false;
        manager = edits.Model().Create<OzmAlienSelectionManager>();
        owner->AddExtraElement(manager);
    }
    manager->CreateAlienSelection(nullptr)->SetMoniker(edits.UniqueText());
    return true;
}

OZN_RANDOM_EDIT(DeleteSelection, 1) {
    return edits.OneIn(2) ? DeleteOne<OzmAlienSelection>(edits) : DeleteOne<OzmAlienSelectionManager>(edits);
}

}  // namespace
}  // namespace ozn::test
