// The allocation-failure rows of a model's own edits, its values and attribute records, generic relations and a
// caller's classes, and what a failure to make an object or copy a curve is taken for.
#include "alloc/AllocationHarness.h"

namespace ozn::test::alloc {

class BuildWork : public Work {
public:
    void Act() override { BuildSmallModel(m_model); }
    std::string Verify(bool) override { return CheckSound(m_model); }

private:
    TestModel m_model{/*undoCount=*/20};
};

/// The state after each edit of an edited model that nothing disturbed.
const std::vector<std::string>& ExpectedStates() {
    static const std::vector<std::string> states = [] {
        EditedModel model;
        model.Edit();
        return model.States();
    }();
    return states;
}

class EditWork : public Work {
public:
    EditWork() { ExpectedStates(); }
    void Act() override { m_model.Edit(); }
    std::string Verify(bool) override {
        // Each edit happened whole or not at all, so the model is in one of the states between them.
        const std::string now = Dump(m_model.Model());
        const std::vector<std::string>& states = ExpectedStates();
        if (std::find(states.begin(), states.end(), now) == states.end()) return kNotWhole + "an edit stopped halfway";
        return CheckSound(m_model.Model());
    }

private:
    EditedModel m_model;
};

/// Undoes every step of the edits and the build, then redoes them all.
class UndoWork : public Work {
public:
    UndoWork() { m_model.Edit(); }
    void Act() override {
        const std::vector<std::string>& states = m_model.States();
        // states[i] is the state after step i; the model starts at the last.
        for (std::size_t at = states.size() - 1; at > 0; --at) {
            if (!Step(true, states[at], states[at - 1])) return;
        }
        for (std::size_t at = 1; at < states.size(); ++at) {
            if (!Step(false, states[at - 1], states[at])) return;
        }
    }
    std::string Verify(bool failed) override {
        if (!m_fault.empty()) return m_fault;
        if (failed && Dump(m_model.Model()) != m_before) return kNotWhole + "a failed step changed the model";
        return CheckSound(m_model.Model());
    }

private:
    bool Step(bool undo, const std::string& before, const std::string& after) {
        Uncounted([&] { m_before = before; });
        const bool done = undo ? m_model.Model().Undo().Undo() : m_model.Model().Undo().Redo();
        return Uncounted([&] {
            const std::string now = Dump(m_model.Model());
            if (done && now != after) m_fault = undo ? "undo restored another state" : "redo restored another state";
            if (!done && now != before) m_fault = "a refused step changed the model";
            return done && m_fault.empty();
        });
    }

    EditedModel m_model;
    std::string m_before;
    std::string m_fault;
};

// ---- Generic relations ----

/// What the relation edits reach again.
struct RelatedParts {
    SmallParts small;
    OzmCompRepPtr rep;
    OzmComponentPtr part, assembly;
    OzmAttributePtr note, label;
};

/// Edits of generic relations on the small model, each one call and its own step: an attribute of the part comes to
/// describe the square and the part's component (another owner) and to hold the mesh both ways; an attribute of the
/// assembly's component describes the part's component too. Then each end is changed, a relation removed and made
/// again, and an end and the attribute deleted, so that undo restores elements whose relations reach elements outside
/// the step.
void EditRelations(
    const TestModel& model, RelatedParts& parts, const std::function<void()>& stepped = [] {}) {
    const auto step = [&] {
        model.Undo().Check();
        stepped();
    };
    const auto [subject, shape] = Uncounted([&] {
        parts.rep = parts.small.square->GetElementOwner().StaticCast<OzmCompRep>();
        parts.part = parts.rep->GetOwnerComponent();
        parts.assembly = parts.small.top->GetOwnerComponent();
        return std::pair(parts.part->PrepareGruhMeaningCode("Subject"), parts.part->PrepareGruhMeaningCode("Shape"));
    });
    parts.note = parts.rep->CreateAttribute();
    step();
    parts.note->AddGruhPair(parts.small.square, subject, false, true);
    step();
    parts.note->AddGruhPair(parts.part, subject, false, false);
    step();
    parts.note->AddGruhPair(parts.small.mesh, shape, true, true);
    step();
    parts.label = parts.assembly->CreateAttribute();
    step();
    parts.label->AddGruhPair(parts.part, subject, false, false);
    step();
    parts.note->SetTextProperty("Text", "changed");
    step();
    parts.small.square->SetTextProperty("Name", "square");
    step();
    parts.part->SetTextProperty("Name", "part");
    step();
    parts.note->RemoveGruhPair(parts.part, subject);
    step();
    parts.note->AddGruhPair(parts.part, subject, true, false);
    step();
    parts.small.mesh->DeleteElement();
    step();
    parts.note->DeleteElement();
    step();
}

/// The model's dump, and which elements have lists of generic relations, with the codes of their hooks: a link that
/// failed must not leave an empty one behind either.
std::string RelatedState(const TestModel& model) {
    std::string state = Dump(model);
    std::size_t index = 0;
    for (const OzmObjectPtr& object : ObjectsOf(model)) {
        ++index;
        const OzmElementPtr element = object.DynamicCast<OzmElement>();
        if (!element || !element->HasGenericRUHList()) continue;
        std::vector<std::int32_t> codes;
        element->CollectAllMeaningCode(&codes);
        state += "list of #" + std::to_string(index - 1) + ", hooks";
        for (const std::int32_t code : codes)
            state += ' ' + OzmElement::GetGruhKeyStringFromMeaningCode(code).GetUTF8String();
        state += '\n';
    }
    return state;
}

/// The small model, built, and then given and changed its relations, with the states after each step. Undo restores
/// what documents and dumps hold, not where a list without relations stays, so its states may leave that out.
class RelatedModel {
public:
    using Describe = std::string (*)(const TestModel&);

    explicit RelatedModel(Describe state) : m_state(state) {
        m_parts.small = BuildSmallModel(m_model, [this] { m_states.push_back(m_state(m_model)); });
    }

    void Edit() {
        EditRelations(m_model, m_parts, [this] { Uncounted([this] { m_states.push_back(m_state(m_model)); }); });
    }

    const TestModel& Model() const { return m_model; }
    const std::vector<std::string>& States() const { return m_states; }
    std::string State() const { return m_state(m_model); }

private:
    Describe m_state;
    TestModel m_model{/*undoCount=*/20};
    std::vector<std::string> m_states;
    RelatedParts m_parts;
};

class RelationEditWork : public Work {
public:
    RelationEditWork() { Expected(); }
    void Act() override { m_model.Edit(); }
    std::string Verify(bool) override {
        const std::string now = RelatedState(m_model.Model());
        const std::vector<std::string>& states = Expected();
        if (std::find(states.begin(), states.end(), now) == states.end()) return kNotWhole + "an edit stopped halfway";
        return CheckSound(m_model.Model());
    }

private:
    static const std::vector<std::string>& Expected() {
        static const std::vector<std::string> states = [] {
            RelatedModel model(&RelatedState);
            model.Edit();
            return model.States();
        }();
        return states;
    }

    RelatedModel m_model{&RelatedState};
};

/// Undoes the relation edits and the last step of the build, then redoes them.
class RelationUndoWork : public Work {
public:
    RelationUndoWork() {
        const std::size_t built = m_model.States().size();
        m_model.Edit();
        m_first = built - 1;
    }
    void Act() override {
        const std::vector<std::string>& states = m_model.States();
        for (std::size_t at = states.size() - 1; at > m_first; --at) {
            if (!Step(true, states[at], states[at - 1])) return;
        }
        for (std::size_t at = m_first + 1; at < states.size(); ++at) {
            if (!Step(false, states[at - 1], states[at])) return;
        }
    }
    std::string Verify(bool failed) override {
        if (!m_fault.empty()) return m_fault;
        if (failed && m_model.State() != m_before)
            return kNotWhole + "a failed step changed the model" + FirstDifference(m_before, m_model.State());
        return CheckSound(m_model.Model());
    }

private:
    bool Step(bool undo, const std::string& before, const std::string& after) {
        Uncounted([&] { m_before = before; });
        const bool done = undo ? m_model.Model().Undo().Undo() : m_model.Model().Undo().Redo();
        return Uncounted([&] {
            const std::string now = m_model.State();
            if (done && now != after) m_fault = undo ? "undo restored another state" : "redo restored another state";
            if (!done && now != before) m_fault = "a refused step changed the model";
            return done && m_fault.empty();
        });
    }

    RelatedModel m_model{[](const TestModel& model) { return Dump(model); }};
    std::size_t m_first = 0;
    std::string m_before;
    std::string m_fault;
};

// ---- A caller's class with many links ----

class ManyLinks;

struct ManyLinksObserver : OzmDefaultRUHObserver {
    static void OnPreChange(ManyLinks* object);
};

/// A caller's class whose objects each delay more links than an archive has room for at first.
class ManyLinks : public OzmObject {
    OZM_DECLARE_CLASS(ManyLinks, OzmObject);

public:
    using Link = OzmRUH1To1<OzmSmartPtr<ManyLinks, 0>, OzmSmartPtr<ManyLinks, 0>, ManyLinksObserver>;
    static constexpr std::size_t kLinks = 12;

    ManyLinks()
        : to(Handles<Link>(std::make_index_sequence<kLinks>())),
          from(Handles<Link::PairRUH>(std::make_index_sequence<kLinks>())) {}

    void SetValue(std::int32_t newValue) {
        PreChange();
        value = newValue;
    }
    void SerializeContents(OzmArchive& ar) override {
        if (ar.IsStoring()) {
            ar << value;
        } else {
            ar >> value;
        }
    }
    void SerializeRelations(OzmArchive& ar) override {
        for (auto& link : to) ar.Delay(link);
        for (auto& link : from) ar.Delay(link);
    }

    std::int32_t value = 0;
    // The handles live in the object, where undo finds them again.
    std::array<Link, kLinks> to;
    std::array<Link::PairRUH, kLinks> from;

protected:
    ~ManyLinks() override = default;

private:
    template <class Handle, std::size_t... i>
    std::array<Handle, kLinks> Handles(std::index_sequence<i...>) {
        return {((void)i, Handle(this))...};
    }
};

OZN_DEFINE_TEST_CLASS(ManyLinks);

void ManyLinksObserver::OnPreChange(ManyLinks* object) { object->PreChange(); }

/// A hub linked to each of its spokes, in steps that change links and values; undone and redone whole.
class ManyLinksUndoWork : public Work {
public:
    ManyLinksUndoWork() {
        m_hub = m_model.Create<ManyLinks>();
        for (std::size_t i = 0; i < ManyLinks::kLinks; ++i) m_spokes.push_back(m_model.Create<ManyLinks>());
        for (std::size_t i = 0; i < ManyLinks::kLinks; ++i) m_spokes[i]->SetValue(std::int32_t(i + 1));
        // From before the history begins, like the model a document brings.
        m_model.Undo().SetUndoCount(20);
        m_model.Undo().Enable(true);
        m_states.push_back(State());
        for (std::size_t i = 0; i < ManyLinks::kLinks; ++i) m_hub->to[i].Attach(&m_spokes[i]->from[i]);
        Step();
        m_hub->SetValue(100);
        Step();
        for (std::size_t i = 0; i < ManyLinks::kLinks; i += 2) m_spokes[i]->from[i].Detach(true);
        Step();
        for (std::size_t i = 0; i < ManyLinks::kLinks; ++i) {
            m_hub->to[i].Attach(&m_spokes[(i + 1) % ManyLinks::kLinks]->from[i]);
        }
        Step();
    }
    void Act() override {
        for (std::size_t at = m_states.size() - 1; at > 0; --at) {
            if (!Play(true, m_states[at], m_states[at - 1])) return;
        }
        for (std::size_t at = 1; at < m_states.size(); ++at) {
            if (!Play(false, m_states[at - 1], m_states[at])) return;
        }
    }
    std::string Verify(bool failed) override {
        if (!m_fault.empty()) return m_fault;
        if (failed && State() != m_before) return kNotWhole + "a failed step changed the links";
        for (const bool undo : {true, false}) {
            try {
                undo ? m_model.Undo().Undo() : m_model.Undo().Redo();
            } catch (const std::exception& e) {
                return std::string(undo ? "undo" : "redo") + " after the failure throws: " + e.what();
            }
        }
        return "";
    }

private:
    /// The values, and the spoke that each link of the hub leads to.
    std::string State() const {
        std::string state = std::to_string(m_hub->value);
        for (const ManyLinksPtr& spoke : m_spokes) state += ' ' + std::to_string(spoke->value);
        for (const auto& link : m_hub->to) {
            const ManyLinks* spoke = link.GetRawPair();
            state += spoke ? " >" + std::to_string(spoke->value) : " -";
        }
        return state;
    }
    void Step() {
        m_model.Undo().Check();
        m_states.push_back(State());
    }
    bool Play(bool undo, const std::string& before, const std::string& after) {
        Uncounted([&] { m_before = before; });
        const bool done = undo ? m_model.Undo().Undo() : m_model.Undo().Redo();
        return Uncounted([&] {
            const std::string now = State();
            if (done && now != after) m_fault = undo ? "undo restored other links" : "redo restored other links";
            if (!done && now != before) m_fault = "a refused step changed the links";
            return done && m_fault.empty();
        });
    }

    using ManyLinksPtr = OzmSmartPtr<ManyLinks>;
    TestModel m_model;
    ManyLinksPtr m_hub;
    std::vector<ManyLinksPtr> m_spokes;
    std::vector<std::string> m_states;
    std::string m_before;
    std::string m_fault;
};

/// Gives an element a value of each kind, one of them a colour and one a hatching pattern of its session.
void GiveValues(const TestModel& model, const OzmElementPtr& element, const OzmHatchingPatternPtr& pattern) {
    element->SetMaterialColorProperty("Color", model->GetMaterialColorInstanceForAlpha(0.25));
    element->SetHatchingPatternProperty("Hatch", pattern);
    element->SetTextProperty("Text", std::string(100, 'x'));
    const double numbers[6] = {1, 2, 3, 4, 5, 6};
    element->SetFloatingPointArrayProperty("Points", numbers, 6, OZM_PROPTYPE_POINT_ARRAY);
    element->SetTransformationProperty("Matrix", kMoved);
    element->SetCurveProperty("Curve", SampleCurve(2), OZM_PROPTYPE_CURVE_3D);
}

/// A representation whose polygon volume and cloud carry values of each kind.
enum { kSourceRep, kSquare, kCloud };
void PrepareValuedElements(Desk& desk) {
    const TestModel& model = desk.A();
    const OzmHatchingPatternPtr pattern = AddPattern(model, "bricks");
    const OzmCompRepPtr rep = AddRep(model);
    const OzmPolygonVolumePtr square = OzaCreatePolygonVolume(rep);
    FillSquare(*square->InitializePolygonSetByDefaultPolygonSet(OZM_NORM_VEC_MODE_PER_TVERTEX));
    const OzmMultiPointPtr cloud = OzaCreateMultiPoint(rep);
    ListReader reader(RandomPoints(8), /*withNormals=*/true, /*withColors=*/true);
    cloud->InitializeMultiPointByPointCloud()->CreatePointCloud(&reader);
    for (const OzmElementPtr& element : {OzmElementPtr(rep), OzmElementPtr(square), OzmElementPtr(cloud)}) {
        GiveValues(model, element, pattern);
    }
    desk.Keep(rep);
    desk.Keep(square);
    desk.Keep(cloud);
}

/// Copies of elements and of their values, into the same session (`into` 0) or into the other.
template <int into>
const Script& CopyScript() {
    static const Script script{
        [](Desk& desk) {
            PrepareValuedElements(desk);
            const TestModel& target = desk.sessions[into];
            AddPattern(target, "other");
            const OzmCompRepPtr rep = AddRep(target);
            rep->GetChildElementList();  // its lists, as a read builds them
            desk.Keep(rep);
        },
        {
            // A copy into another session first makes the patterns that it names known there.
            [](Desk& desk) {
                desk.Keep(desk.At<OzmPolygonVolume>(kSquare)->Duplicate(desk.sessions[into].Session(), nullptr));
            },
            [](Desk& desk) {
                desk.At<OzmCompRep>(kCloud + 1)->AddChildElement(desk.At<OzmCompRepChildElement>(kCloud + 2));
            },
            [](Desk& desk) {
                OzmElementMap map;
                desk.Keep(desk.At<OzmMultiPoint>(kCloud)->Duplicate(desk.sessions[into].Session(), &map));
            },
            [](Desk& desk) {
                desk.At<OzmCompRep>(kCloud + 1)->AddChildElement(desk.At<OzmCompRepChildElement>(kCloud + 3));
            },
            [](Desk& desk) { desk.At<OzmCompRep>(kCloud + 1)->CopyPropertiesFrom(desk.At<OzmCompRep>(kSourceRep)); },
            [](Desk& desk) {
                const auto children = desk.At<OzmCompRep>(kCloud + 1)->GetChildElementList();
                (*children.begin())->CopyPropertiesFrom(desk.At<OzmMultiPoint>(kCloud));
            },
        }};
    return script;
}

/// Setting, replacing and removing values of each kind.
const Script& PropertyScript() {
    static const Script script{
        [](Desk& desk) {
            PrepareValuedElements(desk);
            AddPattern(desk.A(), "stones");
        },
        {
            [](Desk& desk) {
                desk.At<OzmCompRep>(kSourceRep)
                    ->SetMaterialColorProperty("Color", desk.A()->GetMaterialColorInstanceForAlpha(0.75));
            },
            [](Desk& desk) {
                desk.At<OzmPolygonVolume>(kSquare)->SetHatchingPatternProperty(
                    "Hatch", desk.A()->GetHatchingPatternContainer().Find("stones"));
            },
            [](Desk& desk) {
                const std::string text = Uncounted([] { return std::string(300, 'y'); });
                desk.At<OzmMultiPoint>(kCloud)->SetTextProperty("Text", text);
            },
            [](Desk& desk) { desk.At<OzmMultiPoint>(kCloud)->SetTextProperty("New", "n"); },
            [](Desk& desk) {
                const double numbers[9] = {9, 8, 7, 6, 5, 4, 3, 2, 1};
                desk.At<OzmCompRep>(kSourceRep)
                    ->SetFloatingPointArrayProperty("Points", numbers, 9, OZM_PROPTYPE_POINT_ARRAY);
            },
            [](Desk& desk) {
                const OzmNwCurveValue curve = Uncounted([] { return SampleCurve(5); });
                desk.At<OzmCompRep>(kSourceRep)->SetCurveProperty("Curve", curve, OZM_PROPTYPE_CURVE_3D);
            },
            [](Desk& desk) { desk.At<OzmPolygonVolume>(kSquare)->TransformProperties(1e-9, kMoved); },
            [](Desk& desk) { desk.At<OzmPolygonVolume>(kSquare)->RemoveProperty("Color"); },
            [](Desk& desk) { desk.At<OzmCompRep>(kSourceRep)->RemoveProperty("Hatch"); },
        }};
    return script;
}

/// Elements tied to each other and to elements of other owners by generic relations, counted on neither, one or
/// both ends: two volumes and an attribute of a part's representation, an attribute of the part, and another
/// component with an attribute of its own that refers to the first attribute through its alias.
void PrepareRelatedElements(Desk& desk) {
    const TestModel& model = desk.A();
    const OzmComponentPtr part = model->CreateComponent(kPartType);
    const OzmCompRepPtr rep = AddRep(model, part);
    const OzmPolygonVolumePtr square = OzaCreatePolygonVolume(rep), plain = OzaCreatePolygonVolume(rep);
    FillSquare(*square->InitializePolygonSetByDefaultPolygonSet(OZM_NORM_VEC_MODE_PER_TVERTEX));
    const OzmComponentPtr other = model->CreateComponent(kPartType);
    const OzmAttributePtr note = rep->CreateAttribute(), label = other->CreateAttribute(),
                          partNote = part->CreateAttribute();
    note->SetIntegerProperty("Number", 1);
    const std::int32_t subject = part->PrepareGruhMeaningCode("Subject"), shape = part->PrepareGruhMeaningCode("Shape");
    note->AddGruhPair(square, subject, false, true);
    note->AddGruhPair(plain, subject, false, false);
    square->AddGruhPair(other, shape, true, true);
    label->AddGruhPair(square, subject, true, false);
    plain->AddGruhPair(square, shape, false, false);
    label->AddGruhPair(part, subject, false, true);
    partNote->AddGruhPair(label, subject, true, true);
    partNote->AddGruhPair(rep, shape, false, false);
    other->CreateImportedElement(note->PrepareElementAlias());
    // A solid in no scope that only the square holds, so that the square's deletion takes it along.
    square->AddGruhPair(PrismBuilder::Build(model.Family(), 3), shape, false, true);
    // The part's tree, whose scope holds an attribute tied to the square and to the other component's attribute.
    const OzmAttributePtr treeNote = part->CreateOccTree(rep)->CreateAttribute();
    treeNote->AddGruhPair(square, subject, true, true);
    label->AddGruhPair(treeNote, shape, false, true);
    for (const OzmObjectPtr& kept : {OzmObjectPtr(square), OzmObjectPtr(plain), OzmObjectPtr(note), OzmObjectPtr(rep),
                                     OzmObjectPtr(part), OzmObjectPtr(other)})
        desk.Keep(kept);
}
enum { kRelatedSquare, kRelatedPlain, kRelatedNote, kRelatedRep, kRelatedPart, kRelatedOther };

/// Related elements deleted one by one: the volume that is the end of most relations, then the attribute that
/// holds the other volume, then that volume.
const Script& RelatedElementsDeletionScript() {
    static const Script script{&PrepareRelatedElements,
                               {
                                   [](Desk& desk) { desk.At<OzmElement>(kRelatedSquare)->DeleteElement(); },
                                   [](Desk& desk) { desk.At<OzmElement>(kRelatedNote)->DeleteElement(); },
                                   [](Desk& desk) { desk.At<OzmElement>(kRelatedPlain)->DeleteElement(); },
                               }};
    return script;
}

/// Whole scopes of related elements deleted: the part's tree, then the representation's contents cleared, then the
/// part deleted with its attribute and representation, then the other component.
const Script& RelatedScopesDeletionScript() {
    static const Script script{
        &PrepareRelatedElements,
        {
            [](Desk& desk) {
                Uncounted([&] {
                    return desk.At<OzmComponent>(kRelatedPart)->GetOccTreeList().Snapshot().at(0);
                })->DeleteElement();
            },
            [](Desk& desk) { desk.At<OzmCompRep>(kRelatedRep)->ClearScope(); },
            [](Desk& desk) { desk.At<OzmElement>(kRelatedPart)->DeleteElement(); },
            [](Desk& desk) { desk.At<OzmElement>(kRelatedOther)->DeleteElement(); },
        }};
    return script;
}

/// An attribute's data lines, binary records and property lines, each edit after the caller's own PreChange.
const Script& AttributeRecordsScript() {
    static const Script script{
        [](Desk& desk) { desk.Keep(AddRep(desk.A())->CreateAttribute()); },
        {
            [](Desk& desk) {
                const std::vector<OzuString> lines = Uncounted([] {
                    return std::vector<OzuString>{OzuString("first"), OzuString(std::string(200, 'l').c_str()),
                                                  OzuString("third")};
                });
                const OzmAttributePtr note = desk.At<OzmAttribute>(0);
                note->PreChange();
                note->AddRyl2Data(lines);
            },
            [](Desk& desk) {
                const OzmAttributePtr note = desk.At<OzmAttribute>(0);
                note->PreChange();
                note->SetRyl2DataAt(1, "second");
            },
            [](Desk& desk) {
                const char record[] = "binary\0record";
                const OzmAttributePtr note = desk.At<OzmAttribute>(0);
                note->PreChange();
                note->SetRyl2DataBinaryAt(2, record, sizeof(record));
            },
            [](Desk& desk) {
                const OzmAttributePtr note = desk.At<OzmAttribute>(0);
                note->PreChange();
                note->AddRyl2Property("KEY",
                                      "a value long enough to be cut into more than one card of eighty columns "
                                      "by the conversion that this mode asks for",
                                      OzmAttributeRyl2PropertyUtil::SPLIT_INTO_CARDS);
            },
            [](Desk& desk) {
                const OzmAttributePtr note = desk.At<OzmAttribute>(0);
                note->PreChange();
                note->SetRyl2PropertyAt(0, "KEY", "short", OzmAttributeRyl2PropertyUtil::SINGLE_LINE);
            },
            [](Desk& desk) {
                const std::vector<OzuString> lines = Uncounted([] {
                    return std::vector<OzuString>{OzuString("fourth"), OzuString("fifth")};
                });
                const OzmAttributePtr note = desk.At<OzmAttribute>(0);
                note->PreChange();
                note->AddRyl2Data(lines);
            },
            [](Desk& desk) {
                const OzmAttributePtr note = desk.At<OzmAttribute>(0);
                note->PreChange();
                note->ResizeRyl2Data(2);
            },
            [](Desk& desk) {
                const OzmAttributePtr note = desk.At<OzmAttribute>(0);
                note->PreChange();
                note->FreeRyl2Data();
            },
            [](Desk& desk) {
                const OzmAttributePtr note = desk.At<OzmAttribute>(0);
                note->PreChange();
                note->ClearRyl2Property();
            },
        }};
    return script;
}

/// An attribute with values, data lines, a binary record and property lines copied into another one.
const Script& AttributeRecordsCopiedScript() {
    static const Script script{
        [](Desk& desk) {
            const OzmCompRepPtr rep = AddRep(desk.A());
            const OzmAttributePtr source = rep->CreateAttribute(), target = rep->CreateAttribute();
            source->SetTextProperty("Text", "source");
            source->AddRyl2Data({OzuString("first"), OzuString("second"), OzuString("third")});
            const char record[] = "record";
            source->SetRyl2DataBinaryAt(1, record, sizeof(record));
            source->AddRyl2Property("KEY", "value", OzmAttributeRyl2PropertyUtil::SINGLE_LINE);
            target->AddRyl2Data({OzuString("own"), OzuString("lines")});
            target->SetIntegerProperty("Number", 7);
            desk.Keep(source);
            desk.Keep(target);
        },
        {
            [](Desk& desk) { desk.At<OzmAttribute>(1)->CopyPropertiesFrom(desk.At<OzmAttribute>(0)); },
        }};
    return script;
}

/// A caller's attribute class with a counted member that its hooks store: it joins a representation, comes to hold
/// a polygon volume by its member and by a relation, lets go of the member, outlives the volume's deletion, and is
/// deleted. (A document holds what such a member holds only when it reaches it otherwise.)
const Script& CallersElementScript() {
    enum { kRep, kSquare, kKeeper };
    static const Script script{
        [](Desk& desk) {
            const OzmCompRepPtr rep = AddRep(desk.A());
            const OzmPolygonVolumePtr square = OzaCreatePolygonVolume(rep);
            FillSquare(*square->InitializePolygonSetByDefaultPolygonSet(OZM_NORM_VEC_MODE_PER_TVERTEX));
            desk.Keep(rep);
            desk.Keep(square);
            desk.Keep(desk.A().Create<MemberKeeper>());
        },
        {
            [](Desk& desk) { desk.At<OzmCompRep>(kRep)->AddAttribute(desk.At<MemberKeeper>(kKeeper)); },
            [](Desk& desk) { desk.At<MemberKeeper>(kKeeper)->Keep(desk.At<OzmElement>(kSquare)); },
            [](Desk& desk) {
                const OzmSmartPtr<MemberKeeper> keeper = desk.At<MemberKeeper>(kKeeper);
                keeper->AddGruhPair(desk.At<OzmElement>(kSquare), keeper->PrepareGruhMeaningCode("Held"), true, true);
            },
            [](Desk& desk) { desk.At<MemberKeeper>(kKeeper)->Keep(nullptr); },
            [](Desk& desk) { desk.At<OzmElement>(kSquare)->DeleteElement(); },
            [](Desk& desk) { desk.At<OzmElement>(kKeeper)->DeleteElement(); },
        }};
    return script;
}

/// An alien-selection manager in a representation, given selections, one of which goes again, and then deleted.
const Script& AlienSelectionScript() {
    static const Script script{
        [](Desk& desk) {
            const OzmAlienSelectionManagerPtr manager = desk.A().Create<OzmAlienSelectionManager>();
            AddRep(desk.A())->AddExtraElement(manager);
            desk.Keep(manager);
        },
        {
            [](Desk& desk) { desk.Keep(desk.At<OzmAlienSelectionManager>(0)->CreateAlienSelection(nullptr)); },
            [](Desk& desk) { desk.Keep(desk.At<OzmAlienSelectionManager>(0)->CreateAlienSelection(nullptr)); },
            [](Desk& desk) { desk.At<OzmElement>(1)->DeleteElement(); },
            [](Desk& desk) { desk.At<OzmElement>(0)->DeleteElement(); },
        }};
    return script;
}

// ---- What a failure is taken for ----

/// Prepares a model and names a representation of it, then does one thing to them.
struct Deed {
    const char* name;
    std::function<OzmCompRepPtr(const TestModel&)> prepare;
    std::function<void(const TestModel&, const OzmCompRepPtr&)> act;
};

/// A representation that carries a curve and a surface.
OzmCompRepPtr GiveNurbs(const TestModel& model, double at) {
    const OzmCompRepPtr rep = AddRep(model);
    rep->SetCurveProperty("Curve", SampleCurve(at), OZM_PROPTYPE_CURVE_3D);
    rep->SetSurfaceProperty("Surface", SampleSurface(at));
    model.Undo().Check();
    return rep;
}

const ByteVector& NurbsDocument() {
    static const ByteVector bytes = [] {
        const TestModel model;
        GiveNurbs(model, 1);
        return SaveModel(model);
    }();
    return bytes;
}

// Making an object, and copying or reading a curve or a surface, report a failure by a null or a result code. When
// memory ran out, that is what the failure must tell, to the log and to a loop that skips refused values, rather
// than a failed check.
TEST(OutOfMemory, IsWhatTheFailureTellsWhereverItStrikes) {
    const auto none = [](const TestModel&) { return OzmCompRepPtr(); };
    const Deed deeds[] = {
        {"making a representation", none, [](const TestModel& model, const OzmCompRepPtr&) { AddRep(model); }},
        {"setting a curve and a surface", [](const TestModel& model) { return AddRep(model); },
         [](const TestModel&, const OzmCompRepPtr& rep) {
             const OzmNwCurveValue curve = Uncounted([] { return SampleCurve(2); });
             const OzmNfSurfaceValue surface = Uncounted([] { return SampleSurface(2); });
             rep->SetCurveProperty("Curve", curve, OZM_PROPTYPE_CURVE_3D);
             rep->SetSurfaceProperty("Surface", surface);
         }},
        {"undoing and redoing a change of a curve and a surface",
         [](const TestModel& model) {
             const OzmCompRepPtr rep = GiveNurbs(model, 1);
             rep->SetCurveProperty("Curve", SampleCurve(3), OZM_PROPTYPE_CURVE_3D);
             rep->SetSurfaceProperty("Surface", SampleSurface(3));
             model.Undo().Check();
             return rep;
         },
         [](const TestModel& model, const OzmCompRepPtr&) {
             model.Undo().Undo();
             model.Undo().Redo();
         }},
        {"loading a curve and a surface", none,
         [](const TestModel& model, const OzmCompRepPtr&) { LoadModel(model, NurbsDocument()); }},
    };
    NurbsDocument();
    for (const Deed& deed : deeds) {
        std::uint64_t total = 0;
        {
            const TestModel model(/*undoCount=*/20);
            const OzmCompRepPtr rep = deed.prepare(model);
            Counter::Count();
            deed.act(model, rep);
            total = Counter::Asked();
            Counter::Disarm();
        }
        if (total == 0) GTEST_SKIP() << "the library's allocations do not pass through this program's operator new";
        for (std::uint64_t n = 1; n <= total; ++n) {
            const TestModel model(/*undoCount=*/20);
            const OzmCompRepPtr rep = deed.prepare(model);
            const ErrorLog log;
            Counter::FailAt(n, false);
            try {
                deed.act(model, rep);
                Counter::Disarm();
            } catch (const OzuException&) {
                Counter::Disarm();
                EXPECT_EQ(log.Message(), "std::bad_alloc") << deed.name << ", allocation " << n;
            }
        }
    }
}

template const Script& CopyScript<0>();
template const Script& CopyScript<1>();

AreaRows ModelAndRelationsRows() {
    AreaRows rows;
    rows.plain = {Make<BuildWork>("BuildingAModel"), Make<EditWork>("EditingAModel"),
                  Make<RelationEditWork>("EditingRelations"), Make<ManyLinksUndoWork>("UndoOfManyLinks")};
    // Undo and redo of every step, in slices that each take every n under the sanitizers in good time.
    for (const Scenario& slice : Sliced({Make<UndoWork>("UndoAndRedo")}, 2)) rows.plain.push_back(slice);
    for (const Scenario& slice : Sliced({Make<RelationUndoWork>("RelationsUndoAndRedo")}, 4))
        rows.plain.push_back(slice);
    rows.Add(MakeScript("PropertyValues", &PropertyScript));
    rows.Add(MakeScript("CopyWithinASession", &CopyScript<0>));
    rows.Add(MakeScript("CopyAcrossSessions", &CopyScript<1>, kEdits));
    rows.Add(MakeScript("CopyAcrossSessions", &CopyScript<1>, kUndone));
    rows.Add(MakeScript("RelatedElementsDeleted", &RelatedElementsDeletionScript));
    rows.Add(MakeScript("RelatedScopesDeleted", &RelatedScopesDeletionScript));
    rows.Add(MakeScript("RelatedScopesDeletedWithoutUndo", &WithoutUndo<&RelatedScopesDeletionScript>, kEdits));
    rows.Add(MakeScript("AttributeRecords", &AttributeRecordsScript));
    rows.Add(MakeScript("AttributeRecordsCopied", &AttributeRecordsCopiedScript));
    rows.Add(MakeScript("CallersElements", &CallersElementScript));
    rows.Add(MakeScript("AlienSelections", &AlienSelectionScript));
    rows.Add(MakeScript("StepsInFiles", &InFiles<&PropertyScript>, kEdits));
    rows.Add(Sliced(MakeScript("StepsInFiles", &InFiles<&PropertyScript>, kUndone), 2));
    return rows;
}

}  // namespace ozn::test::alloc
