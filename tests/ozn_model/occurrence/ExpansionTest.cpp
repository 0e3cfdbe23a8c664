// Lazily built trees against a model in which every placement is a full copy from the start.
#include <gtest/gtest.h>

#include <list>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <vector>

#include "support/Documents.h"
#include "support/ModelDump.h"
#include "support/TestTrees.h"

namespace ozn::test {
namespace {

constexpr int kTrees = 4;
const std::string kKeys[] = {"A", "B"};

/// An occurrence together with the instance that places it.
struct Node {
    // The node this one was copied from, null for a root. It points to the direct source, not to
    // the far end of the chain, so an edit at any stage between reaches the copies.
    const Node* base = nullptr;
    // False for a placement made directly, whose instance is new and has no values to take over;
    // true for the copies passed down from the source's children.
    bool inheritsValues = false;
    std::optional<int> rep;
    // A missing key falls through to the base, while a key with an empty optional is cancelled and
    // hides the base's value.
    std::map<std::string, std::optional<int>> values;
    // A list keeps its nodes at their addresses when others come and go, which the base pointers
    // rely on.
    std::list<Node> children;

    // Ends at the latest at a root, because EagerTrees gives each root a representation.
    int UsedRep() const { return rep ? *rep : base->UsedRep(); }
    std::optional<int> Value(const std::string& key) const {
        if (values.contains(key)) return values.at(key);
        return inheritsValues ? base->Value(key) : std::nullopt;
    }
    // True for the node itself and for whatever was copied from it, directly or through further
    // copies.
    bool Mirrors(const Node* other) const { return this == other || (base && base->Mirrors(other)); }

    void AddCopyOf(const Node& source, bool inherits) {
        Node& copy = children.emplace_back();
        copy.base = &source;
        copy.inheritsValues = inherits;
        for (const Node& child : source.children) copy.AddCopyOf(child, true);
    }
    template <class Visit>
    void ForEach(Visit visit) {
        visit(*this);
        for (Node& child : children) child.ForEach(visit);
    }
};

class EagerTrees {
public:
    EagerTrees() {
        for (int i = 0; i < kTrees; ++i) roots[i].rep = i;
    }

    // Adds the copy to the parent and then repeats it in each node based on the parent. If tree 2
    // places tree 1 and tree 3 places tree 2, a child added to tree 1's root goes to its copy in
    // tree 2 and from there to the copy in tree 3.
    void Place(Node& parent, const Node& source, bool inherits = false) {
        parent.AddCopyOf(source, inherits);
        for (Node* derived : Select([&](const Node& node) { return node.base == &parent; })) {
            Place(*derived, parent.children.back(), true);
        }
    }

    void Prune(const Node& pruned) {
        // Collected before anything is removed, since Mirrors follows base pointers that removal
        // would leave dangling. Copies of a node below the pruned one lie below copies of the
        // pruned one, so no remaining node loses its base.
        const std::vector<Node*> gone = Select([&](const Node& node) { return node.Mirrors(&pruned); });
        const std::set<const Node*> lookup(gone.begin(), gone.end());
        for (Node& root : roots) {
            // ForEach visits a node before its children, so doomed children are gone before the
            // walk would step into them.
            root.ForEach(
                [&](Node& node) { node.children.remove_if([&](Node& child) { return lookup.contains(&child); }); });
        }
    }

    Node roots[kTrees];

private:
    template <class Accept>
    std::vector<Node*> Select(Accept accept) {
        std::vector<Node*> found;
        for (Node& root : roots) {
            root.ForEach([&](Node& node) {
                if (accept(node)) found.push_back(&node);
            });
        }
        return found;
    }
};

// Writes a tree as text, with a child's values in front of it: tree 2 holding tree 0 with A set to
// 5 gives "rep2(A=5 rep0())". The overload for occurrences must keep to the same format.
std::string Expand(const Node& node) {
    std::string text = "rep" + std::to_string(node.UsedRep()) + '(';
    for (const Node& child : node.children) {
        for (const std::string& key : kKeys) {
            if (child.Value(key)) text += key + '=' + std::to_string(*child.Value(key)) + ' ';
        }
        text += Expand(child);
    }
    return text + ')';
}

std::string Expand(const OzmOccurrencePtr& occurrence) {
    // Component ids start at 1 for the trees that the fixture adds, the oracle's representations
    // at 0.
    const int rep = occurrence->GetUsedRepresentation()->GetOwnerComponent()->GetComponentID() - 1;
    std::string text = "rep" + std::to_string(rep) + '(';
    for (const OzmOccInstPtr& instance : occurrence->GetChildOccInstList()) {
        std::set<OzmPropertyKey> keys;
        instance->GetPropertyContainer()->CollectAllPropertyKey(&keys);
        // The ways to ask for properties have to agree: a cancelled key may neither be collected
        // nor return a value.
        EXPECT_EQ(instance->HasProperties(), !keys.empty());
        for (const std::string& key : kKeys) {
            std::int32_t value = 0;
            EXPECT_EQ(instance->GetIntegerProperty(key, &value), keys.contains(key));
            if (keys.contains(key)) text += key + '=' + std::to_string(value) + ' ';
        }
        text += Expand(instance->GetChildOccurrence());
    }
    return text + ')';
}

OzmOccTreePtr TreeOf(const TestModel& model, int index) {
    std::vector<OzmComponentPtr> components;
    model->CollectAllComponentInModel(&components);
    // Relies on components being listed in the order in which they were added. The first tree
    // stays the right one after a clone has joined the same component.
    return components.at(index)->GetFirstOccTree();
}

class Expansion : public testing::TestWithParam<int> {
protected:
    Expansion() {
        // Tree i gets the same place in both models as in the oracle, which TreeOf and the
        // representation numbers depend on.
        for (int i = 0; i < kTrees; ++i) AddTree(read), AddTree(unread);
    }

    int Below(std::size_t limit) { return static_cast<int>(random() % limit); }

    /// Makes one edit, somewhere in a tree, to the oracle and to both models.
    void Edit() {
        // Tree 0 is left out, as there is no earlier tree to place in it; it stays empty.
        const int tree = 1 + Below(kTrees - 1);
        Node* node = &oracle.roots[tree];
        std::vector<int> path;
        // Goes one level deeper with a chance of three in four, so edits also land inside copies
        // and not just at the roots.
        while (!node->children.empty() && Below(4) != 0) {
            path.push_back(Below(node->children.size()));
            node = &*std::next(node->children.begin(), path.back());
        }
        const auto onBoth = [&](auto edit) {
            for (const TestModel* model : {&read, &unread}) edit(*model, OccurrenceAt(TreeOf(*model, tree), path));
        };
        const std::string& key = kKeys[Below(2)];
        const int number = Below(100);
        const int other = Below(tree);  // A tree holds earlier ones only, and so never itself.

        // A root has no instance above it to prune or give a property, so an empty path leads to
        // placing a tree.
        switch (path.empty() ? 0 : Below(7)) {
            case 0:
            case 1:
                oracle.Place(*node, oracle.roots[other]);
                return onBoth([&](auto& model, auto at) { at->AddChildOccurrenceFromOccTree(TreeOf(model, other)); });
            case 2:
                oracle.Prune(*node);
                return onBoth([](auto&, auto at) { at->GetParentOccInst()->Prune(); });
            case 3:
                node->values[key] = number;
                return onBoth([&](auto&, auto at) { at->GetParentOccInst()->SetIntegerProperty(key, number); });
            case 4:
                node->values[key] = std::nullopt;
                return onBoth([&](auto&, auto at) { at->GetParentOccInst()->CancelProperty(key); });
            case 5: {
                const bool visible = node->Value(key).has_value();
                // A key that is cancelled already is left alone. Dropping the cancel would let a
                // value show that the base gains later.
                if (visible) node->values.erase(key);
                // With A=5 here and A=3 in the base, erasing the 5 would uncover the 3, so the
                // removal must leave a cancel behind.
                if (node->Value(key)) node->values[key] = std::nullopt;
                return onBoth([&](auto&, auto at) { EXPECT_EQ(at->GetParentOccInst()->RemoveProperty(key), visible); });
            }
            default:
                node->rep = other;
                return onBoth([&](auto& model, auto at) {
                    at->SetRepresentation(OccurrenceAt(TreeOf(model, other))->GetRepresentation());
                });
        }
    }

    void ExpectExpansion(const TestModel& model) {
        for (int i = 0; i < kTrees; ++i) ASSERT_EQ(Expand(OccurrenceAt(TreeOf(model, i))), Expand(oracle.roots[i]));
    }

    std::mt19937 random{static_cast<std::uint32_t>(GetParam())};
    EagerTrees oracle;
    // Compared with the oracle in full after every fifth edit, so later edits meet trees that are
    // already expanded.
    TestModel read;
    // Gets the same edits but is not compared until the end, so its copies may still be unbuilt
    // when it is saved.
    TestModel unread;
};

TEST_P(Expansion, IsThatOfEagerCopiesWhetherReadSavedOrCloned) {
    for (int i = 1; i <= 50; ++i) {
        Edit();
        if (i % 5 == 0) {
            // A failed ASSERT returns from ExpectExpansion alone; this wrapper ends the test as
            // well.
            ASSERT_NO_FATAL_FAILURE(ExpectExpansion(read)) << "after edit " << i;
        }
    }

    TestModel loaded;
    LoadModel(loaded, SaveModel(unread));
    // The stored forms are compared before the loaded model is walked, since reading children
    // builds them.
    EXPECT_EQ(Dump(loaded, Detail::Stored), Dump(unread, Detail::Stored));
    ExpectExpansion(loaded);

    const OzmOccTreePtr top = TreeOf(unread, kTrees - 1);
    const OzmOccTreePtr clone =
        top->CreateCloneIntoComponent(top->GetOwnerComponent(), OccurrenceAt(top)->GetRepresentation(), nullptr);
    EXPECT_EQ(Expand(OccurrenceAt(clone)), Expand(oracle.roots[kTrees - 1]));
    // Cloning must leave the source tree and the others as they were.
    ExpectExpansion(unread);
}

INSTANTIATE_TEST_SUITE_P(Seeds, Expansion, testing::Range(0, 6));

/// The occurrence that a chain of assemblies reaches `depth` levels down its first children, expanding on the way.
OzmOccurrencePtr FirstDown(const OzmOccTreePtr& tree, int depth) {
    OzmOccurrencePtr occurrence = OccurrenceAt(tree);
    for (int level = 0; level < depth && occurrence; ++level) {
        const auto children = occurrence->GetChildOccInstList();
        occurrence = children.empty() ? nullptr : children.front()->GetChildOccurrence();
    }
    return occurrence;
}

TEST(DeepExpansion, EveryLevelOfAChainOfAssembliesGetsWhatItsBottomGains) {
    // Each assembly places the one before; some are expanded before others above them, some only afterwards.
    const TestModel model;
    std::vector<OzmOccTreePtr> chain{AddTree(model)};
    for (int i = 1; i < 7; ++i) chain.push_back(AddTree(model, {chain.back()}));
    // Assembly i reaches the bottom tree i levels down, so each of these walks expands its chain
    // completely.
    for (const int expanded : {3, 6, 1}) ASSERT_TRUE(FirstDown(chain[expanded], expanded));

    OccurrenceAt(chain[0])->AddChildOccurrenceFromOccTree(AddTree(model));
    OccurrenceAt(chain[0])->AddChildOccurrenceFromOccTree(AddTree(model));
    for (int i = 0; i < 7; ++i) {
        const OzmOccurrencePtr bottom = FirstDown(chain[i], i);
        ASSERT_TRUE(bottom) << "assembly " << i;
        EXPECT_EQ(bottom->GetChildOccInstList().size(), 2u) << "assembly " << i;
        // Level i + 1 holds the trees just added, which are empty, so one level further there must
        // be nothing.
        EXPECT_FALSE(FirstDown(chain[i], i + 2)) << "assembly " << i;
    }
}

}  // namespace
}  // namespace ozn::test
