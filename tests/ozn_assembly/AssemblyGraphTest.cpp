/*
 * Builds small graphs of assemblies, bodies and instances and checks that the occurrence side
 * follows each link, edit, undo and load. An instance links a parent assembly to a body or a child
 * assembly, and its paired occurrence instance is expected to exist exactly while both ends are
 * set. The earlier tests edit such graphs in memory, at random or by hand, and read back pairings,
 * hook calls, names and refusals. The later ones store a graph as bytes, load it into a second
 * model and compare dumps, then damage those bytes and watch through a plug-in's lifetime whether
 * a load left objects behind.
 */
#include <gmock/gmock.h>

#include <functional>
#include <random>
#include <set>
#include <utility>

#include "support/ErrorLog.h"
#include "support/References.h"
#include "support/TestGraph.h"

namespace ozn::test {
namespace {

using testing::ElementsAre;

/// Notes the hooks, with a "*" where the instance has its occurrence instance at that moment.
class NotingPlugin : public PermissivePlugin {
public:
    // Hands over the log and empties it, so each expectation covers just the hooks since the call
    // before.
    std::string Take() { return std::exchange(m_calls, {}); }

private:
    // The star shows on which side of the pairing a hook runs. "+body pair" has no star because
    // the link is reported before the pairing is made, while "-body* unpair" has one because the
    // hook for detaching runs while the pairing still stands.
    void Note(const std::string& call, const OzmAsmInst* instance = nullptr) {
        m_calls += call + (instance && instance->GetPairOccInst() ? "* " : " ");
    }
    void OnPostAttachBodyToAsmInst(OzmBody*, OzmAsmInst* i) override { Note("+body", i); }
    void OnPreDetachBodyFromAsmInst(OzmBody*, OzmAsmInst* i) override { Note("-body", i); }
    void OnPostAttachChildAsmInstToAssembly(OzmAsmInst* i, OzmAssembly*) override { Note("+parent", i); }
    void OnPreDetachChildAsmInstFromAssembly(OzmAsmInst* i, OzmAssembly*) override { Note("-parent", i); }
    void OnPostAttachAssemblyToParentAsmInst(OzmAssembly*, OzmAsmInst* i) override { Note("+child", i); }
    void OnPreDetachAssemblyFromParentAsmInst(OzmAssembly*, OzmAsmInst* i) override { Note("-child", i); }
    // The same hook reports both making and dropping a pairing; a null occurrence instance means
    // that it was dropped.
    void OnPostAttachOccInstToAsmInst(OzmOccInstPtr paired, OzmAsmInst*) override { Note(paired ? "pair" : "unpair"); }
    void OnPostAttachCompRepToBody(OzmCompRepPtr, OzmBody*) override { Note("rep"); }
    void OnPostAttachOccurrenceToAssembly(OzmOccurrencePtr, OzmAssembly*) override { Note("occurrence"); }

    std::string m_calls;
};

// Counts the occurrence instances directly below the assembly's paired occurrence, so the assembly
// must have one, as those from AddAssembly in a GraphModel do.
std::size_t PlacementCount(const OzmAssemblyPtr& assembly) {
    return assembly->GetPairOccurrence()->GetChildOccInstList().size();
}

/// Assemblies place only later assemblies and the body, so that there is no cycle.
struct Graph {
    explicit Graph(const TestModel& model) : body(AddBody(model)) {
        for (int i = 0; i < 3; ++i) assemblies.push_back(AddAssembly(model));
        for (int i = 0; i < 5; ++i) {
            // The shift in the last row differs for each instance, so a matrix that ends up on the
            // wrong instance shows: instance 3 must read back 3 at matrix[3][0]. Name and matrix
            // are set before there is any link, so they must survive pairing and unpairing.
            const double matrix[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1.0 * i, 0, 0, 1}};
            instances.push_back(model.Create<OzmAsmInst>());
            instances[i]->SetAsmInstName(std::to_string(i));
            instances[i]->SetAsmInstMatrix(matrix);
        }
    }

    // Makes one random edit, on the parent side or on the body and child side. It looks at the
    // instance's state first, so that it links only a side that is free and unlinks only one that
    // is set.
    void Edit(std::mt19937& random) const {
        const std::size_t i = random() % instances.size();
        const OzmAsmInstPtr& instance = instances[i];
        // Instances 0, 2 and 4 go below assembly 0 and may place assembly 1; instances 1 and 3 go
        // below assembly 1 and may place assembly 2. Assembly 2 is thus never a parent.
        const OzmAssemblyPtr& parent = assemblies[i % 2];
        const OzmAssemblyPtr& child = assemblies[i % 2 + 1];
        if (random() % 2) {
            if (!instance->IsSetParentAssembly()) return parent->AddChildAsmInst(instance);
            // The vector still holds an instance after DeleteElement, so a later edit can link the
            // same object again.
            return random() % 2 ? parent->RemoveChildAsmInst(instance) : instance->DeleteElement();
        }
        // In one case of four the body drops all its instances, so a single edit, and a single
        // undo step, can change several pairings at once.
        if (instance->IsSetBody()) return random() % 4 ? body->RemoveAsmInst(instance) : body->RemoveAllAsmInst();
        if (instance->IsSetChildAssembly()) return child->RemoveParentAsmInst(instance);
        random() % 2 ? body->AddAsmInst(instance) : child->AddParentAsmInst(instance);
    }

    // Checks both directions: each complete instance has its occurrence instance, and no
    // occurrence instance is left without an instance. The fatal checks leave only this method,
    // which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void Verify() const {
        // Starts from the placements found in the occurrence tree and takes one off for each
        // paired instance. With two placements below assembly 0 and one below assembly 1 it starts
        // at 3, and three paired instances bring it to 0. A stray placement leaves a remainder,
        // and one too few wraps round to a huge number, which fails as well.
        std::size_t unmatched = PlacementCount(assemblies[0]) + PlacementCount(assemblies[1]);
        for (std::size_t i = 0; i < instances.size(); ++i) {
            const OzmAsmInstPtr& instance = instances[i];
            std::string name;
            double matrix[4][4];
            ASSERT_TRUE(instance->GetAsmInstName(&name) && instance->GetAsmInstMatrix(matrix));
            EXPECT_EQ(name, std::to_string(i));
            EXPECT_EQ(matrix[3][0], i);

            const OzmOccInstPtr paired = instance->GetPairOccInst();
            ASSERT_EQ(!paired.IsNull(),
                      instance->IsSetParentAssembly() && (instance->IsSetBody() || instance->IsSetChildAssembly()));
            // An instance with one end or none has no occurrence instance, so there is nothing
            // further to compare.
            if (!paired) continue;
            --unmatched;
            EXPECT_EQ(OzaGetOzmAsmInstRelatedToOccInst(paired), instance);
            EXPECT_EQ(paired->GetParentOccurrence(), instance->GetParentAssembly()->GetPairOccurrence());
            // The placed occurrence is compared through its base, since the base is what the body
            // or the child assembly is paired with.
            EXPECT_EQ(
                paired->GetChildOccurrence()->GetBaseOccurrence(),
                instance->IsSetBody() ? body->GetPairOccurrence() : instance->GetChildAssembly()->GetPairOccurrence());
        }
        EXPECT_EQ(unmatched, 0u);
    }

    OzmBodyPtr body;
    std::vector<OzmAssemblyPtr> assemblies;
    std::vector<OzmAsmInstPtr> instances;
};

TEST(AssemblyGraph, EveryCompleteInstanceHasOneOccurrenceInstanceThroughEditsAndUndo) {
    const TestModel model = GraphModel();
    const Graph graph(model);
    // These two references are set before undo is enabled, so no undo step covers them. The checks
    // at the end show that going all the way back and forth leaves them in place.
    graph.body->SetRyl2Body(model.Family());
    graph.assemblies[0]->SetRyl2Assembly(model.Family());
    // The limit lies above the 120 edits, so the loop below can undo each of them down to the
    // first state.
    model.Undo().SetUndoCount(200);
    model.Undo().Enable(true);

    // The fixed seed gives the same run of edits each time, so a failure can be repeated.
    std::mt19937 random(1);
    std::vector<std::string> states;
    for (int i = 0; i < 120; ++i) {
        // The dump is taken before the edit, so the last entry is the state that undoing the
        // latest edit must bring back.
        states.push_back(Dump(model));
        graph.Edit(random);
        // One Check after each edit closes one step, which lets the loop below pair one Undo with
        // one saved state.
        ASSERT_TRUE(model.Undo().Check());
        ASSERT_NO_FATAL_FAILURE(graph.Verify());
    }
    for (; !states.empty(); states.pop_back()) {
        ASSERT_TRUE(model.Undo().Undo());
        ASSERT_NO_FATAL_FAILURE(graph.Verify());
        ASSERT_EQ(Dump(model), states.back());
    }
    while (model.Undo().Redo()) ASSERT_NO_FATAL_FAILURE(graph.Verify());
    EXPECT_EQ(graph.body->GetRyl2Body(), model.Family());
    EXPECT_EQ(graph.assemblies[0]->GetRyl2Assembly(), model.Family());
}

TEST(AssemblyGraph, ThePluginHearsOfEveryLinkAndCanSwitchMaintenanceOff) {
    // The model's family holds the plug-in, so this raw pointer may be used while the model lives
    // and must not be deleted here.
    auto* plugin = new NotingPlugin;
    const TestModel model = GraphModel(plugin);
    const OzmAssemblyPtr parent = AddAssembly(model), child = AddAssembly(model);
    const OzmBodyPtr body = AddBody(model);
    // Reading the log here also clears the notes from building the nodes, so the next Take starts
    // with the links.
    EXPECT_EQ(plugin->Take(), "occurrence occurrence rep ");

    // One instance goes through a whole round: placed with the body, taken off it, placed with the
    // child assembly, taken off that, then off its parent. The parent link stays throughout, so
    // the pairing comes and goes with the other end alone.
    const auto linkAndUnlink = [&] {
        const OzmAsmInstPtr instance = PlaceBody(model, parent, body);
        body->RemoveAsmInst(instance);
        child->AddParentAsmInst(instance);
        child->RemoveParentAsmInst(instance);
        // The instance has already left the child's list, so this repeat must do nothing: the
        // expected log holds a single "-child".
        child->RemoveParentAsmInst(instance);
        parent->RemoveChildAsmInst(instance);
        return plugin->Take();
    };
    EXPECT_EQ(linkAndUnlink(), "+parent +body pair -body* unpair +child pair -child* unpair -parent ");
    plugin->SetMaintainingRyl3AssemblyStructure(false);
    // With maintenance off the link hooks still come in the same order, but nothing is paired, so
    // there is no "pair" and no star.
    EXPECT_EQ(linkAndUnlink(), "+parent +body -body +child -child -parent ");
}

TEST(AssemblyGraph, APairingReplacesTheFormerOne) {
    const TestModel model = GraphModel();
    const OzmBodyPtr body = AddBody(model);
    const OzmOccurrencePtr first = body->GetPairOccurrence();
    const OzmOccTreePtr tree = AddTree(model, {AddTree(model), AddTree(model)});
    const OzmOccurrencePtr root = tree->GetRootOccurrence();

    // The representation is set first and a position below the root second. The body must still
    // report the root as its occurrence, and position 1, which was never set on it, must lead back
    // to the body too.
    body->SetPairCompRep(root->GetRepresentation());
    body->SetPairOccurrence(OccurrenceAt(tree, {0}));
    EXPECT_EQ(body->GetPairOccurrence(), root);
    EXPECT_EQ(body->GetElementOwner(), tree->GetOwnerComponent());
    EXPECT_EQ(OzaGetOzmBodyRelatedToOccurrence(OccurrenceAt(tree, {1})), body);
    EXPECT_EQ(OzaGetOzmBodyRelatedToCompRep(root->GetRepresentation()), body);
    // The occurrence and representation that AddBody had paired must no longer lead to any body.
    EXPECT_FALSE(OzaGetOzmBodyRelatedToOccurrence(first) || OzaGetOzmBodyRelatedToCompRep(first->GetRepresentation()));

    const OzmAssemblyPtr assembly = AddAssembly(model);
    // Unlike the body above, the assembly is owned by the tree itself, and its component is the
    // original one behind the occurrence at position 0.
    assembly->SetPairOccurrence(OccurrenceAt(tree, {0}));
    EXPECT_EQ(assembly->GetElementOwner(), tree);
    EXPECT_EQ(assembly->GetAssemblyComponent(), OccurrenceAt(tree, {0})->GetOriginalComponent());

    const OzmAsmInstPtr instance = model.Create<OzmAsmInst>();
    // Two pairings follow each other on one instance. The second must stand alone, so position 0
    // no longer leads back to the instance.
    for (const int position : {0, 1}) instance->SetPairOccInst(InstanceAt(tree, {position}));
    EXPECT_EQ(instance->GetPairOccInst(), InstanceAt(tree, {1}));
    EXPECT_FALSE(OzaGetOzmAsmInstRelatedToOccInst(InstanceAt(tree, {0})));

    // Adds a second occurrence to the assembly directly, past SetPairOccurrence, which would have
    // replaced the first. The getter cannot choose between two and fails with the text of its
    // condition.
    root->AddGruhPair(assembly, model->GetConnectOccurrenceAssemblyMeaningCode(), false, false);
    EXPECT_EQ(FailureOf([&] { assembly->GetPairOccurrence(); }), "nOccurrence < 2");
    const OzmBodyPtr second = AddBody(model);
    // Setting a pairing replaces what this body had, not what the occurrence had. The root is now
    // paired with both bodies, so the lookup from the occurrence fails.
    second->SetPairOccurrence(root);
    EXPECT_EQ(FailureOf([&] { OzaGetOzmBodyRelatedToOccurrence(root); }), "nBody < 2");
}

TEST(AssemblyGraph, NamesAndMatricesLiveOnTheOccurrenceSide) {
    const TestModel model = GraphModel();
    const OzmAssemblyPtr assembly = AddAssembly(model);
    const OzmBodyPtr body = AddBody(model);
    const OzmAsmInstPtr instance = PlaceBody(model, assembly, body);
    assembly->SetAssemblyName("frame");
    body->SetBodyName("bolt");
    instance->SetAsmInstName("left");
    EXPECT_EQ(NameOf(assembly->GetAssemblyComponent()), "frame");
    EXPECT_EQ(NameOf(body->GetPairCompRep()->GetOwnerComponent()), "bolt");
    EXPECT_EQ(NameOf(instance->GetPairOccInst()), "left");

    assembly->SetAssemblyName("");
    body->SetBodyName("");
    instance->SetAsmInstName("");
    std::string name;
    EXPECT_FALSE(assembly->GetAssemblyName(&name) || body->GetBodyName(&name) || instance->GetAsmInstName(&name));
    // The sevens show that the getter writes even when it returns false: an instance without a
    // matrix of its own yields the identity, whose first row is 1, 0, 0, 0.
    double matrix[4][4] = {{7, 7}};
    EXPECT_FALSE(instance->GetAsmInstMatrix(matrix));
    EXPECT_THAT(matrix[0], ElementsAre(1, 0, 0, 0));
}

TEST(AssemblyGraph, RefusesWhatCannotBePlaced) {
    const TestModel model = GraphModel();
    // The second assembly comes straight from Create, so it has no paired occurrence, and whatever
    // needs one must be refused.
    const OzmAssemblyPtr assembly = AddAssembly(model), loose = model.Create<OzmAssembly>();
    const OzmBodyPtr body = AddBody(model);
    const OzmAsmInstPtr instance = PlaceBody(model, assembly, body);
    // The instance is already complete and paired, so adding it a second time stops at the check
    // that it has no occurrence instance yet.
    EXPECT_EQ(FailureOf([&] { assembly->AddChildAsmInst(instance); }), "pzOccInst.IsNull()");
    EXPECT_EQ(FailureOf([&] { PlaceBody(model, loose, body); }), "!pzParentOcc.IsNull()");
    // The link that could not be completed is taken back; the one before it was whole on its own.
    ASSERT_EQ(loose->GetChildAsmInstList().size(), 1u);
    const OzmAsmInstPtr halfPlaced = loose->GetChildAsmInstList().front();
    EXPECT_FALSE(halfPlaced->IsSetBody());
    EXPECT_EQ(FailureOf([&] { PlaceBody(model, assembly, model.Create<OzmBody>()); }), "!pzChildOcc.IsNull()");
    // Names live on the component, or on the representation's component for a body, so a node
    // without a pairing has nowhere to keep one.
    EXPECT_EQ(FailureOf([&] { loose->SetAssemblyName("x"); }), "!pzComponent.IsNull()");
    EXPECT_EQ(FailureOf([&] { model.Create<OzmBody>()->SetBodyName("x"); }), "!pzCompRep.IsNull()");
    // Only the first placement counts; the refused attempt with the unpaired body left nothing
    // below this assembly.
    EXPECT_EQ(PlacementCount(assembly), 1u);

    const TestModel plain;
    EXPECT_FALSE(AddAssembly(plain)->GetPairOccurrence() || AddBody(plain)->GetPairCompRep());
}

TEST(AssemblyGraph, RefusesAnInstanceThatWouldHaveAnAssemblyHoldItself) {
    // The refusal must hold with maintenance off too, when there are no occurrences from which a
    // ring could be noticed.
    for (const bool maintaining : {true, false}) {
        auto* plugin = new NotingPlugin;
        const TestModel model = GraphModel(plugin);
        plugin->SetMaintainingRyl3AssemblyStructure(maintaining);
        const OzmAssemblyPtr top = AddAssembly(model), middle = AddAssembly(model), bottom = AddAssembly(model);
        // Makes the two links in either order. The second completes the instance, so that is the
        // call that has to notice a ring, whichever side it comes from.
        const auto place = [&](const OzmAsmInstPtr& instance, const OzmAssemblyPtr& parent, const OzmAssemblyPtr& child,
                               bool parentFirst) {
            parentFirst ? parent->AddChildAsmInst(instance) : child->AddParentAsmInst(instance);
            parentFirst ? child->AddParentAsmInst(instance) : parent->AddChildAsmInst(instance);
        };
        place(model.Create<OzmAsmInst>(), top, middle, true);
        place(model.Create<OzmAsmInst>(), middle, bottom, false);
        plugin->Take();

        for (const bool parentFirst : {true, false}) {
            // With top above middle above bottom, the three pairs would close rings of three, two
            // and one assemblies: bottom holding top, middle holding top, and top holding itself.
            for (const auto& ends : {std::pair(bottom, top), std::pair(middle, top), std::pair(top, top)}) {
                const OzmAsmInstPtr instance = model.Create<OzmAsmInst>();
                plugin->Take();  // The instance before has let go of its link.
                EXPECT_EQ(FailureOf([&] { place(instance, ends.first, ends.second, parentFirst); }),
                          "an assembly would hold itself");
                // Only the first half, which closes nothing, was made.
                EXPECT_EQ(plugin->Take(), parentFirst ? "+parent " : "+child ");
                EXPECT_FALSE(instance->GetPairOccInst());
            }
        }
        for (const OzmAssemblyPtr& assembly : {top, middle, bottom}) {
            // Top and middle each keep their one placement and bottom has none. Without
            // maintenance the count is 0 for all three, as nothing was paired.
            EXPECT_EQ(PlacementCount(assembly), maintaining && assembly != bottom ? 1u : 0u);
        }
    }
}

TEST(AssemblyGraph, DeletingOrReleasingANodeDeletesItsPlacements) {
    TestModel model = GraphModel();
    OzmAssemblyPtr top = AddAssembly(model);
    const OzmOccurrencePtr root = top->GetPairOccurrence();
    const OzmAsmInstPtr ofBody = PlaceBody(model, top, AddBody(model));
    const OzmAsmInstPtr ofAssembly = model.Create<OzmAsmInst>();
    AddAssembly(model)->AddParentAsmInst(ofAssembly);
    top->AddChildAsmInst(ofAssembly);
    PlaceBody(model, top, AddBody(model));
    // Instances keep the order in which they were added to the parent, so the body's placement
    // comes just before the assembly's.
    EXPECT_EQ(ofAssembly->GetPrevChildAsmInstInParentAssembly(), ofBody);

    // The instances are all that holds these two.
    OzmElement* const nodes[] = {ofBody->GetBody().Get(), ofAssembly->GetChildAssembly().Get()};
    for (OzmElement* node : nodes) node->DeleteElement();
    // Of the three placements, the two whose nodes were deleted are gone, and that of the second
    // body stays.
    EXPECT_EQ(root->GetChildOccInstList().size(), 1u);
    // This releases the last hold on the assembly without a DeleteElement. The test keeps the root
    // occurrence, so it can see that the remaining placement went too.
    top.Reset();
    EXPECT_EQ(root->GetChildOccInstList().size(), 0u);

    top = AddAssembly(model);
    PlaceBody(model, top, AddBody(model));
    model.Close();
    // The log starts after the model is closed, so it records just what releasing an assembly from
    // a closed model reports.
    const ErrorLog log;
    top.Reset();
    EXPECT_THAT(log.Names(), testing::IsEmpty());
}

TEST(AssemblyGraph, IsStoredAsAFurtherRootWithItsPairings) {
    const TestModel model = GraphModel();
    const OzmAssemblyPtr top = AddAssembly(model);
    const OzmBodyPtr body = AddBody(model);
    body->SetBodyName("bolt");
    for (const char* name : {"left", "right"}) PlaceBody(model, top, body)->SetAsmInstName(name);

    OzuMemFile file;
    OzmDocArchiveMapper storeMapper, loadMapper;
    OzmArchive store(&file, OzmArchive::STORE, &storeMapper, model.Family());
    model->Serialize(store);
    store << top;
    store.Close();

    const TestModel loaded = GraphModel();
    BytesFile bytes(BytesOf(file));
    OzmArchive load(&bytes, OzmArchive::LOAD, &loadMapper, loaded.Family());
    loaded->Serialize(load);
    // Values must be read in the order they were written: the model first, then the assembly.
    const auto loadedTop = load.ReadValue<OzmAssemblyPtr>();
    EXPECT_EQ(Dump(loaded, Detail::Stored), Dump(model, Detail::Stored));

    const OzmAsmInstPtr first = loadedTop->GetChildAsmInstList().front();
    // Both placements use the same body, so the next instance in the body's list after "left" is
    // "right".
    EXPECT_EQ(NameOf(first->GetNextAsmInstInBody()->GetPairOccInst()), "right");
    EXPECT_EQ(NameOf(first->GetBody()->GetPairOccurrence()->GetComponent()), "bolt");
    // An edit after the load shows that the pairings work again and do not merely look alike in
    // the dump.
    first->DeleteElement();
    EXPECT_THAT(NamesOf(loadedTop->GetPairOccurrence()->GetChildOccInstList()), ElementsAre("right"));
}

/// The child's parent list and the body's list hold their instances weakly; storing the child or the body first
/// must not lose the link.
TEST(AssemblyGraph, KeepsThePlacementWhicheverRootIsStoredFirst) {
    const TestModel model = GraphModel();
    const OzmAssemblyPtr top = AddAssembly(model);
    const OzmAssemblyPtr child = AddAssembly(model);
    const OzmBodyPtr body = AddBody(model);
    const OzmAsmInstPtr instance = model.Create<OzmAsmInst>();
    // Top places the child and the body, and the child places the body too. This gives the counts
    // checked after each load: two instances below top, one parent for the child and two instances
    // of the body.
    top->AddChildAsmInst(instance);
    child->AddParentAsmInst(instance);
    PlaceBody(model, top, body);
    PlaceBody(model, child, body);

    const std::vector<OzmObjectPtr> nodes{top, child, body};
    // Each digit is an index into the nodes: "102" stores the child first, then top, then the
    // body.
    for (const auto& [order, compress] :
         {std::pair{"012", false}, {"102", false}, {"102", true}, {"201", false}, {"210", true}, {"120", false}}) {
        SCOPED_TRACE(testing::Message() << "order " << order << " compress " << compress);
        std::vector<OzmObjectPtr> roots{model.Model()};
        for (const char* at = order; *at; ++at) roots.push_back(nodes[*at - '0']);
        OzuMemFile file;
        StoreDocument(file, model.Family(), roots, {.compress = compress});

        const TestModel loaded = GraphModel();
        BytesFile bytes(BytesOf(file));
        roots = LoadDocument(loaded, bytes, 3);
        EXPECT_EQ(Dump(loaded, Detail::Stored), Dump(model, Detail::Stored));
        // The roots come back without the model and in stored order, so the position of '0' in the
        // order is that of top: 1 for "102", 2 for "210".
        const auto loadedTop = roots[std::string(order).find('0')].DynamicCast<OzmAssembly>();
        ASSERT_TRUE(loadedTop);
        ASSERT_EQ(loadedTop->GetChildAsmInstList().size(), 2u);
        const OzmAssemblyPtr loadedChild = loadedTop->GetChildAsmInstList().front()->GetChildAssembly();
        ASSERT_TRUE(loadedChild);
        EXPECT_EQ(loadedChild->GetParentAsmInstList().size(), 1u);
        const OzmBodyPtr loadedBody = loadedTop->GetChildAsmInstList().back()->GetBody();
        ASSERT_TRUE(loadedBody);
        EXPECT_EQ(loadedBody->GetAsmInstList().size(), 2u);
    }
}

/// A caller's placement that writes a note of its own after the base's smart pointers, as the hook allows.
class NotedPlacement : public OzmAsmInst {
    OZM_DECLARE_CLASS(NotedPlacement, OzmAsmInst);

public:
    // The start value is none of the notes the test stores, so a note that was not read shows up.
    std::int32_t note = -1;

    void SerializeSmartPtrs(OzmArchive& ar) override {
        OzmAsmInst::SerializeSmartPtrs(ar);
        ar.IsStoring() ? ar << note : ar >> note;
    }
};
OZN_DEFINE_TEST_CLASS(NotedPlacement);

// Where the child or the body is stored before the parent, the placement carries its link at the end of that block,
// and the note comes after it. A note of 0 looks like a null tag, one of 1 like the first list.
TEST(AssemblyGraph, ACallersPlacementReadsBackWhatItWritesAfterItsLinks) {
    const TestModel model = GraphModel();
    const OzmAssemblyPtr top = AddAssembly(model);
    const OzmAssemblyPtr child = AddAssembly(model);
    const OzmBodyPtr body = AddBody(model);
    std::vector<OzmSmartPtr<NotedPlacement>> placements;
    for (const std::int32_t note : {0, 1, 77}) {
        placements.push_back(model.Create<NotedPlacement>());
        placements.back()->note = note;
        top->AddChildAsmInst(placements.back());
    }
    // The first and third placements lead to the child and the second to the body, so both kinds
    // of link are followed by a note.
    child->AddParentAsmInst(placements[0]);
    body->AddAsmInst(placements[1]);
    child->AddParentAsmInst(placements[2]);

    const std::vector<OzmObjectPtr> nodes{top, child, body};
    for (const auto& [order, compress] : {std::pair{"012", false}, {"120", false}, {"210", true}, {"102", true}}) {
        SCOPED_TRACE(testing::Message() << "order " << order << " compress " << compress);
        std::vector<OzmObjectPtr> roots{model.Model()};
        for (const char* at = order; *at; ++at) roots.push_back(nodes[*at - '0']);
        OzuMemFile file;
        StoreDocument(file, model.Family(), roots, {.compress = compress});

        const TestModel loaded = GraphModel();
        // The loading family has to know the test's own class before the load, so that the
        // placements come back as NotedPlacement and the casts below succeed.
        loaded.Family()->GetRuntimeClassTable()->AddRuntimeClass(NotedPlacement::_GetOzmClass());
        BytesFile bytes(BytesOf(file));
        roots = LoadDocument(loaded, bytes, 3);
        EXPECT_EQ(Dump(loaded, Detail::Stored), Dump(model, Detail::Stored));
        const auto loadedTop = roots[std::string(order).find('0')].DynamicCast<OzmAssembly>();
        ASSERT_TRUE(loadedTop);
        const std::vector<OzmAsmInstPtr> loadedPlacements = loadedTop->GetChildAsmInstList().Snapshot();
        ASSERT_EQ(loadedPlacements.size(), 3u);
        std::vector<std::int32_t> notes;
        for (const OzmAsmInstPtr& placement : loadedPlacements) {
            const auto noted = placement.DynamicCast<NotedPlacement>();
            ASSERT_TRUE(noted);
            notes.push_back(noted->note);
        }
        EXPECT_THAT(notes, ElementsAre(0, 1, 77));
        EXPECT_TRUE(loadedPlacements[0]->GetChildAssembly() && loadedPlacements[1]->GetBody());
        // Both placements must lead to one and the same child object, not to two equal copies.
        EXPECT_EQ(loadedPlacements[2]->GetChildAssembly(), loadedPlacements[0]->GetChildAssembly());
    }
}

/// Lets the graph pair, and says whether the family that holds it is still there.
class WatchedPlugin : public PermissivePlugin {
public:
    // The flag is written again in the destructor, so the bool must outlive the plug-in.
    explicit WatchedPlugin(bool* alive) : m_alive(alive) { *m_alive = true; }
    ~WatchedPlugin() override { *m_alive = false; }

private:
    bool* m_alive;
};

// Every object keeps its session's family, and with it the plug-in. Once a load and its session are gone, a plug-in
// that stays means that the load left objects behind which hold each other.
TEST(AssemblyGraph, ARefusedLoadLeavesNothingBehind) {
    const TestModel model = GraphModel();
    const OzmAssemblyPtr top = AddAssembly(model);
    const OzmAssemblyPtr child = AddAssembly(model);
    const OzmBodyPtr body = AddBody(model);
    const OzmAsmInstPtr instance = model.Create<OzmAsmInst>();
    top->AddChildAsmInst(instance);
    child->AddParentAsmInst(instance);
    PlaceBody(model, top, body)->SetAsmInstName("left");
    PlaceBody(model, child, body);
    const OzmOccTreePtr frame = AddTree(model, {AddTree(model, {AddTree(model)}), AddTree(model)});
    OccurrenceAt(frame, {0, 0});
    OzuMemFile file;
    StoreDocument(file, model.Family(), {model.Model(), child, body, top});
    const ByteVector bytes = BytesOf(file);

    // Whether the load was refused, and whether anything it read outlived its session.
    const auto load = [](const ByteVector& document) {
        // Both flags lie outside the inner block. The model and all that the load returned are
        // gone when the block ends, so the value returned tells whether anything still holds the
        // family.
        bool alive = false;
        bool refused = false;
        {
            const TestModel loaded = GraphModel(new WatchedPlugin(&alive));
            BytesFile from(document);
            try {
                LoadDocument(loaded, from, 3);
            } catch (const OzuException&) {
                refused = true;
            }
        }
        return std::pair{refused, alive};
    };
    EXPECT_EQ(load(bytes), std::pair(false, false));
    // Each shorter prefix, from no bytes up to one byte less than the whole, must be refused and
    // leave nothing behind.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        ASSERT_EQ(load(ByteVector(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size))),
                  std::pair(true, false))
            << "cut to " << size << " of " << bytes.size();
    }
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        // Changing by 1 flips the lowest bit and by 255 all eight: a byte of 1 becomes 0 or 254.
        // Some damage still loads, so only the leftover flag is checked here.
        for (const unsigned char change : {1, 255}) {
            ByteVector damaged = bytes;
            damaged[at] ^= change;
            ASSERT_FALSE(load(damaged).second) << "byte " << at << " changed by " << int{change};
        }
    }

    // A paired link (the byte 1 and a tag) turned to another handle can close a ring of counted links: an instance
    // whose child is its own parent occurrence, or an assembly instance that places its parent. When damage right
    // after it refuses the load before the ring is checked, the ring must still go.
    std::size_t tried = 0;
    for (std::size_t at = 0; at + 9 <= bytes.size(); ++at) {
        // Looks for the byte 1 followed by a four-byte tag, low byte first, with a value from 1 to
        // 255. Other data can match by chance, which does no harm, as no damage may leave objects
        // behind.
        if (bytes[at] != 1 || bytes[at + 1] == 0 || bytes[at + 2] || bytes[at + 3] || bytes[at + 4]) continue;
        ++tried;
        for (std::uint32_t tag = 1; tag < 256; ++tag) {
            ByteVector damaged = bytes;
            const ByteVector bytesOfTag = Bytes().I32(static_cast<std::int32_t>(tag)).Get();
            std::copy(bytesOfTag.begin(), bytesOfTag.end(), damaged.begin() + static_cast<std::ptrdiff_t>(at) + 1);
            // Flips the byte right after the tag, so that reading may stop just after the turned
            // link was taken in.
            damaged[at + 5] ^= 255;
            ASSERT_FALSE(load(damaged).second) << "link at " << at << " turned to " << tag;
        }
    }
    // Guards the loop above: if the pattern no longer matched the stored form, it would pass
    // without having tried anything.
    EXPECT_GT(tried, 10u);
}

/// Whether an assembly below `top`, or `top` itself, holds itself. Each assembly is entered once.
bool HoldsItself(const OzmAssemblyPtr& top) {
    // The first set holds the assemblies on the current path, the second each one ever entered.
    // Meeting one on the path is a ring; meeting one already finished is just an assembly placed
    // twice.
    std::set<const OzmAssembly*> open, done;
    std::function<bool(const OzmAssembly&)> enter = [&](const OzmAssembly& assembly) {
        // This test must come before the next one. In top, middle, top the second visit finds top
        // in both sets, and asking the other set first would report no ring.
        if (open.contains(&assembly)) return true;
        if (!done.insert(&assembly).second) return false;
        open.insert(&assembly);
        for (const OzmAsmInstPtr& instance : assembly.GetChildAsmInstList()) {
            if (const OzmAssemblyPtr child = instance->GetChildAssembly(); child && enter(*child)) return true;
        }
        // Takes the assembly off the path, so that reaching it again from a neighbour does not
        // count as a ring.
        open.erase(&assembly);
        return false;
    };
    return enter(*top);
}

// Every reference that could name another object is turned to each of the others in turn: some of those make an
// instance place its own assembly, or one above it. Each such document is refused, and nothing it read outlives the
// load; whatever loads holds no assembly in itself.
TEST(AssemblyGraph, ADocumentInWhichAnAssemblyHoldsItselfIsRefused) {
    const TestModel model = GraphModel();
    const OzmAssemblyPtr top = AddAssembly(model), middle = AddAssembly(model), bottom = AddAssembly(model);
    for (const auto& [parent, child] : {std::pair(top, middle), std::pair(middle, bottom)}) {
        const OzmAsmInstPtr instance = model.Create<OzmAsmInst>();
        parent->AddChildAsmInst(instance);
        child->AddParentAsmInst(instance);
    }
    PlaceBody(model, bottom, AddBody(model));
    OzuMemFile file;
    // Only top is stored after the model; the other assemblies and the body are reached through
    // its placements.
    StoreDocument(file, model.Family(), {model.Model(), top});
    const ByteVector bytes = BytesOf(file);

    int refused = 0;
    // A list of one item: its count in eight bytes, then the item's tag.
    const ByteVector one = Bytes().I64(1).Get();
    for (std::size_t at = 0; at + 12 <= bytes.size(); ++at) {
        if (!std::equal(one.begin(), one.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at))) continue;
        const std::size_t item = at + one.size();
        // Accepts tags from 1 to 255 only, so that changing the one low byte is enough to name
        // another object.
        if (bytes[item] == 0 || bytes[item + 1] || bytes[item + 2] || bytes[item + 3]) continue;
        for (int tag = 1; tag < 256; ++tag) {
            ByteVector damaged = bytes;
            damaged[item] = static_cast<std::uint8_t>(tag);
            bool alive = false;
            {
                const TestModel loaded = GraphModel(new WatchedPlugin(&alive));
                BytesFile from(damaged);
                std::vector<OzmObjectPtr> roots;
                // When the load fails, the roots stay empty and the text says why, so the ring
                // check below runs only on a document that loaded.
                const std::string failure = FailureOf([&] { roots = LoadDocument(loaded, from, 1); });
                if (const auto loadedTop = roots.empty() ? nullptr : roots[0].DynamicCast<OzmAssembly>()) {
                    ASSERT_FALSE(HoldsItself(loadedTop)) << "item at " << item << " turned to " << tag;
                }
                // Counts only refusals with this very text; documents refused for another reason
                // add 0.
                refused += failure == "an assembly holds itself";
            }
            ASSERT_FALSE(alive) << "item at " << item << " turned to " << tag;
        }
    }
    // At least one turned reference must have closed a ring, otherwise the loop would not have
    // tested the refusal at all.
    EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace ozn::test
