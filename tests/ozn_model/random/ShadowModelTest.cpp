// Random editing against a model of the test's own. Each action changes the library's model and, from what the action
// is documented to do, a plain model of maps and lists beside it; after every action, undo, redo, save and load, and
// move into another session, what the library answers through its public reads must equal the plain model.
// OZN_TEST_STEPS sets the number of actions for each seed, OZN_TEST_SEEDS the number of seeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <tuple>
#include <utility>

#include "ozn/assembly/OzaMoveModel.h"
#include "ozn/model/attribute/OzmAttribute.h"
#include "ozn/model/color/OzmMaterialColor.h"
#include "ozn/model/component/OzmComponent.h"
#include "ozn/model/hatching/OzmHatchingPattern.h"
#include "ozn/model/hatching/OzmHatchingPatternContainer.h"
#include "ozn/model/mesh/creator/OzmTgMultiTriangleCreator.h"
#include "ozn/model/occurrence/OzmOccInst.h"
#include "ozn/model/occurrence/OzmOccTree.h"
#include "ozn/model/occurrence/OzmOccurrence.h"
#include "ozn/model/point_cloud/OzmPointCloud.h"
#include "ozn/model/polygon/OzmMultiPoint.h"
#include "ozn/model/polygon/OzmPolygonVolume.h"
#include "ozn/model/polygon/OzmTriangleSet.h"
#include "ozn/model/reference/OzmImportedElementBase.h"
#include "ozn/model/representation/OzaHandleCompRep.h"
#include "support/Documents.h"
#include "support/RandomRuns.h"
#include "support/ScopeFiles.h"
#include "support/TestFiles.h"
#include "support/TestSolid.h"

namespace ozn::test {
namespace {

// ---- The plain model ----

/// A tree by its component's name and its place in the component's list of trees.
using TreeKey = std::pair<std::string, int>;

struct PlainRep {
    int type = 0;
    bool loaded = true;
    /// Each child by the label that the test gave it, whose first letter names its kind: s for a solid, v for a
    /// polygon volume, p for a multi-point.
    std::multiset<std::string> children;
    /// Children deleted by themselves, whose aliases stay with the contents, and so do references to them.
    std::multiset<std::string> deleted;
    auto operator<=>(const PlainRep&) const = default;
};

struct PlainPlacement {
    TreeKey child;
    double x = 0;
    auto operator<=>(const PlainPlacement&) const = default;
};

struct PlainTree {
    int rep = -1;  ///< The place of the root's representation in the component's list; -1 for none.
    std::vector<PlainPlacement> children;
    auto operator<=>(const PlainTree&) const = default;
};

struct PlainComponent {
    int type = 0;
    std::map<std::string, std::string> values;
    std::vector<PlainRep> reps;
    std::vector<PlainTree> trees;
    std::vector<std::string> attributes;  ///< The value of each, in the owner's order.
    std::set<std::pair<int, int>> links;  ///< Relations from one attribute to another, by their places.
    std::vector<std::string> references;  ///< The label of what each refers to, in the owner's order.
    auto operator<=>(const PlainComponent&) const = default;
};

struct Plain {
    std::map<std::string, PlainComponent> components;
    std::multiset<TreeKey> attached;                ///< Placed under the current tree's root.
    std::map<std::string, std::int64_t> triangles;  ///< Of each polygon volume over a triangle set, by its label.
    std::map<std::string, std::string> hatches;     ///< The pattern of each child that has one, by its label.
    std::map<std::string, std::uint64_t> points;    ///< Of each multi-point, by its label.
    auto operator<=>(const Plain&) const = default;
};

/// The contents of an unloaded representation are out of sight, and a reference to what is unloaded or gone
/// describes nothing.
Plain Visible(Plain plain) {
    std::set<std::string> present;
    for (auto& [name, component] : plain.components) {
        for (PlainRep& rep : component.reps) {
            if (!rep.loaded) rep.children.clear();
            present.insert(rep.children.begin(), rep.children.end());
        }
    }
    for (auto& [name, component] : plain.components) {
        for (std::string& target : component.references) {
            if (!present.contains(target)) target = "none";
        }
    }
    return plain;
}

std::string Text(const Plain& plain) {
    std::ostringstream out;
    for (const auto& [name, component] : plain.components) {
        out << name << " type " << component.type << '\n';
        for (const auto& [key, value] : component.values) out << "  " << key << " = " << value << '\n';
        for (const PlainRep& rep : component.reps) {
            out << "  rep " << rep.type << (rep.loaded ? "" : " unloaded") << ':';
            for (const std::string& label : rep.children) {
                out << ' ' << label;
                if (const auto it = plain.triangles.find(label); it != plain.triangles.end()) out << '/' << it->second;
                if (const auto it = plain.hatches.find(label); it != plain.hatches.end())
                    out << " [" << it->second << ']';
                if (const auto it = plain.points.find(label); it != plain.points.end()) out << " #" << it->second;
            }
            out << '\n';
        }
        for (const PlainTree& tree : component.trees) {
            out << "  tree on " << tree.rep << ':';
            for (const PlainPlacement& p : tree.children)
                out << ' ' << p.child.first << '/' << p.child.second << '@' << p.x;
            out << '\n';
        }
        for (const std::string& value : component.attributes) out << "  attribute " << value << '\n';
        for (const auto& [master, slave] : component.links) out << "  link " << master << " to " << slave << '\n';
        for (const std::string& target : component.references) out << "  refers to " << target << '\n';
    }
    for (const TreeKey& key : plain.attached) out << "attached " << key.first << '/' << key.second << '\n';
    return out.str();
}

// ---- What the library answers ----

constexpr char kLinkKey[] = "Link";
const std::array<std::string, 5> kKeys{"Note", "Count", "Mass", "$Color", "Hatch"};

std::string NameOf(const OzmElementPtr& element) {
    std::string name;
    element->GetTextProperty("$Name", &name);
    return name;
}

std::vector<OzmComponentPtr> ComponentsOf(const TestModel& model) {
    std::vector<OzmComponentPtr> all, components;
    model->CollectAllComponentInModel(&all);
    for (const OzmComponentPtr& component : all) {
        if (!model->IsModelComponentForOznInternalUse(component)) components.push_back(component);
    }
    return components;
}

template <class List, class T>
int PlaceIn(const List& list, const T& item) {
    int i = 0;
    for (const auto& each : list) {
        if (each == item) return i;
        ++i;
    }
    return -1;
}

TreeKey KeyOf(const OzmOccTreePtr& tree) {
    return {NameOf(tree->GetOwnerComponent()), PlaceIn(tree->GetOwnerComponent()->GetOccTreeList(), tree)};
}

double XOf(const OzmOccInstPtr& placement) {
    double matrix[16] = {};
    return placement->GetTransformationProperty("$Xform", matrix) ? matrix[12] : 0;
}

std::string ValueOf(const OzmElementPtr& element, const std::string& key) {
    std::string text;
    std::int32_t count = 0;
    double mass = 0;
    if (key == "Note" && element->GetTextProperty(key, &text)) return text;
    if (key == "Count" && element->GetIntegerProperty(key, &count)) return std::to_string(count);
    if (key == "Mass" && element->GetFloatingPointProperty(key, &mass)) return std::to_string(mass);
    if (const OzmMaterialColor* color = nullptr; key == "$Color" && element->GetMaterialColorProperty(key, &color))
        return color ? color->GetDefinitionAsText() : "none";
    if (OzmHatchingPatternPtr pattern; key == "Hatch" && element->GetHatchingPatternProperty(key, &pattern)) {
        if (!pattern) return "none";
        const OzmMaterialColor* color = pattern->GetSubpatternCount() ? pattern->GetSubpatternColor(0) : nullptr;
        return pattern->GetName() + " in " + (color ? color->GetDefinitionAsText() : "none");
    }
    return {};
}

std::string KindOf(const OzmCompRepChildElementPtr& child) {
    if (child.DynamicCast<OzmBrepVolume>()) return "s";
    if (child.DynamicCast<OzmPolygonVolume>()) return "v";
    if (child.DynamicCast<OzmMultiPoint>()) return "p";
    return "?";
}

/// A pattern is one of the session's own.
void ExpectOwnPattern(const TestModel& model, const OzmElementPtr& element) {
    if (OzmHatchingPatternPtr pattern; element->GetHatchingPatternProperty("Hatch", &pattern) && pattern) {
        EXPECT_EQ(pattern->GetModelSession(), model.Session().Get());
        EXPECT_EQ(model->GetHatchingPatternContainer().FindHatchingPattern(pattern->GetId()), pattern);
    }
}

Plain Read(const TestModel& model) {
    Plain plain;
    std::set<std::int32_t> ids;
    for (const OzmComponentPtr& component : ComponentsOf(model)) {
        EXPECT_GT(component->GetComponentID(), 0);
        EXPECT_TRUE(ids.insert(component->GetComponentID()).second)
            << "two components of id " << component->GetComponentID();
        PlainComponent& plainComponent = plain.components[NameOf(component)];
        plainComponent.type = component->GetType();
        for (const std::string& key : kKeys) {
            if (std::string value = ValueOf(component, key); !value.empty()) plainComponent.values[key] = value;
        }
        ExpectOwnPattern(model, component);
        const auto reps = component->GetCompRepList();
        for (const OzmCompRepPtr& rep : reps) {
            PlainRep& plainRep = plainComponent.reps.emplace_back();
            plainRep.type = rep->GetCompRepType();
            plainRep.loaded = rep->IsLoaded();
            if (!plainRep.loaded) continue;
            for (const OzmCompRepChildElementPtr& child : rep->GetChildElementList()) {
                const std::string label = ValueOf(child, "Note");
                EXPECT_EQ(label.substr(0, 1), KindOf(child));
                plainRep.children.insert(label);
                if (std::string hatch = ValueOf(child, "Hatch"); !hatch.empty()) plain.hatches[label] = hatch;
                if (const auto points = child.DynamicCast<OzmMultiPoint>())
                    plain.points[label] = points->GetAllPoint(0, nullptr);
                ExpectOwnPattern(model, child);
                if (const auto volume = child.DynamicCast<OzmPolygonVolume>()) {
                    if (const OzmTriangleSet* mesh = volume->GetTriangleSetNotForEdit())
                        plain.triangles[label] = mesh->GetValidTriangleCount();
                }
            }
        }
        for (const OzmOccTreePtr& tree : component->GetOccTreeList()) {
            PlainTree& plainTree = plainComponent.trees.emplace_back();
            const OzmOccurrencePtr root = tree->GetRootOccurrence();
            plainTree.rep = root->GetRepresentation() ? PlaceIn(reps, root->GetRepresentation()) : -1;
            for (const OzmOccInstPtr& placement : root->GetChildOccInstList()) {
                const OzmOccurrencePtr base = placement->GetChildOccurrence()->GetBaseOccurrence();
                plainTree.children.push_back({KeyOf(base->GetOwnerOccTree()), XOf(placement)});
            }
        }
        for (const OzmImportedElementBasePtr& reference : component->GetImportedElementBaseList()) {
            const OzmElementPtr target = reference->GetReferredElement();
            plainComponent.references.push_back(target && !target->IsDeletedObject() ? ValueOf(target, "Note")
                                                                                     : "none");
        }
        const std::vector<OzmAttributePtr> attributes(component->GetAttributeList().begin(),
                                                      component->GetAttributeList().end());
        for (const OzmAttributePtr& attribute : attributes)
            plainComponent.attributes.push_back(ValueOf(attribute, "Note"));
        for (int i = 0; i < std::ssize(attributes); ++i) {
            for (int j = 0; j < std::ssize(attributes); ++j) {
                if (attributes[i]->FindConnectingRelation(kLinkKey, attributes[j])) plainComponent.links.emplace(i, j);
            }
        }
    }
    std::vector<OzmOccTreePtr> attached;
    const std::int32_t count = model->CollectTopComponentOccTree(&attached);
    EXPECT_EQ(count, std::ssize(attached));
    for (const OzmOccTreePtr& tree : attached) plain.attached.insert(KeyOf(tree));
    // The instance that places an attached tree, and none for the others.
    for (const OzmComponentPtr& component : ComponentsOf(model)) {
        for (const OzmOccTreePtr& tree : component->GetOccTreeList()) {
            const OzmOccInstPtr top = model->GetModelTopOccInstFor(tree);
            EXPECT_EQ(top != nullptr, plain.attached.contains(KeyOf(tree)));
            if (top) EXPECT_EQ(top->GetChildOccurrence()->GetBaseOccurrence()->GetOwnerOccTree(), tree);
        }
    }
    return plain;
}

// ---- The run ----

class ShadowRun {
public:
    /// One seed in three keeps only a step or a few, so that the limit cuts the history all the time.
    explicit ShadowRun(std::uint32_t seed)
        : m_random(seed), m_seed(seed), m_undoCount(seed % 3 == 1 ? 1 + seed / 3 % 3 : 100) {
        Restart(std::make_unique<TestModel>(m_undoCount));
    }

    void Act() {
        const int roll = Below(100);
        if (roll < 60) {
            for (int i = Below(3); i >= 0; --i) ASSERT_NO_FATAL_FAILURE(Edit());
            return Check();
        }
        if (roll < 75) return Undo();
        if (roll < 87) return Redo();
        if (roll < 94) return SaveAndLoad();
        if (roll < 98) return Move();
        return LowerTheLimit();
    }

    const std::string& History() const { return m_history; }

private:
    int Below(std::size_t n) { return static_cast<int>(m_random() % n); }
    const TestModel& Model() const { return *m_model; }

    void Compare(const char* when) const {
        const Plain read = Read(Model());
        ASSERT_EQ(Text(read), Text(Visible(m_plain))) << when;
    }

    // Picks among the plain model's items; the library's item is found by the same place.
    PlainComponent* PickComponent(std::string* name) {
        if (m_plain.components.empty()) return nullptr;
        auto it = std::next(m_plain.components.begin(), Below(m_plain.components.size()));
        *name = it->first;
        return &it->second;
    }
    OzmComponentPtr ComponentNamed(const std::string& name) const {
        for (const OzmComponentPtr& component : ComponentsOf(Model())) {
            if (NameOf(component) == name) return component;
        }
        ADD_FAILURE() << "no component " << name;
        return nullptr;
    }
    template <class List>
    static auto At(const List& list, int place) {
        auto it = list.begin();
        std::advance(it, place);
        return *it;
    }
    OzmOccTreePtr TreeAt(const TreeKey& key) const {
        return At(ComponentNamed(key.first)->GetOccTreeList(), key.second);
    }
    std::vector<TreeKey> AllTrees() const {
        std::vector<TreeKey> keys;
        for (const auto& [name, component] : m_plain.components) {
            for (int i = 0; i < std::ssize(component.trees); ++i) keys.emplace_back(name, i);
        }
        return keys;
    }
    /// Whether `from` places `to`, however far down, or is it.
    bool Reaches(const TreeKey& from, const TreeKey& to) const {
        if (from == to) return true;
        for (const PlainPlacement& p : m_plain.components.at(from.first).trees[from.second].children) {
            if (Reaches(p.child, to)) return true;
        }
        return false;
    }

    /// One edit; returns false with nothing done when the model offers no occasion for it.
    using Action = bool (ShadowRun::*)();
    void Edit() {
        static const std::vector<std::pair<const char*, Action>> actions{
            {"NewComponent", &ShadowRun::NewComponent},
            {"SetValue", &ShadowRun::SetValue},
            {"RemoveValue", &ShadowRun::RemoveValue},
            {"AddRep", &ShadowRun::AddRep},
            {"AddChild", &ShadowRun::AddChild},
            {"DeleteChild", &ShadowRun::DeleteChild},
            {"Unload", &ShadowRun::Unload},
            {"Load", &ShadowRun::Load},
            {"AddAttribute", &ShadowRun::AddAttribute},
            {"SetAttribute", &ShadowRun::SetAttribute},
            {"DeleteAttribute", &ShadowRun::DeleteAttribute},
            {"NewTree", &ShadowRun::NewTree},
            {"Place", &ShadowRun::Place},
            {"MovePlacement", &ShadowRun::MovePlacement},
            {"Prune", &ShadowRun::Prune},
            {"Attach", &ShadowRun::Attach},
            {"Detach", &ShadowRun::Detach},
            {"DeleteComponent", &ShadowRun::DeleteComponent},
            {"SwapContents", &ShadowRun::SwapContents},
            {"MoveContents", &ShadowRun::MoveContents},
            {"ClearContents", &ShadowRun::ClearContents},
            {"DeleteTree", &ShadowRun::DeleteTree},
            {"CopyValues", &ShadowRun::CopyValues},
            {"Link", &ShadowRun::Link},
            {"AddTriangle", &ShadowRun::AddTriangle},
            {"Nest", &ShadowRun::Nest},
            {"AddPoints", &ShadowRun::AddPoints},
            {"ToCloud", &ShadowRun::ToCloud},
            {"RemoveTriangle", &ShadowRun::RemoveTriangle},
            {"Refer", &ShadowRun::Refer},
            {"DeleteReference", &ShadowRun::DeleteReference},
            {"SolidIntoUnloaded", &ShadowRun::SolidIntoUnloaded},
            {"CloneTree", &ShadowRun::CloneTree},
            {"DeleteRep", &ShadowRun::DeleteRep},
            {"MergeReps", &ShadowRun::MergeReps},
        };
        for (;;) {
            const auto& [name, action] = actions[Below(actions.size())];
            if (!(this->*action)()) continue;
            m_history.append(name).append(" ");
            ASSERT_NO_FATAL_FAILURE(Compare(name));
            return;
        }
    }

    bool NewComponent() {
        const std::string name = "c" + std::to_string(++m_names);
        const int type = 1 + Below(3);
        const OzmComponentPtr component = Model()->CreateComponent(OzmComponentType(type));
        component->SetTextProperty("$Name", name);
        m_plain.components[name].type = type;
        return true;
    }

    /// Sets a value of the key; a colour may come from another session. Returns its text as read.
    std::string SetValueOf(const TestModel& home, const OzmElementPtr& element, const std::string& key) {
        const int number = Below(1000);
        if (key == "Hatch") {
            // Each pattern has a shape of its own, so that no other session takes it for one of its own.
            const std::string name = "p" + std::to_string(++m_names);
            const OzmHatchingPatternPtr pattern = home->ModifyHatchingPatternContainer()->CreatePattern(name);
            pattern->AddSubpattern(m_names / 1e4, 1, 0, home->GetMaterialColorInstanceForRGB({number / 1000.0, 0, 1}));
            pattern->AddSolidLine(0, 0);
            element->SetHatchingPatternProperty(key, pattern);
            const std::string value = ValueOf(element, key);
            EXPECT_EQ(value, name + " in " + pattern->GetSubpatternColor(0)->GetDefinitionAsText());
            return value;
        }
        if (key == "Note") element->SetTextProperty(key, "n" + std::to_string(number));
        if (key == "Count") element->SetIntegerProperty(key, number);
        if (key == "Mass") element->SetFloatingPointProperty(key, number / 4.0);
        if (key == "$Color") {
            const TestModel& from = Below(2) ? Model() : m_other;
            element->SetMaterialColorProperty(key, from->GetMaterialColorInstanceForRGB({number / 1000.0, 0.5, 0.25}));
        }
        const std::string value = ValueOf(element, key);
        EXPECT_EQ(value,
                  key == "Note"    ? "n" + std::to_string(number)
                  : key == "Count" ? std::to_string(number)
                  : key == "Mass"
                      ? std::to_string(number / 4.0)
                      : Model()->GetMaterialColorInstanceForRGB({number / 1000.0, 0.5, 0.25})->GetDefinitionAsText());
        return value;
    }

    bool SetValue() {
        std::string name;
        PlainComponent* component = PickComponent(&name);
        if (!component) return false;
        const std::string& key = kKeys[Below(kKeys.size())];
        component->values[key] = SetValueOf(Model(), ComponentNamed(name), key);
        return true;
    }

    /// Takes the values of a component of another session, which overwrite those of the same keys; the name is
    /// set back.
    bool CopyValues() {
        std::string name;
        PlainComponent* component = PickComponent(&name);
        if (!component) return false;
        const OzmComponentPtr source = m_other->CreateComponent(OzmComponentType(1));
        std::map<std::string, std::string> values;
        for (const std::string& key : kKeys) {
            if (Below(2)) values[key] = SetValueOf(m_other, source, key);
        }
        const OzmComponentPtr target = ComponentNamed(name);
        target->CopyPropertiesFrom(source);
        target->SetTextProperty("$Name", name);
        source->DeleteElement();
        for (const auto& [key, value] : values) component->values[key] = value;
        return true;
    }

    bool RemoveValue() {
        std::string name;
        PlainComponent* component = PickComponent(&name);
        if (!component || component->values.empty()) return false;
        const std::string key = std::next(component->values.begin(), Below(component->values.size()))->first;
        EXPECT_TRUE(ComponentNamed(name)->RemoveProperty(key));
        component->values.erase(key);
        return true;
    }

    bool AddRep() {
        std::string name;
        PlainComponent* component = PickComponent(&name);
        if (!component) return false;
        const auto type = Below(2) ? OzmCompRep::BREP_TYPE : OzmCompRep::POLYGON_TYPE;
        const OzmCompRepPtr rep = OzaCreateObject<OzmCompRep>(Model().Family());
        rep->SetCompRepType(type);
        ComponentNamed(name)->AddRepresentation(rep);
        component->reps.push_back({.type = type, .loaded = true, .children = {}, .deleted = {}});
        return true;
    }

    /// A loaded representation, by its place.
    OzmCompRepPtr PickRep(PlainRep** plain, bool loaded = true) {
        std::vector<std::pair<std::string, int>> places;
        for (const auto& [name, component] : m_plain.components) {
            for (int i = 0; i < std::ssize(component.reps); ++i) {
                if (component.reps[i].loaded == loaded) places.emplace_back(name, i);
            }
        }
        if (places.empty()) return nullptr;
        const auto& [name, i] = places[Below(places.size())];
        *plain = &m_plain.components[name].reps[i];
        return At(ComponentNamed(name)->GetCompRepList(), i);
    }

    bool AddChild() {
        PlainRep* plain = nullptr;
        const OzmCompRepPtr rep = PickRep(&plain);
        if (!rep) return false;
        switch (Below(3)) {
            case 0:
                // A solid grows inside the representation, or is built apart and added whole.
                if (Below(2)) {
                    PrismBuilder::Build(Model().Family(), 3 + Below(3), rep);
                } else {
                    rep->AddChildElement(PrismBuilder::Build(Model().Family(), 3 + Below(3)));
                }
                break;
            case 1:
                if (const OzmPolygonVolumePtr volume = OzaCreatePolygonVolume(rep); Below(2)) {
                    // A mesh of one triangle, made by the bulk creator; only a made mesh takes further triangles.
                    OzmTgMultiTriangleCreator creator;
                    for (int i = 0; i < 3; ++i) creator.AddPoint(float(i), float(i * i), 0, nullptr);
                    creator.AddTriangle(0, 1, 2, nullptr);
                    EXPECT_TRUE(creator.Create(volume->InitializePolygonSetByTriangleSet(), nullptr, nullptr));
                }
                break;
            default:
                OzaCreateMultiPoint(rep);
        }
        // The newest child comes last.
        OzmCompRepChildElementPtr child;
        for (const OzmCompRepChildElementPtr& each : rep->GetChildElementList()) child = each;
        const std::string label = KindOf(child) + std::to_string(++m_names);
        child->SetTextProperty("Note", label);
        plain->children.insert(label);
        if (const auto volume = child.DynamicCast<OzmPolygonVolume>(); volume && volume->GetTriangleSetNotForEdit())
            m_plain.triangles[label] = 1;
        // Unloaded contents that name a pattern are loaded and unloaded again by a move that renumbers it.
        if (Below(3) == 0) m_plain.hatches[label] = SetValueOf(Model(), child, "Hatch");
        if (child.DynamicCast<OzmMultiPoint>()) m_plain.points[label] = 0;
        return true;
    }

    OzmCompRepChildElementPtr ChildLabelled(const OzmCompRepPtr& rep, const std::string& label) const {
        for (const OzmCompRepChildElementPtr& child : rep->GetChildElementList()) {
            if (ValueOf(child, "Note") == label) return child;
        }
        ADD_FAILURE() << "no child " << label;
        return nullptr;
    }

    bool DeleteChild() {
        PlainRep* plain = nullptr;
        const OzmCompRepPtr rep = PickRep(&plain);
        if (!rep || plain->children.empty()) return false;
        const auto label = std::next(plain->children.begin(), Below(plain->children.size()));
        ChildLabelled(rep, *label)->DeleteElement();
        plain->deleted.insert(*label);
        plain->children.erase(label);
        return true;
    }

    /// A polygon volume over a triangle set in a loaded representation, fetched for change.
    OzmTriangleSet* PickMesh(std::string* label) {
        PlainRep* plain = nullptr;
        const OzmCompRepPtr rep = PickRep(&plain);
        if (!rep) return nullptr;
        std::vector<std::string> meshes;
        for (const std::string& child : plain->children) {
            if (m_plain.triangles.contains(child)) meshes.push_back(child);
        }
        if (meshes.empty()) return nullptr;
        *label = meshes[Below(meshes.size())];
        return ChildLabelled(rep, *label).DynamicCast<OzmPolygonVolume>()->GetTriangleSet();
    }

    /// A multi-point in a loaded representation.
    OzmMultiPointPtr PickPoints(std::string* label) {
        PlainRep* plain = nullptr;
        const OzmCompRepPtr rep = PickRep(&plain);
        if (!rep) return nullptr;
        std::vector<std::string> labels;
        for (const std::string& child : plain->children) {
            if (m_plain.points.contains(child)) labels.push_back(child);
        }
        if (labels.empty()) return nullptr;
        *label = labels[Below(labels.size())];
        return ChildLabelled(rep, *label).DynamicCast<OzmMultiPoint>();
    }

    /// A cloud takes its new points in with its update, which comes before the step closes.
    bool AddPoints() {
        std::string label;
        const OzmMultiPointPtr points = PickPoints(&label);
        if (!points) return false;
        const int count = 1 + Below(20);
        for (int i = 0; i < count; ++i) points->AddPoint({double(Below(50)), double(i), 0.5});
        if (points->GetMultiPointType() == OzmMultiPoint::CLOUD_TYPE)
            EXPECT_TRUE(points->ModifyPointCloud()->UpdatePointCloud());
        m_plain.points[label] += count;
        return true;
    }

    bool ToCloud() {
        std::string label;
        const OzmMultiPointPtr points = PickPoints(&label);
        if (!points || points->GetMultiPointType() == OzmMultiPoint::CLOUD_TYPE || m_plain.points[label] == 0)
            return false;
        points->ConvertToCloudType();
        return true;
    }

    /// Meshes answer false where the rest throws.
    bool AddTriangle() {
        std::string label;
        OzmTriangleSet* mesh = PickMesh(&label);
        if (!mesh) return false;
        std::int64_t corners[3] = {};
        for (int i = 0; i < 3; ++i) {
            const float point[3] = {float(Below(100)), float(i), float(m_plain.triangles[label])};
            EXPECT_TRUE(mesh->AddVertex(point, &corners[i]));
        }
        std::int64_t triangle = 0;
        EXPECT_TRUE(mesh->AddTriangle(corners, &triangle));
        ++m_plain.triangles[label];
        return true;
    }

    bool RemoveTriangle() {
        std::string label;
        OzmTriangleSet* mesh = PickMesh(&label);
        if (!mesh || m_plain.triangles[label] == 0) return false;
        std::vector<std::int64_t> valid;
        for (auto it = mesh->GetBeginTriangle(); it != mesh->GetEndTriangle(); ++it) valid.push_back(it.GetIndex());
        EXPECT_EQ(std::ssize(valid), m_plain.triangles[label]);
        if (valid.empty()) return false;
        EXPECT_TRUE(mesh->RemoveTriangle(valid[Below(valid.size())]));
        --m_plain.triangles[label];
        return true;
    }

    /// A representation's aliases go with its contents, and so do the references bound to them; a reference to an
    /// element deleted by itself stays, and describes nothing.
    /// The references that wait for an unloaded representation's contents stay, and describe nothing.
    void DropReferencesTo(const PlainRep& rep) {
        if (!rep.loaded) return;
        for (auto& [name, component] : m_plain.components) {
            std::erase_if(component.references, [&](const std::string& label) {
                return rep.children.contains(label) || rep.deleted.contains(label);
            });
        }
    }

    /// A component refers to a child of a representation, through the child's alias.
    bool Refer() {
        std::string name;
        PlainComponent* component = PickComponent(&name);
        PlainRep* plain = nullptr;
        const OzmCompRepPtr rep = PickRep(&plain);
        if (!component || !rep || plain->children.empty()) return false;
        const std::string label = *std::next(plain->children.begin(), Below(plain->children.size()));
        const OzmCompRepChildElementPtr target = ChildLabelled(rep, label);
        const OzmElementAliasPtr alias =
            target->GetElementAlias() ? target->GetElementAlias() : rep->CreateElementAlias(target);
        ComponentNamed(name)->CreateElementReference(nullptr, alias);
        component->references.push_back(label);
        return true;
    }

    bool DeleteReference() {
        std::string name;
        PlainComponent* component = PickComponent(&name);
        if (!component || component->references.empty()) return false;
        const int i = Below(component->references.size());
        At(ComponentNamed(name)->GetImportedElementBaseList(), i)->DeleteElement();
        component->references.erase(component->references.begin() + i);
        return true;
    }

    /// Any representation, loaded or not, by its place.
    OzmCompRepPtr PickAnyRep(PlainRep** plain) {
        std::vector<std::pair<std::string, int>> places;
        for (const auto& [name, component] : m_plain.components) {
            for (int i = 0; i < std::ssize(component.reps); ++i) places.emplace_back(name, i);
        }
        if (places.empty()) return nullptr;
        const auto& [name, i] = places[Below(places.size())];
        *plain = &m_plain.components[name].reps[i];
        return At(ComponentNamed(name)->GetCompRepList(), i);
    }

    bool SwapContents() {
        PlainRep *first = nullptr, *second = nullptr;
        const OzmCompRepPtr one = PickRep(&first), other = PickRep(&second);
        // B-rep representations swap only through a body operation of their own.
        if (!one || one == other || first->type != OzmCompRep::POLYGON_TYPE || second->type != first->type)
            return false;
        one->SwapCompRepContents(other);
        std::swap(first->children, second->children);
        std::swap(first->deleted, second->deleted);
        return true;
    }

    /// Loads both, and the target takes all that the source held.
    bool MoveContents() {
        PlainRep *target = nullptr, *source = nullptr;
        const OzmCompRepPtr to = PickAnyRep(&target), from = PickAnyRep(&source);
        if (!to || to == from) return false;
        to->MoveElementsInCompRepFrom(from);
        target->loaded = source->loaded = true;
        // The aliases of deleted children stay behind, and so do the references bound to them.
        target->children.merge(source->children);
        return true;
    }

    bool ClearContents() {
        PlainRep* plain = nullptr;
        const OzmCompRepPtr rep = PickRep(&plain);
        if (!rep) return false;
        rep->ClearScope();
        DropReferencesTo(*plain);
        plain->children.clear();
        plain->deleted.clear();
        return true;
    }

    /// Whether a tree of the component shows the representation at this place.
    bool IsUsed(const PlainComponent& component, int rep) const {
        return std::any_of(component.trees.begin(), component.trees.end(),
                           [&](const PlainTree& tree) { return tree.rep == rep; });
    }
    /// The representation at `place` of the component has gone.
    static void Forget(PlainComponent& component, int place) {
        component.reps.erase(component.reps.begin() + place);
        for (PlainTree& tree : component.trees) tree.rep -= tree.rep > place;
    }
    /// A representation that no tree shows, by its component and place.
    OzmCompRepPtr PickUnusedRep(std::string* name, int* place) {
        std::vector<std::pair<std::string, int>> places;
        for (const auto& [owner, component] : m_plain.components) {
            for (int i = 0; i < std::ssize(component.reps); ++i) {
                if (!IsUsed(component, i)) places.emplace_back(owner, i);
            }
        }
        if (places.empty()) return nullptr;
        std::tie(*name, *place) = places[Below(places.size())];
        return At(ComponentNamed(*name)->GetCompRepList(), *place);
    }

    bool DeleteRep() {
        std::string name;
        int place = 0;
        const OzmCompRepPtr rep = PickUnusedRep(&name, &place);
        if (!rep) return false;
        rep->DeleteElement();
        DropReferencesTo(m_plain.components[name].reps[place]);
        Forget(m_plain.components[name], place);
        return true;
    }

    /// The target takes the other's children, whatever their type, and the other goes.
    bool MergeReps() {
        PlainRep* target = nullptr;
        const OzmCompRepPtr to = PickAnyRep(&target);
        std::string name;
        int place = 0;
        OzmCompRepPtr from = PickUnusedRep(&name, &place);
        if (!to || !from || to == from) return false;
        const PlainRep source = m_plain.components[name].reps[place];
        to->MergeCompRepWith(&from);
        EXPECT_FALSE(from);
        target->loaded = true;
        target->children.insert(source.children.begin(), source.children.end());
        // The aliases of the other's deleted children go with it, and so do the references bound to them.
        PlainRep gone = source;
        gone.loaded = true;  // for the merge
        gone.children.clear();
        DropReferencesTo(gone);
        // The target's place may shift too, so it is counted before the source is forgotten.
        Forget(m_plain.components[name], place);
        return true;
    }

    /// A tree goes with the instances that place it.
    bool DeleteTree() {
        const std::vector<TreeKey> trees = AllTrees();
        if (trees.empty()) return false;
        const TreeKey gone = trees[Below(trees.size())];
        TreeAt(gone)->DeleteElement();
        auto& own = m_plain.components[gone.first].trees;
        own.erase(own.begin() + gone.second);
        const auto renumber = [&](TreeKey key) {
            if (key.first == gone.first && key.second > gone.second) --key.second;
            return key;
        };
        std::multiset<TreeKey> attached;
        for (const TreeKey& key : m_plain.attached) {
            if (key != gone) attached.insert(renumber(key));
        }
        m_plain.attached = attached;
        for (auto& [owner, component] : m_plain.components) {
            for (PlainTree& tree : component.trees) {
                std::erase_if(tree.children, [&](const PlainPlacement& p) { return p.child == gone; });
                for (PlainPlacement& p : tree.children) p.child = renumber(p.child);
            }
        }
        return true;
    }

    /// A copy with the same placements, in another component or the same, whose root shows one of its
    /// representations.
    bool CloneTree() {
        const std::vector<TreeKey> trees = AllTrees();
        std::string name;
        PlainComponent* owner = PickComponent(&name);
        if (trees.empty() || !owner || owner->reps.empty()) return false;
        const TreeKey original = trees[Below(trees.size())];
        const int rep = Below(owner->reps.size());
        const OzmComponentPtr real = ComponentNamed(name);
        TreeAt(original)->CreateCloneIntoComponent(real, At(real->GetCompRepList(), rep), nullptr);
        PlainTree copy = m_plain.components[original.first].trees[original.second];
        copy.rep = rep;
        owner->trees.push_back(copy);
        return true;
    }

    /// Its next load would lose the solid, so it is refused, and nothing changes.
    bool SolidIntoUnloaded() {
        PlainRep* plain = nullptr;
        const OzmCompRepPtr rep = PickRep(&plain, /*loaded=*/false);
        if (!rep) return false;
        EXPECT_THROW(rep->AddChildElement(PrismBuilder::Build(Model().Family(), 3)), OzuRuntimeError);
        return true;
    }

    bool Unload() {
        PlainRep* plain = nullptr;
        const OzmCompRepPtr rep = PickRep(&plain);
        if (!rep) return false;
        ScopeFileFactory factory;
        rep->UnloadToTemporaryFile(&factory);
        plain->loaded = false;
        return true;
    }

    bool Load() {
        PlainRep* plain = nullptr;
        const OzmCompRepPtr rep = PickRep(&plain, /*loaded=*/false);
        if (!rep) return false;
        rep->LoadTemporaryFile();
        plain->loaded = true;
        return true;
    }

    bool AddAttribute() {
        std::string name;
        PlainComponent* component = PickComponent(&name);
        if (!component) return false;
        const std::string value = "a" + std::to_string(Below(1000));
        ComponentNamed(name)->CreateAttribute()->SetTextProperty("Note", value);
        component->attributes.push_back(value);
        return true;
    }

    OzmAttributePtr PickAttribute(std::string** value) {
        std::string name;
        PlainComponent* component = PickComponent(&name);
        if (!component || component->attributes.empty()) return nullptr;
        const int i = Below(component->attributes.size());
        *value = &component->attributes[i];
        return At(ComponentNamed(name)->GetAttributeList(), i);
    }

    bool SetAttribute() {
        std::string* value = nullptr;
        const OzmAttributePtr attribute = PickAttribute(&value);
        if (!attribute) return false;
        *value = "a" + std::to_string(Below(1000));
        attribute->SetTextProperty("Note", *value);
        return true;
    }

    bool DeleteAttribute() {
        std::string name;
        PlainComponent* component = PickComponent(&name);
        if (!component || component->attributes.empty()) return false;
        const int i = Below(component->attributes.size());
        At(ComponentNamed(name)->GetAttributeList(), i)->DeleteElement();
        component->attributes.erase(component->attributes.begin() + i);
        // Its relations go with it.
        std::set<std::pair<int, int>> links;
        for (const auto& [master, slave] : component->links) {
            if (master != i && slave != i) links.emplace(master - (master > i), slave - (slave > i));
        }
        component->links = links;
        return true;
    }

    /// Relates two attributes of one component, holding either end or none; or takes a relation away.
    bool Link() {
        std::string name;
        PlainComponent* component = PickComponent(&name);
        if (!component || component->attributes.size() < 2) return false;
        const int master = Below(component->attributes.size()), slave = Below(component->attributes.size());
        if (master == slave) return false;
        const auto attributes = ComponentNamed(name)->GetAttributeList();
        const OzmAttributePtr from = At(attributes, master), to = At(attributes, slave);
        if (component->links.erase({master, slave})) {
            EXPECT_TRUE(from->RemoveGruhPair(to, from->PrepareGruhMeaningCode(kLinkKey)));
        } else {
            const bool holdsMaster = Below(2), holdsSlave = Below(2);
            EXPECT_TRUE(from->AddGruhPair(to, from->PrepareGruhMeaningCode(kLinkKey), holdsMaster, holdsSlave));
            component->links.emplace(master, slave);
        }
        return true;
    }

    bool NewTree() {
        std::string name;
        PlainComponent* component = PickComponent(&name);
        if (!component) return false;
        const int rep = component->reps.empty() || Below(3) == 0 ? -1 : Below(component->reps.size());
        const OzmComponentPtr real = ComponentNamed(name);
        real->CreateOccTree(rep < 0 ? nullptr : At(real->GetCompRepList(), rep));
        component->trees.push_back({.rep = rep, .children = {}});
        return true;
    }

    bool Place() {
        const std::vector<TreeKey> trees = AllTrees();
        if (trees.empty()) return false;
        const TreeKey parent = trees[Below(trees.size())], child = trees[Below(trees.size())];
        const double x = Below(100);
        if (Reaches(child, parent)) {
            // A tree cannot come to place itself: refused, and nothing changes.
            EXPECT_THROW(TreeAt(parent)->GetRootOccurrence()->AddChildOccurrenceFromOccTree(TreeAt(child)),
                         OzuRuntimeError);
        } else {
            const OzmOccInstPtr placement =
                TreeAt(parent)->GetRootOccurrence()->AddChildOccurrenceFromOccTree(TreeAt(child));
            const double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, 0, 1};
            placement->SetTransformationProperty("$Xform", matrix);
            m_plain.components[parent.first].trees[parent.second].children.push_back({child, x});
        }
        return true;
    }

    PlainPlacement* PickPlacement(OzmOccInstPtr* real, TreeKey* parent = nullptr) {
        std::vector<std::pair<TreeKey, int>> places;
        for (const TreeKey& key : AllTrees()) {
            for (int i = 0; i < std::ssize(m_plain.components[key.first].trees[key.second].children); ++i)
                places.emplace_back(key, i);
        }
        if (places.empty()) return nullptr;
        const auto& [key, i] = places[Below(places.size())];
        if (parent) *parent = key;
        *real = At(TreeAt(key)->GetRootOccurrence()->GetChildOccInstList(), i);
        return &m_plain.components[key.first].trees[key.second].children[i];
    }

    bool MovePlacement() {
        OzmOccInstPtr placement;
        PlainPlacement* plain = PickPlacement(&placement);
        if (!plain) return false;
        plain->x = Below(100);
        const double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, plain->x, 0, 0, 1};
        placement->SetTransformationProperty("$Xform", matrix);
        return true;
    }

    bool Prune() {
        OzmOccInstPtr placement;
        TreeKey parent;
        PlainPlacement* plain = PickPlacement(&placement, &parent);
        if (!plain) return false;
        placement->Prune();
        auto& children = m_plain.components[parent.first].trees[parent.second].children;
        children.erase(children.begin() + (plain - children.data()));
        return true;
    }

    bool Attach() {
        const std::vector<TreeKey> trees = AllTrees();
        if (trees.empty()) return false;
        const TreeKey key = trees[Below(trees.size())];
        // Attaching places a tree once; by hand it may be placed again.
        if (Below(3)) {
            Model()->AttachOccTree(TreeAt(key));
            if (!m_plain.attached.contains(key)) m_plain.attached.insert(key);
        } else {
            Model()->GetCurrentOccTree()->GetRootOccurrence()->AddChildOccurrenceFromOccTree(TreeAt(key));
            m_plain.attached.insert(key);
        }
        return true;
    }

    /// Moves one top placement of the current tree under another's occurrence: its tree is no longer a top tree
    /// there.
    bool Nest() {
        if (m_plain.attached.size() < 2) return false;
        const OzmOccurrencePtr root = Model()->GetCurrentOccTree()->GetRootOccurrence();
        const std::vector<OzmOccInstPtr> tops(root->GetChildOccInstList().begin(), root->GetChildOccInstList().end());
        const int above = Below(tops.size()), below = Below(tops.size());
        if (above == below) return false;
        tops[above]->GetChildOccurrence()->AttachChildOccInst(tops[below]);
        const TreeKey key = KeyOf(tops[below]->GetChildOccurrence()->GetBaseOccurrence()->GetOwnerOccTree());
        m_plain.attached.erase(m_plain.attached.find(key));
        return true;
    }

    bool Detach() {
        if (m_plain.attached.empty()) return false;
        const TreeKey key = *std::next(m_plain.attached.begin(), Below(m_plain.attached.size()));
        Model()->DetachOccTree(TreeAt(key));
        m_plain.attached.erase(m_plain.attached.find(key));
        return true;
    }

    /// A component goes with its trees, and so do the placements of those trees elsewhere.
    bool DeleteComponent() {
        std::string name;
        if (!PickComponent(&name) || Below(3)) return false;
        ComponentNamed(name)->DeleteElement();
        for (const PlainRep& rep : m_plain.components[name].reps) DropReferencesTo(rep);
        m_plain.components.erase(name);
        std::erase_if(m_plain.attached, [&](const TreeKey& key) { return key.first == name; });
        for (auto& [other, component] : m_plain.components) {
            for (PlainTree& tree : component.trees)
                std::erase_if(tree.children, [&](const PlainPlacement& p) { return p.child.first == name; });
        }
        return true;
    }

    /// Closes the step, which now and then is tied to the one before it, so that the two go back and forth as one.
    void Check() {
        const bool changed = m_plain != m_states[m_position];
        const bool tied = changed && m_tie && Model().Undo().RemoveCheckPoint(m_tie);
        if (changed && m_tie) EXPECT_TRUE(tied) << "a handle of the last step was refused";
        std::uint64_t id = 0;
        const bool closed = Model().Undo().Check(&id);
        if (changed) ASSERT_TRUE(closed) << "a change made no step";
        if (!closed) return;
        m_tie = Below(3) == 0 ? id : 0;
        m_states.resize(++m_position);
        m_states.push_back(m_plain);
        if (tied) {
            m_states.erase(m_states.end() - 2);
            --m_position;
            m_history += "(tied) ";
        }
        Trim();
    }

    /// The manager keeps so many steps, tied steps counting as one.
    void Trim() {
        for (; m_states.size() > std::size_t(m_undoCount) + 1; --m_position) m_states.erase(m_states.begin());
    }

    void LowerTheLimit() {
        if (m_undoCount < 2 || m_position + 1 != m_states.size()) return;
        m_undoCount = 1 + Below(m_undoCount - 1);
        Model().Undo().SetUndoCount(m_undoCount);
        m_history += "limit " + std::to_string(m_undoCount) + ' ';
        Trim();
    }

    void Undo() {
        for (int i = Below(3); i >= 0 && m_position > 0; --i) {
            m_tie = 0;
            ASSERT_TRUE(Model().Undo().Undo());
            m_plain = m_states[--m_position];
            m_history += "undo ";
            ASSERT_NO_FATAL_FAILURE(Compare("after an undo"));
        }
    }

    void Redo() {
        for (int i = Below(3); i >= 0 && m_position + 1 < m_states.size(); --i) {
            m_tie = 0;
            ASSERT_TRUE(Model().Undo().Redo());
            m_plain = m_states[++m_position];
            m_history += "redo ";
            ASSERT_NO_FATAL_FAILURE(Compare("after a redo"));
        }
    }

    /// A document holds only loaded representations: they are loaded first, as the guide asks.
    void LoadAll() {
        PlainRep* plain = nullptr;
        while (const OzmCompRepPtr rep = PickRep(&plain, /*loaded=*/false)) {
            rep->LoadTemporaryFile();
            plain->loaded = true;
        }
        Check();
    }

    /// Goes on with `model`, whose history the plain model does not know.
    void Restart(std::unique_ptr<TestModel> model, const TestModel* moveFrom = nullptr) {
        std::unique_ptr<TestModel> source = std::exchange(m_model, std::move(model));
        // One seed in four keeps its steps in files.
        if (m_seed % 4 == 3) m_model->Undo().SetStorageFolderPath(m_folder.Path().c_str());
        m_model->Undo().Check();
        m_states = {m_plain};
        m_position = 0;
        m_tie = 0;
        if (moveFrom) {
            OzaMoveModelToExistingModel(moveFrom->Session(), m_model->Session(), nullptr);
            EXPECT_EQ(Text(Read(*moveFrom)), Text(Plain{})) << "the source after a move";
        }
    }

    void SaveAndLoad() {
        ASSERT_NO_FATAL_FAILURE(LoadAll());
        const ByteVector bytes = SaveModel(Model(), /*compress=*/Below(2));
        ASSERT_NO_FATAL_FAILURE(Compare("after saving"));
        auto loaded = std::make_unique<TestModel>(m_undoCount);
        LoadModel(*loaded, bytes);
        m_history += "save+load ";
        ASSERT_EQ(Text(Read(*loaded)), Text(Visible(m_plain))) << "after loading";
        if (Below(4) == 0) ASSERT_NO_FATAL_FAILURE(SaveAndLoadInTheOlderFormat());
        // The load is a step of its own; the run goes on from there, or with the model that was saved.
        if (Below(2)) {
            Restart(std::move(loaded));
        }
        ASSERT_EQ(SaveModel(Model()), SaveModel(Model())) << "two saves of one model";
    }

    /// That format holds no colours unless the caller stores them first: colour values and the colours of the
    /// patterns' subpatterns are left out. Nor does it hold the keys of relation kinds, so the relations come back
    /// under kinds of their own, which no key finds. Triangle sets are stored as plain polygons.
    void SaveAndLoadInTheOlderFormat() {
        OzuMemFile file;
        StoreDocument(file, Model().Family(), {Model().Model()}, {.libVersion = 1});
        const TestModel loaded;
        BytesFile bytes(BytesOf(file));
        LoadDocument(loaded, bytes);
        Plain expected = Visible(m_plain);
        expected.triangles.clear();
        for (auto& [label, hatch] : expected.hatches) hatch = hatch.substr(0, hatch.find(" in ")) + " in none";
        for (auto& [name, component] : expected.components) {
            component.values.erase("$Color");
            component.links.clear();
            if (auto it = component.values.find("Hatch"); it != component.values.end())
                it->second = it->second.substr(0, it->second.find(" in ")) + " in none";
        }
        ASSERT_EQ(Text(Read(loaded)), Text(expected)) << "after loading the older format";
    }

    /// Unloaded representations stay unloaded, also where the target gives a moved pattern another id.
    void Move() {
        if (Below(2)) ASSERT_NO_FATAL_FAILURE(LoadAll());
        if (Below(2)) {
            auto target = std::make_unique<TestModel>();
            m_history += "move ";
            OzaMoveModelToNewModel(Model().Session(), target->Session(), nullptr);
            ASSERT_EQ(Text(Read(Model())), Text(Plain{})) << "the source after a move";
            ASSERT_NO_FATAL_FAILURE(Restart(std::move(target)));
            Model().Undo().SetUndoCount(m_undoCount);
            Model().Undo().Enable(true);
            return Compare("after a move");
        }
        // Another design, of other names, that the move joins as one step of its history.
        auto target = std::make_unique<TestModel>(m_undoCount);
        Plain theirs;
        for (int i = Below(3); i >= 0; --i) {
            const std::string name = "t" + std::to_string(++m_names);
            const OzmComponentPtr component = (*target)->CreateComponent(OzmComponentType(1));
            component->SetTextProperty("$Name", name);
            theirs.components[name].type = 1;
            // A pattern of the target's own, whose id one of the moved patterns may have had.
            if (Below(2)) theirs.components[name].values["Hatch"] = SetValueOf(*target, component, "Hatch");
        }
        m_history += "move into ";
        Plain moved = std::exchange(m_plain, theirs);
        ASSERT_NO_FATAL_FAILURE(Restart(std::move(target), m_model.get()));
        m_plain.components.merge(moved.components);
        m_plain.triangles.merge(moved.triangles);
        m_plain.hatches.merge(moved.hatches);
        m_plain.points.merge(moved.points);
        // The top trees are attached anew: once each.
        for (const TreeKey& key : std::set<TreeKey>(moved.attached.begin(), moved.attached.end()))
            m_plain.attached.insert(key);
        ASSERT_NO_FATAL_FAILURE(Compare("after a move into another model"));
        Check();
    }

    std::mt19937 m_random;
    std::uint32_t m_seed;
    ScratchFolder m_folder;
    std::unique_ptr<TestModel> m_model;
    TestModel m_other;  ///< Of colours and values that come from elsewhere.
    Plain m_plain;
    std::vector<Plain> m_states;  ///< At the check points that undo can reach.
    std::size_t m_position = 0;   ///< Of the present state in m_states.
    int m_undoCount;
    std::uint64_t m_tie = 0;  ///< A handle of the last step, to be tied to the next one.
    int m_names = 0;
    std::string m_history;
};

using ShadowModel = testing::TestWithParam<std::uint32_t>;

TEST_P(ShadowModel, AnswersAsAPlainModelThroughUndoSavesAndMoves) {
    const int steps = FromEnvironment("OZN_TEST_STEPS", 200);
    ShadowRun run(GetParam());
    ASSERT_NO_FATAL_FAILURE(RunActions(run, steps));
}

INSTANTIATE_TEST_SUITE_P(Seeds, ShadowModel,
                         testing::Range(0u, static_cast<std::uint32_t>(FromEnvironment("OZN_TEST_SEEDS", 4))));

}  // namespace
}  // namespace ozn::test
