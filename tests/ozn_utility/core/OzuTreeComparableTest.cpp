/*
 * Checks tree walking and node pairing on small trees built from a list of parent indices. Tree
 * answers the four navigation hooks from a flat vector, and the public walks under test are built
 * on those hooks. Comparator opens up the members the tests need to add, clear and list pairs.
 */
#include "ozn/utility/core/OzuTreeComparable.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/ErrorLog.h"

namespace ozn {
namespace {

using testing::ElementsAre;
using testing::Pair;

/// Node 0 is the root, and node i + 1 a child of node parents[i].
class Tree final : public OzuTreeComparableBase {
public:
    // Goes from the last node to the first and puts each at the head of its parent's list, so
    // siblings end up in ascending order. With {0, 0, 1, 3, 1}, node 5 and then node 3 go under
    // node 1, which gives 3, 5.
    explicit Tree(const std::vector<int>& parents) : m_nodes(parents.size() + 1) {
        for (std::size_t i = parents.size(); i > 0; --i) {
            Node& parent = m_nodes[parents[i - 1]];
            m_nodes[i].pParent = &parent;
            m_nodes[i].pSibling = std::exchange(parent.pChild, &m_nodes[i]);
        }
    }
    void* operator[](int index) const { return &m_nodes[index]; }

private:
    struct Node {
        void* pParent;
        void* pChild;
        void* pSibling;
    };

    void* OnGetRootNode() const override { return &m_nodes[0]; }
    void* OnGetFirstChildNode(void* pzNode) const override { return static_cast<Node*>(pzNode)->pChild; }
    void* OnGetNextSiblingNode(void* pzNode) const override { return static_cast<Node*>(pzNode)->pSibling; }
    void* OnGetParentNode(void* pzNode) const override { return static_cast<Node*>(pzNode)->pParent; }

    // Sized once and never resized, since the nodes point at each other.
    mutable std::vector<Node> m_nodes;
};

struct Comparator : OzuTreeComparatorBase {
    using OzuTreeComparatorBase::AddPairs;
    using OzuTreeComparatorBase::ClearNodePairs;

    std::vector<void*> UnpairedOf0(Tree& tree) const { return GetAllNonPairedNode(&tree, GetPairedNodeMap0To1()); }
};

TEST(TreeComparable, ListsChildrenAndDescendantsInOrder) {
    const Tree tree({0, 0, 1, 3, 1});
    EXPECT_THAT(tree.GetAllChildNode(tree[0]), ElementsAre(tree[1], tree[2]));
    EXPECT_THAT(tree.GetAllChildNodeRecursive(tree[0]), ElementsAre(tree[1], tree[3], tree[4], tree[5], tree[2]));
    EXPECT_THAT(tree.GetAllChildNodeRecursive(tree[3]), ElementsAre(tree[4]));
    EXPECT_EQ(tree.GetParentNode(tree[5]), tree[1]);
    EXPECT_EQ(test::FailureOf([&] { tree.GetAllChildNodeRecursive(nullptr); }), "pzNode!=NULL");
}

TEST(TreeComparable, WalksATreeDeeperThanTheCallStack) {
    std::vector<int> parents;
    // Every node is the only child of the one before, so the depth equals the node count.
    for (int i = 0; i < 200'000; ++i) parents.push_back(i);
    const Tree tree(parents);
    EXPECT_EQ(tree.GetAllChildNodeRecursive(tree.GetRootNode()).size(), parents.size());
}

TEST(TreeComparator, KeepsPairsBothWaysAndListsTheUnpaired) {
    Tree a({0, 0, 1});
    const Tree b({0, 0});
    Comparator comparator;
    // The second pair replaces a[1]'s partner in one direction, while b[1] still leads back to
    // a[1].
    comparator.AddPairs({{a[1], b[1]}, {a[1], b[2]}});
    EXPECT_EQ(comparator.FindPairNodeFromNode0(a[1]), b[2]);
    EXPECT_EQ(comparator.FindPairNodeFromNode1(b[1]), a[1]) << "a former partner is not forgotten";
    EXPECT_EQ(comparator.FindPairNodeFromNode1(a[1]), nullptr);
    // The root has no partner either, but is not listed.
    EXPECT_THAT(comparator.UnpairedOf0(a), ElementsAre(a[3], a[2]));

    // The three null pairs must be replaced, not appended to.
    std::vector<Comparator::NodePair> pairs(3);
    comparator.GetAllNodePairs(&pairs);
    EXPECT_THAT(pairs, ElementsAre(Pair(a[1], b[2])));
    comparator.ClearNodePairs();
    EXPECT_FALSE(comparator.IsPairedNode0(a[1]) || comparator.IsPairedNode1(b[2]));
}

}  // namespace
}  // namespace ozn
