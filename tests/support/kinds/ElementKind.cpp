/*
 * Describes what elements have in common, namely owner, alias, properties and generic relations,
 * and makes random edits to these. A dump comes in two forms: the full one shows the model in
 * memory, while the stored-only one leaves out or sorts whatever a document does not keep as it
 * was. Each describer asks IsStoredOnly where the two differ. The edits draw property and relation
 * keys from one small set, so that they often replace or remove what an earlier edit made.
 */
#include <algorithm>
#include <map>

#include "ozn/model/attribute/OzmAttribute.h"
#include "ozn/model/element/OzmElementAlias.h"
#include "ozn/model/element/OzmElementOwner.h"
#include "ozn/model/reference/OzmExtraElement.h"
#include "ozn/model/reference/OzmImportedElementBase.h"
#include "ozn/model/relation/OzmGenericRUHList.h"
#include "support/ArchiveBytes.h"
#include "support/ModelDump.h"
#include "support/RandomEdits.h"
#include "support/SampleNurbs.h"

namespace ozn::test {
namespace {

// The field name joins the key and the number of the property type, so a property that changes
// type differs in the dump even if its value reads the same.
void DescribeValue(Dumper& out, const std::string& key, const OzmPropertyValue& value) {
    const std::string name = "property " + key + ':' + std::to_string(value.GetEnumPropertyType().GetValue());
    switch (value.GetPropertyMajorType()) {
        case OZM_PROPTYPE_TEXT:
            return out.Field(name, value.GetTextValue().GetUTF8String());
        case OZM_PROPTYPE_COLOR:
            return out.Field(name, value.GetColorValue() ? value.GetColorValue()->GetDefinitionAsText() : "none");
        case OZM_PROPTYPE_HATCHING_PATTERN:
            // The pattern can have been removed from the model while the property remains. The
            // full dump then says "gone", and the stored-only dump writes no line at all.
            if (const auto pattern = value.GetHatchingPatternValue()) return out.Field(name, pattern->GetId());
            if (!out.IsStoredOnly()) out.Field(name, "gone");
            return;
        default:
            // The other kinds refer to nothing, so their stored form says it all.
            const ByteVector bytes = StoreBare([&](OzmArchive& ar) { ar << value; });
            // The hash keeps the line short. std::hash promises equal results only within one run
            // of the program, so such dumps must not be compared across runs.
            return out.Field(name, std::hash<std::string>()({bytes.begin(), bytes.end()}));
    }
}

void DescribeProperties(Dumper& out, const OzmPropertyContainer& container) {
    std::vector<std::pair<std::string, const OzmPropertyValue*>> values;
    // Properties are stored under numeric codes. The loop turns each into its key, so the dump
    // does not depend on how codes were numbered.
    for (const OzmPropertyValue& value : std::span(container.GetStoredPropertyBeginForNoxInternalUse(),
                                                   container.GetStoredPropertyEndForNoxInternalUse())) {
        values.emplace_back(container.GetKeyFromMeaningCode(value.first()).GetString(), &value);
    }
    // The full dump keeps the container's order, so a change of order shows. In the stored-only
    // form the order does not count, and the lines go by key.
    if (out.IsStoredOnly()) std::sort(values.begin(), values.end());
    for (const auto& [key, value] : values) DescribeValue(out, key, *value);
}

/// A document drops a relation whose ends have come to different owners, unless the plug-in allows that.
bool IsDropped(const Dumper& out, const OzmElementPtr& master, const OzmElementPtr& slave) {
    // The master always comes first, whichever end is being described, so both ends reach the same
    // answer and a dropped relation vanishes from both.
    return out.IsStoredOnly() && !master->GetObjectPlugin()->OnCanLinkToGenericRUHList(master, slave);
}

void DescribeRelations(Dumper& out, OzmElement& element) {
    std::vector<std::int32_t> codes;
    element.CollectAllMeaningCode(&codes);
    // The map sorts by key text, which makes the order of the lines independent of the order in
    // which the codes were collected.
    std::map<std::string, std::int32_t> codesByKey;
    for (const std::int32_t code : codes)
        codesByKey[OzmElement::GetGruhKeyStringFromMeaningCode(code).GetUTF8String()] = code;
    for (const auto& [key, code] : codesByKey) {
        // An iterator is used instead of the list because it also gives access to the relation,
        // which knows whether it holds a reference to the slave.
        for (auto it = element.GetGruhMasterListBegin(code); it != element.GetGruhMasterListEnd(code); ++it) {
            if (IsDropped(out, &element, *it)) continue;
            out.WeakLink("master of " + key + (it.GetCurrentRelation()->IsIncRefForSlaveElement() ? " holding" : ""),
                         *it);
        }
        // The relation is written from the slave's side as well, so a link that only one end knows
        // about shows up in the dump.
        for (const OzmElementPtr& master : element.GetGruhSlaveList(code)) {
            if (!IsDropped(out, master, &element)) out.WeakLink("slave of " + key, master);
        }
    }
}

OZN_DESCRIBE(OzmElement, element) {
    out.Field("id", element.GetId(), "alias index", element.GetAssignedAliasIndex());
    out.Link("owner", element.GetElementOwner());
    out.Link("alias", element.GetElementAlias());
    DescribeProperties(out, *element.GetPropertyContainer());
    DescribeRelations(out, element);
}

OZN_DESCRIBE(OzmElementOwnerScope, scope) {
    out.Link("owner", scope.GetOwnerElement());
    out.Links("attribute", scope.GetAttributeList());
    out.Links("alias", scope.GetElementAliasList());
    out.Links("reference", scope.GetImportedElementBaseList());
    out.Links("extra", scope.GetExtraElementList());
}

OZN_DESCRIBE(OzmElementAlias, alias) {
    out.Field("index", alias.GetIndex());
    out.Link("scope", alias.GetBelongingScope());
    out.WeakLink("element", alias.GetRegisteredElement());
    // The forwarding aliases are asked for only if there are any and the alias has not been
    // deleted.
    if (alias.HasForwardingAlias() && !alias.IsDeletedObject()) out.Links("forward", alias.GetForwardingAlias());
    // Loading binds the references again, in an order of its own.
    if (!out.IsStoredOnly()) out.Links("referred to by", alias.GetElementReferenceList());
}

// Yields Key0 to Key3, for properties and relations alike.
std::string SomeKey(RandomEdits& edits) { return "Key" + std::to_string(edits.Below(4)); }

void SetPatternProperty(RandomEdits& edits, OzmElement& element, const std::string& key) {
    std::vector<OzmHatchingPatternPtr> patterns;
    // Without any pattern there is nothing to index, so a plain boolean is set instead and the
    // edit still changes the element.
    if (!edits.Model()->GetHatchingPatternContainer().GetAllHatchingPattern(&patterns))
        return element.SetBoolProperty(key, true);
    element.SetHatchingPatternProperty(key, patterns[edits.Below(patterns.size())]);
}

void SetSomeProperty(RandomEdits& edits, OzmElement& element) {
    const std::string key = SomeKey(edits);
    // The matrix is drawn before the choice, whichever case follows. The cases read inside its 16
    // numbers: the point takes 12 to 14, and the array starts at 9 and takes six, ending at 14.
    const std::array<double, 16> numbers = edits.Matrix();
    switch (edits.Below(9)) {
        case 0:
            return element.SetTextProperty(key, edits.UniqueText());
        case 1:
            return element.SetIntegerProperty(key, edits.Below(1000));
        case 2:
            return element.SetFloatingPoint3Property(key, &numbers[12], OZM_PROPTYPE_POINT);
        case 3:
            return element.SetTransformationProperty(key, numbers.data());
        case 4:
            return element.SetFloatingPointArrayProperty(key, &numbers[9], 6, OZM_PROPTYPE_POINT_ARRAY);
        case 5:
            // The alpha is one of 0, 0.25, 0.5, 0.75 and 1, so both ends of the range occur.
            return element.SetMaterialColorProperty(
                key, edits.Model()->GetMaterialColorInstanceForAlpha(edits.Below(5) / 4.0));
        case 6:
            return element.SetCurveProperty(key, SampleCurve(edits.Real()), OZM_PROPTYPE_CURVE_3D);
        // Receives 7 and 8, which makes a pattern twice as likely as any other kind.
        default:
            return SetPatternProperty(edits, element, key);
    }
}

OZN_RANDOM_EDIT(SetProperty, 10) {
    const OzmElementPtr element = edits.Pick<OzmElement>();
    if (element) SetSomeProperty(edits, *element);
    return !element.IsNull();
}

OZN_RANDOM_EDIT(RemoveProperty, 3) {
    const std::string key = SomeKey(edits);
    // The key is drawn first and only elements that have it are candidates, so a successful pick
    // always has something to remove.
    const OzmElementPtr element = edits.Pick<OzmElement>([&](OzmElement& e) { return e.HasProperty(key); });
    if (element) element->RemoveProperty(key);
    return !element.IsNull();
}

OZN_RANDOM_EDIT(TransformProperties, 1) {
    const OzmElementPtr element = edits.Pick<OzmElement>([](OzmElement& e) { return e.HasProperties(); });
    if (element) element->TransformProperties(1e-9, edits.Matrix().data());
    return !element.IsNull();
}

OZN_RANDOM_EDIT(Relate, 5) {
    const auto hasOwner = [](OzmElement& e) { return !e.GetElementOwner().IsNull(); };
    const OzmElementPtr master = edits.Pick<OzmElement>(hasOwner);
    if (!master) return false;
    // The master meets this condition itself, so a slave is always found, and an element may be
    // related to itself.
    const OzmElementPtr slave =
        edits.Pick<OzmElement>([&](OzmElement& e) { return e.GetElementOwner() == master->GetElementOwner(); });
    const std::int32_t code = master->PrepareGruhMeaningCode(SomeKey(edits));
    const OzmReadableGruhList present = master->GetGruhMasterList(code);
    const OzmElementPtr position = present.empty() || edits.OneIn(2) ? nullptr : *present.begin();
    // A slave cannot be placed relative to itself. If the list starts with A and A is also the
    // slave drawn, the position is dropped and null is passed.
    master->InsertGruhPair(slave, code, false, false, position == slave ? nullptr : position);
    return true;
}

OZN_RANDOM_EDIT(Unrelate, 2) {
    // The code comes from the model because no element has been picked yet; the filter below needs
    // it to find a master with such a relation.
    const std::int32_t code =
        edits.Model()->PrepareMeaningCode(OzmSingleton::CODE_CATEGORY_GENERIC_RELATION, SomeKey(edits));
    const OzmElementPtr master =
        edits.Pick<OzmElement>([&](OzmElement& e) { return !e.GetGruhMasterList(code).empty(); });
    if (!master) return false;
    // Removes just the first pair and passes on whether that worked. The other half of the time,
    // all of the master's pairs under this key go at once.
    if (edits.OneIn(2)) return master->RemoveGruhPair(*master->GetGruhMasterList(code).begin(), code);
    master->RemoveAllMasterGruhPairByMeaningCode(code);
    return true;
}

OZN_RANDOM_EDIT(DeleteAlias, 1) {
    // Aliases whose registered element is an element owner are left alone.
    const OzmElementAliasPtr alias = edits.Pick<OzmElementAlias>(
        [](OzmElementAlias& a) { return !a.GetRegisteredElement().DynamicCast<OzmElementOwner>(); });
    if (alias) alias->DeleteElement();
    return !alias.IsNull();
}

}  // namespace
}  // namespace ozn::test
