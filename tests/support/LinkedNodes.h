#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ozn/model/relation/OzmRUH1To1.h"
#include "ozn/model/relation/OzmRUH1ToN.h"
#include "support/TestModel.h"

namespace ozn::test {

class LinkedNode;
class NodeShelf;
struct NodeObserver;
using LinkedNodePtr = OzmSmartPtr<LinkedNode>;

/// The relations of a LinkedNode, by shape and by the side that is counted.
enum class Link { RingOwnsItems, RingOwnsOwner, Ring, PairOwnsItem, Pair };
inline constexpr Link kLinks[] = {Link::RingOwnsItems, Link::RingOwnsOwner, Link::Ring, Link::PairOwnsItem, Link::Pair};

using ShelfRing = OzmRUH1ToN<OzmSmartPtr<NodeShelf, 0>, OzmSmartPtr<LinkedNode, 1>>;

/// A persistent class with both ends of every kind of relation.
class LinkedNode : public OzmObject {
    OZM_DECLARE_CLASS(LinkedNode, OzmObject);

public:
    template <int ownerCounted, int itemCounted>
    using Ring = OzmRUH1ToN<OzmSmartPtr<LinkedNode, ownerCounted>, OzmSmartPtr<LinkedNode, itemCounted>, NodeObserver>;
    template <int itemCounted>
    using Pair = OzmRUH1To1<OzmSmartPtr<LinkedNode, 0>, OzmSmartPtr<LinkedNode, itemCounted>, NodeObserver>;

    LinkedNode();

    /// Every instance there is.
    static inline std::set<LinkedNode*> instances;
    /// If set, hears of the observer's hooks ("change 1", "attach 1 2", "predetach 1", "detach 1") and of deletions
    /// ("delete 1", and "drop 1" for one by smart pointer).
    static inline std::function<void(const std::string&)> onHook;
    /// If set, runs within SerializeContents.
    static inline std::function<void(LinkedNode&, OzmArchive&)> onSerialize;

    void SetValue(std::int32_t newValue);
    /// A pair counts as a ring that holds one item at most.
    void Add(Link link, LinkedNode& item, LinkedNode* before = nullptr);
    void Leave(Link link, bool notify = true);
    void RemoveAll(Link link, bool notify = true);
    std::vector<LinkedNode*> Items(Link link);
    LinkedNode* Owner(Link link);
    void DeleteElement() { Leave(Link::RingOwnsItems); }

    void SerializeContents(OzmArchive& ar) override;
    void SerializeRelations(OzmArchive& ar) override;

    std::int32_t id = 0;
    std::int32_t value = 0;
    int scratch = 0;  ///< Not archived, but handed over.
    Ring<0, 1> children{this};
    Ring<0, 1>::PairRUH parent{this};
    Ring<1, 0> users{this};
    Ring<1, 0>::PairRUH used{this};
    Ring<0, 0> members{this};
    Ring<0, 0>::PairRUH group{this};
    Pair<1> part{this};
    Pair<1>::PairRUH whole{this};
    Pair<0> right{this};
    Pair<0>::PairRUH left{this};
    ShelfRing::PairRUH shelf{this};

protected:
    ~LinkedNode() override;
    void OnPreDelete() override;
    void OnPreDeleteBySmartPtr() override;

private:
    void OnHandOverTo(OzmObject& successor) override;
    template <class Visit>
    static auto WithHandles(Link link, Visit visit);
};

struct NodeObserver : OzmDefaultRUHObserver {
    static void OnPreChange(LinkedNode* node);
    static void OnPostAttach(LinkedNode* owner, LinkedNode* item);
    static void OnPreDetach(LinkedNode* node);
    static void OnPostDetach(LinkedNode* node);
};

/// A model, which undo restores in place, with a ring of nodes.
class NodeShelf : public OzmModel {
    OZM_DECLARE_CLASS(NodeShelf, OzmModel);

public:
    NodeShelf();
    void SerializeRelations(OzmArchive& ar) override;

    ShelfRing nodes{this};

protected:
    ~NodeShelf() override;
    void OnGetRelations(std::list<OzmObjectPtr>& related) override;
    void OnDeleteRelations() override;
};

LinkedNodePtr MakeNode(const TestModel& model, std::int32_t id);

/// Plain data that says the same as a set of nodes.
struct NodeGraph {
    /// The given nodes and all they keep alive, with the links among them.
    static NodeGraph HeldBy(const std::vector<LinkedNodePtr>& roots);
    /// Drops what the given nodes do not keep alive.
    void Collect(const std::set<int>& roots);
    bool operator==(const NodeGraph&) const = default;

    std::map<int, int> values;
    std::map<std::pair<Link, int>, std::vector<int>> items;  ///< By relation and owner; none is empty.
};
std::ostream& operator<<(std::ostream& out, const NodeGraph& graph);

/// Seeded edits of nodes. Counted links only lead to higher ids, so that they form no circle.
class RandomNodeEdits {
public:
    RandomNodeEdits(const TestModel& model, unsigned seed) : m_model(model), m_random(seed) {}

    /// Makes one edit among the held nodes, `roots` and what those keep alive, and the same edit in `expected`.
    void Apply(NodeGraph& expected, const std::vector<LinkedNodePtr>& roots = {});
    std::size_t Below(std::size_t n) { return m_random() % n; }

    std::vector<LinkedNodePtr> held;

private:
    const TestModel& m_model;
    std::mt19937 m_random;
    int m_serial = 0;
};

}  // namespace ozn::test
