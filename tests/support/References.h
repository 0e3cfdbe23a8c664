#pragma once

#include <string>
#include <vector>

#include "ozn/model/reference/OzmImportedElementBase.h"
#include "support/Documents.h"
#include "support/ModelDump.h"
#include "support/TestAssembly.h"

// Elements with names, by which a test knows them again in a clone, in another session or after a load.
namespace ozn::test {

using Names = std::vector<std::string>;

template <class T>
OzmSmartPtr<T> Named(OzmSmartPtr<T> element, const std::string& name) {
    element->SetTextProperty("$Name", name);
    return element;
}

/// "?" for null, and for an element without a name.
inline std::string NameOf(const OzmElementPtr& element) {
    std::string name = "?";
    if (element) element->GetTextProperty("$Name", &name);
    return name;
}

template <class Range>
Names NamesOf(const Range& elements) {
    Names names;
    for (const auto& element : elements) names.push_back(NameOf(element));
    return names;
}

/// The model's first element of that name, or null.
template <class T = OzmElement>
OzmSmartPtr<T> FindNamed(const TestModel& model, const std::string& name) {
    for (const OzmObjectPtr& object : ObjectsOf(model)) {
        if (const auto element = object.DynamicCast<T>(); element && NameOf(element) == name) return element;
    }
    return nullptr;
}

/// An attribute of `owner`, named "note", that describes the elements.
inline OzmAttributePtr AddNote(const OzmElementOwnerPtr& owner, const std::vector<OzmElementPtr>& elements) {
    const OzmAttributePtr note = Named(owner->CreateAttribute(), "note");
    for (const OzmElementPtr& element : elements) note->AddElementProperty("Subject", element);
    return note;
}

/// What the model's note describes, as "owner/element".
inline Names Subjects(const TestModel& model) {
    std::vector<OzmElementPtr> elements;
    FindNamed<OzmAttribute>(model, "note")->GetElementPropertyAsElement("Subject", nullptr, &elements);
    Names names;
    for (const OzmElementPtr& element : elements) {
        names.push_back(NameOf(element->GetElementOwner()) + '/' + NameOf(element));
    }
    return names;
}

/// A new session with what a document of the model holds.
inline TestModel Reloaded(const TestModel& model) {
    TestModel loaded;
    LoadModel(loaded, SaveModel(model));
    return loaded;
}

}  // namespace ozn::test
