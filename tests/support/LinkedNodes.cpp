/*
 * Sets real nodes, linked in five ways, beside a plain-data account of them, so that the two can
 * be compared. Edits name a Link, which WithHandles turns into the two handles concerned. Apply
 * makes one edit on the nodes and notes it in a NodeGraph, Collect drops from that graph what
 * nothing keeps alive, and HeldBy reads a graph from the nodes themselves. The hooks and the set
 * of instances are static, so all nodes share them.
 */
#include "support/LinkedNodes.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ozn/model/archive/OzmArchive.h"

namespace ozn::test {
namespace {

// The inner parentheses make a std::string first; hook + ' ' alone would be pointer arithmetic.
// The owner's id precedes the item's, as in "attach 1 2".
void Report(const char* hook, const LinkedNode* node, const LinkedNode* other = nullptr) {
    if (!LinkedNode::onHook) return;
    LinkedNode::onHook(hook + (' ' + std::to_string(node->id)) + (other ? ' ' + std::to_string(other->id) : ""));
}

bool IsRing(Link link) { return link != Link::Pair && link != Link::PairOwnsItem; }
// In these two links the owner keeps the item alive. RingOwnsOwner counts the other way: there the
// item keeps its owner.
bool OwnsItem(Link link) { return link == Link::RingOwnsItems || link == Link::PairOwnsItem; }

/// The nodes and all they keep alive, by id.
std::map<int, LinkedNode*> Reach(const std::vector<LinkedNodePtr>& roots) {
    std::map<int, LinkedNode*> reached;
    const std::function<void(LinkedNode*)> visit = [&](LinkedNode* node) {
        // emplace refuses an id it already has, which ends the walk at nodes met before, circles
        // included. Ids must therefore be unique, or a second node with the same id would be
        // passed over.
        if (!node || !reached.emplace(node->id, node).second) return;
        for (LinkedNode* child : node->Items(Link::RingOwnsItems)) visit(child);
        visit(node->part.GetRawPair());
        visit(node->used.GetRawPair());
    };
    for (const LinkedNodePtr& root : roots) visit(root.Get());
    return reached;
}

}  // namespace

OZN_DEFINE_TEST_CLASS(LinkedNode);
OZN_DEFINE_TEST_CLASS(NodeShelf);

void NodeObserver::OnPreChange(LinkedNode* node) {
    Report("change", node);
    node->PreChange();
}
void NodeObserver::OnPostAttach(LinkedNode* owner, LinkedNode* item) { Report("attach", owner, item); }
void NodeObserver::OnPreDetach(LinkedNode* node) { Report("predetach", node); }
void NodeObserver::OnPostDetach(LinkedNode* node) { Report("detach", node); }

LinkedNode::LinkedNode() { instances.insert(this); }
LinkedNode::~LinkedNode() { instances.erase(this); }

void LinkedNode::OnPreDelete() {
    Report("delete", this);
    OzmObject::OnPreDelete();
}

void LinkedNode::OnPreDeleteBySmartPtr() {
    Report("drop", this);
    OzmObject::OnPreDeleteBySmartPtr();
}

void LinkedNode::OnHandOverTo(OzmObject& successor) { static_cast<LinkedNode&>(successor).scratch = scratch; }

void LinkedNode::SetValue(std::int32_t newValue) {
    PreChange();
    value = newValue;
}

// Hands the visitor two member pointers, the owner's handle first and the item's second, so that a
// caller can apply them to different nodes. The visitor is compiled for all five links and must
// return the same type for each, because the return type here is deduced from those calls.
template <class Visit>
auto LinkedNode::WithHandles(Link link, Visit visit) {
    if (link == Link::RingOwnsItems) return visit(&LinkedNode::children, &LinkedNode::parent);
    if (link == Link::RingOwnsOwner) return visit(&LinkedNode::users, &LinkedNode::used);
    if (link == Link::Ring) return visit(&LinkedNode::members, &LinkedNode::group);
    if (link == Link::PairOwnsItem) return visit(&LinkedNode::part, &LinkedNode::whole);
    return visit(&LinkedNode::right, &LinkedNode::left);
}

// decltype of this->*ours is a reference, for which is_base_of would be false, so the reference is
// taken off first.
template <class Handle>
concept RingHandle = std::is_base_of_v<OzmRUH1ToNCore, std::remove_reference_t<Handle>>;

// In a ring, an item already held is moved and another is inserted; a null `before` stands for the
// end. A pair ignores `before`, and the item's id decides which end makes the link: item 4 is set
// from the owner, item 7 from its own side, so both ways get used and runs stay repeatable.
void LinkedNode::Add(Link link, LinkedNode& item, LinkedNode* before) {
    WithHandles(link, [&](auto ours, auto its) {
        if constexpr (RingHandle<decltype(this->*ours)>) {
            auto* position = before ? &(before->*its) : nullptr;
            if (item.Owner(link) == this) {
                (this->*ours).Move(position, &(item.*its));
            } else {
                (this->*ours).Insert(position, &(item.*its));
            }
        } else if (item.id % 2 == 0) {
            (this->*ours).Set(&(item.*its));
        } else {
            (item.*its).Set(&(this->*ours));
        }
    });
}

void LinkedNode::Leave(Link link, bool notify) {
    WithHandles(link, [&](auto, auto its) { (this->*its).Detach(notify); });
}

void LinkedNode::RemoveAll(Link link, bool notify) {
    WithHandles(link, [&](auto ours, auto) {
        if constexpr (RingHandle<decltype(this->*ours)>) {
            (this->*ours).RemoveAll(notify);
        } else {
            (this->*ours).Detach(notify);
        }
    });
}

std::vector<LinkedNode*> LinkedNode::Items(Link link) {
    std::vector<LinkedNode*> items;
    WithHandles(link, [&](auto ours, auto its) {
        if constexpr (RingHandle<decltype(this->*ours)>) {
            for (const LinkedNodePtr& item : (this->*ours).GetReadable()) items.push_back(item.Get());
            EXPECT_EQ((this->*ours).GetCount(), items.size());
            // The predecessor of the item after i must be i. With three items, i = 2 looks at item
            // 0; a lone item is its own predecessor; an empty ring skips the loop and so the
            // division.
            for (std::size_t i = 0; i < items.size(); ++i) {
                EXPECT_EQ((items[(i + 1) % items.size()]->*its).GetPrevAsRing().Get(), items[i]);
            }
        } else if ((this->*ours).IsPairSet()) {
            items.push_back((this->*ours).GetRawPair());
        }
        for (LinkedNode* item : items) EXPECT_EQ((item->*its).GetRawPair(), this);
    });
    return items;
}

LinkedNode* LinkedNode::Owner(Link link) {
    return WithHandles(link, [&](auto, auto its) { return (this->*its).GetRawPair(); });
}

void LinkedNode::SerializeContents(OzmArchive& ar) {
    if (ar.IsStoring()) {
        ar << id << value;
    } else {
        ar >> id >> value;
    }
    // Runs after id and value in both directions, so what it adds is read back from where it was
    // written.
    if (onSerialize) onSerialize(*this, ar);
}

void LinkedNode::SerializeRelations(OzmArchive& ar) {
    // Storing and loading share this loop, so the order of kLinks fixes the order in which the
    // archive gets the ends.
    for (Link link : kLinks) {
        WithHandles(link, [&](auto ours, auto its) {
            ar.Delay(this->*ours);
            ar.Delay(this->*its);
        });
    }
    ar.Delay(shelf);
}

NodeShelf::NodeShelf() = default;
NodeShelf::~NodeShelf() = default;

void NodeShelf::SerializeRelations(OzmArchive& ar) {
    OzmModel::SerializeRelations(ar);
    ar.Delay(nodes);
}

void NodeShelf::OnGetRelations(std::list<OzmObjectPtr>& related) {
    related.insert(related.end(), nodes.begin(), nodes.end());
}

void NodeShelf::OnDeleteRelations() { nodes.RemoveAll(true); }

LinkedNodePtr MakeNode(const TestModel& model, std::int32_t id) {
    LinkedNodePtr node = model.Create<LinkedNode>();
    node->id = id;
    return node;
}

NodeGraph NodeGraph::HeldBy(const std::vector<LinkedNodePtr>& roots) {
    NodeGraph graph;
    const std::map<int, LinkedNode*> nodes = Reach(roots);
    for (const auto& [id, node] : nodes) {
        EXPECT_TRUE(node->HasValidHeader());
        graph.values[id] = node->value;
        for (Link link : kLinks) {
            for (const LinkedNode* item : node->Items(link)) {
                // Items outside the set are left out, and testing first keeps operator[] from
                // creating an empty list.
                if (nodes.contains(item->id)) graph.items[{link, id}].push_back(item->id);
            }
        }
    }
    return graph;
}

// Repeats until a pass finds no new node, because an owner may come alive after its entry was
// passed. If root 1 owns 2 by PairOwnsItem and 2 owns 3 by RingOwnsItems, the ring entry sorts
// first: pass one adds 2, pass two adds 3, and pass three ends the loop.
void NodeGraph::Collect(const std::set<int>& roots) {
    std::set<int> alive = roots;
    for (std::size_t known = 0; known != alive.size();) {
        known = alive.size();
        for (const auto& [key, ids] : items) {
            for (int item : ids) {
                if (OwnsItem(key.first) && alive.contains(key.second)) alive.insert(item);
                if (key.first == Link::RingOwnsOwner && alive.contains(item)) alive.insert(key.second);
            }
        }
    }
    std::erase_if(values, [&](const auto& entry) { return !alive.contains(entry.first); });
    for (auto& entry : items) std::erase_if(entry.second, [&](int id) { return !alive.contains(id); });
    // Has to follow the removal of dead ids, which may empty a list; HeldBy records no empty ones,
    // so a leftover would spoil the comparison.
    std::erase_if(items,
                  [&](const auto& entry) { return entry.second.empty() || !alive.contains(entry.first.second); });
}

std::ostream& operator<<(std::ostream& out, const NodeGraph& graph) {
    for (const auto& [id, value] : graph.values) out << '\n' << id << " = " << value;
    for (const auto& [key, ids] : graph.items) {
        out << '\n' << key.second << " -" << static_cast<int>(key.first) << "-> " << testing::PrintToString(ids);
    }
    return out;
}

// Where an edit may destroy its operands, `expected` is changed first, as that needs their ids.
// Nodes that die stay in it until Collect runs. Of the 20 draws, 0 and 1 make a node, 2 to 4 drop
// a held one, 5 holds one, 6 and 7 set a value, 8 and 9 unlink, and the rest link.
void RandomNodeEdits::Apply(NodeGraph& expected, const std::vector<LinkedNodePtr>& roots) {
    // Raw pointers, so that an edit can release the last reference to its own operands.
    std::vector<LinkedNode*> nodes;
    {
        std::vector<LinkedNodePtr> all = roots;
        all.insert(all.end(), held.begin(), held.end());
        for (const auto& entry : Reach(all)) nodes.push_back(entry.second);
    }
    const std::size_t action = Below(20);
    if (nodes.size() < 2 || action < 2) {
        // The random part keeps ids from following the order of creation, and the serial tells
        // them apart: draw 37 with serial 5 gives 3700005.
        held.push_back(MakeNode(m_model, static_cast<int>(Below(1000)) * 100000 + ++m_serial));
        expected.values[held.back()->id] = 0;
        return;
    }

    const Link link = kLinks[Below(std::size(kLinks))];
    LinkedNode* owner = nodes[Below(nodes.size())];
    LinkedNode* item = nodes[Below(nodes.size())];
    // Counted links must run from the lower id to the higher. When the owner keeps the item, owner
    // 500001 and item 300002 change places; with RingOwnsOwner the item does the keeping, so the
    // test is reversed.
    if (OwnsItem(link) ? owner->id > item->id : link == Link::RingOwnsOwner && owner->id < item->id)
        std::swap(owner, item);
    const auto expectLeft = [&] {
        for (auto& [key, ids] : expected.items) {
            if (key.first == link) std::erase(ids, item->id);
        }
    };

    if (action < 5) {
        if (!held.empty()) held.erase(held.begin() + static_cast<std::ptrdiff_t>(Below(held.size())));
    } else if (action < 6) {
        held.emplace_back(item);
    } else if (action < 8) {
        item->SetValue(expected.values[item->id] = static_cast<int>(Below(1000)));
    } else if (action < 9) {
        expectLeft();
        item->Leave(link);
    } else if (action < 10) {
        expected.items.erase({link, owner->id});
        owner->RemoveAll(link);
    } else if (owner != item || link == Link::Ring || link == Link::Pair) {
        const std::vector<LinkedNode*> present = IsRing(link) ? owner->Items(link) : std::vector<LinkedNode*>();
        const std::size_t position = Below(present.size() + 1);
        LinkedNode* before = position < present.size() ? present[position] : nullptr;
        // Putting an item before itself changes no order, so `expected` stays as it is, though Add
        // is still called. Otherwise the item leaves its old list first: moving 3 before 1 in [1,
        // 2, 3] gives [1, 2], then [3, 1, 2].
        if (before != item) {
            expectLeft();
            std::vector<int>& ids = expected.items[{link, owner->id}];
            if (!IsRing(link)) ids.clear();
            ids.insert(before ? std::find(ids.begin(), ids.end(), before->id) : ids.end(), item->id);
        }
        owner->Add(link, *item, before);
    }
}

}  // namespace ozn::test
