/*
 * Exercises the handles that link LinkedNode objects into rings and pairs: hook order, ownership,
 * refusals, failing hooks, stored bytes and undo reloads. The fixture supplies a model and four
 * nodes, and its helpers turn a call into a trace of hooks or a node into bytes and back. The
 * random tests compare the live graph with a plain NodeGraph or with the number of living nodes.
 * LinkedNode::onHook and LinkedNode::instances are static, so a test that counts instances first
 * gives up the nodes of the fixture or takes them into account.
 */
#include <gmock/gmock.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/undo/OzmUndoArchiveMapper.h"
#include "support/ErrorLog.h"
#include "support/LinkedNodes.h"
#include "support/TestFiles.h"

namespace ozn::test {
namespace {

using testing::ElementsAre;

class RelationHandle : public testing::Test {
protected:
    // The hook is static and may capture a test's locals by reference. This body runs before the
    // members are destroyed, so the release of a to d can no longer call into a finished test.
    ~RelationHandle() override { LinkedNode::onHook = nullptr; }

    // Joins the hooks in the order they fire. The hook is set only around the action, so calls
    // between two traces leave no mark.
    template <class Action>
    static std::string HooksOf(Action action) {
        std::string trace;
        LinkedNode::onHook = [&](const std::string& hook) { trace += (trace.empty() ? "" : ", ") + hook; };
        action();
        LinkedNode::onHook = nullptr;
        return trace;
    }

    static std::vector<int> Ids(const std::vector<LinkedNode*>& nodes) {
        std::vector<int> ids;
        for (const LinkedNode* node : nodes) ids.push_back(node->id);
        return ids;
    }

    std::string Store(const LinkedNodePtr& top, bool compress = false) const {
        BytesFile file;
        OzmDocArchiveMapper mapper;
        OzmArchive ar(&file, OzmArchive::STORE, &mapper, model.Family(), OzmArchive::OZN_COMPATIBLE_MODE, {}, 4096,
                      compress);
        ar << top;
        ar.Close();
        return ContentOf(file);
    }

    LinkedNodePtr Load(const std::string& bytes) const {
        BytesFile file(bytes);
        OzmDocArchiveMapper mapper;
        OzmArchive ar(&file, OzmArchive::LOAD, &mapper, model.Family());
        return ar.ReadValue<LinkedNodePtr>();
    }

    // Declared before the nodes, so that it is destroyed after them.
    TestModel model;
    // These handles count as holders. A test sets one to nullptr when a link alone should keep the
    // node alive.
    LinkedNodePtr a = MakeNode(model, 1), b = MakeNode(model, 2), c = MakeNode(model, 3), d = MakeNode(model, 4);
};

TEST_F(RelationHandle, RandomEditsMatchPlainDataAndKeepExactlyWhatIsHeld) {
    // The instance count covers these nodes too, so they have to go before it can be compared.
    a = b = c = d = nullptr;
    for (unsigned seed = 1; seed <= 4; ++seed) {
        RandomNodeEdits edits(model, seed);
        NodeGraph expected;
        for (int step = 0; step < 600; ++step) {
            edits.Apply(expected);
            // The plain data has no reference counts. Collect reduces it to what the held ids keep
            // alive, and the real counts must arrive at the same set.
            std::set<int> heldIds;
            for (const LinkedNodePtr& node : edits.held) heldIds.insert(node->id);
            expected.Collect(heldIds);
            ASSERT_EQ(NodeGraph::HeldBy(edits.held), expected) << "seed " << seed << ", step " << step;
            // The graph is walked from the held nodes, so a leaked node would not show in it; the
            // instance count finds it.
            ASSERT_EQ(LinkedNode::instances.size(), expected.values.size());
        }
    }
    EXPECT_TRUE(LinkedNode::instances.empty());
}

TEST_F(RelationHandle, RingCallsItsHooksInOrder) {
    EXPECT_EQ(HooksOf([&] { a->children.Insert(nullptr, &c->parent); }), "change 1, change 3, attach 1 3");
    EXPECT_EQ(HooksOf([&] { a->children.Insert(nullptr, &c->parent); }), "");
    // Here c leaves the ring of a: the new owner and the item report first, then the old owner is
    // detached, and attach comes last.
    EXPECT_EQ(HooksOf([&] { b->children.Insert(nullptr, &c->parent); }),
              "change 2, change 3, change 1, predetach 1, detach 1, attach 2 3");
    b->children.Insert(nullptr, &d->parent);
    // A null position appends, so the ring of b is 3, 4 here. After this Move and the
    // SetFirstElementAsRing it reads 4, 3, and only the owner has reported a change.
    EXPECT_EQ(HooksOf([&] { b->children.Move(&d->parent, &c->parent); }), "change 2");
    EXPECT_EQ(HooksOf([&] { b->children.Move(&c->parent, &c->parent); }), "");
    EXPECT_EQ(HooksOf([&] { b->children.SetFirstElementAsRing(&d->parent); }), "");
    EXPECT_THAT(Ids(b->Items(Link::RingOwnsItems)), ElementsAre(4, 3));
    // With false, the predetach and detach hooks are left out; the calls with true below include
    // them.
    EXPECT_EQ(HooksOf([&] { d->parent.Detach(false); }), "change 4, change 2");
    // From here the ring is the only holder of c, so the removal ends with its deletion.
    c = nullptr;
    EXPECT_EQ(HooksOf([&] { b->children.RemoveAll(true); }),
              "change 3, predetach 3, change 2, detach 2, detach 3, delete 3");

    // Where the items hold the owner, it goes before the item's last hook.
    a->users.Insert(nullptr, &d->used);
    a = nullptr;
    EXPECT_EQ(HooksOf([&] { d->used.Detach(true); }), "change 4, predetach 4, change 1, detach 1, delete 1, detach 4");

    b->members.Insert(nullptr, &d->group);
    // The link to d does not keep b alive. Giving up the handle destroys b, and d is unlinked with
    // change hooks alone.
    EXPECT_EQ(HooksOf([&] { b = nullptr; }), "drop 2, change 4, change 2");
}

TEST_F(RelationHandle, PairCallsItsHooksInOrder) {
    EXPECT_EQ(HooksOf([&] { a->part.Set(&c->whole); }), "change 1, change 3, attach 1 3");
    EXPECT_EQ(HooksOf([&] { a->part.Set(&c->whole); }), "");
    EXPECT_EQ(HooksOf([&] { d->whole.Set(&b->part); }), "change 4, change 2, attach 4 2");
    c = nullptr;
    // Both old pairs, 1 with 3 and 4 with 2, are dissolved before the new one is attached. Node 3
    // has lost its last holder, yet it is deleted only after attach.
    EXPECT_EQ(HooksOf([&] { a->part.Set(&d->whole); }),
              "change 1, change 3, detach 3, change 4, change 2, detach 2, attach 1 4, delete 3");
    EXPECT_EQ(HooksOf([&] { a->part.Detach(false); }), "change 4");
    a->part.Set(&d->whole);
    d = nullptr;
    // Node 4 is deleted before the detach hook of node 1 runs, so that hook cannot rely on its
    // former partner.
    EXPECT_EQ(HooksOf([&] { a->part.Set(nullptr); }), "change 1, change 4, detach 4, delete 4, detach 1");
}

TEST_F(RelationHandle, DeleteAllElementKeepsTheItemsUntilAllAreDone) {
    a->children.Insert(nullptr, &b->parent);
    a->children.Insert(nullptr, &c->parent);
    b = c = nullptr;
    // Item 2 is not dropped until item 3 is detached as well, so a detach hook still finds the
    // other items alive.
    EXPECT_THAT(HooksOf([&] { a->children.DeleteAllElement(); }), testing::EndsWith("detach 3, drop 3, drop 2"));
    EXPECT_TRUE(a->children.GetReadable().empty());
    EXPECT_TRUE(a->children.GetReadable().front().IsNull());
}

TEST_F(RelationHandle, AnOldOwnerMayTakeTheNewNeighboursWithIt) {
    // d is moved from a, which only d holds, into the ring of b, behind c, which only a holds.
    a->users.Insert(nullptr, &d->used);
    a->children.Insert(nullptr, &c->parent);
    b->users.Insert(nullptr, &c->used);
    a = c = nullptr;
    // Taking d away from a destroys a, and c with it. c was the last item in the ring of b, just
    // where d is to go, so a neighbour looked up before the old link was cut would be gone.
    b->users.Insert(nullptr, &d->used);
    EXPECT_THAT(Ids(b->Items(Link::RingOwnsOwner)), ElementsAre(4));

    b = nullptr;
    // Only d holds b now, so RemoveAll destroys the very owner whose ring it is emptying. Node d
    // is the one instance left.
    d->used.GetRawPair()->users.RemoveAll(true);
    EXPECT_EQ(LinkedNode::instances.size(), 1u);
}

TEST_F(RelationHandle, RefusesMisuse) {
    a->children.Insert(nullptr, &c->parent);
    b->children.Insert(nullptr, &d->parent);
    const NodeGraph before = NodeGraph::HeldBy({a, b});

    EXPECT_EQ(FailureOf([&] { a->children.Insert(nullptr, nullptr); }), "pzPairRUH != NULL");
    EXPECT_EQ(FailureOf([&] { a->children.Insert(&d->parent, &b->parent); }),
              "pzPos == NULL || pzPos->m_pzPairRUH == this");
    EXPECT_EQ(FailureOf([&] { a->children.Move(nullptr, &d->parent); }), "pzPairRUH->m_pzPairRUH == this");
    EXPECT_EQ(FailureOf([&] { a->children.SetFirstElementAsRing(&d->parent); }), "pzPairRUH->m_pzPairRUH == this");
    EXPECT_EQ(FailureOf([&] { a->children.end().GetCurrentRUH()->Detach(true); }), "pPairRUH != NULL");
    EXPECT_EQ(FailureOf([&] { a->parent.GetNextAsRing(); }), "m_pzPairRUH != NULL");
    EXPECT_EQ(NodeGraph::HeldBy({a, b}), before);

    // The iterator stands on c. Once c is detached it has no way on, and advancing is refused.
    auto position = a->children.begin();
    c->parent.Detach(true);
    EXPECT_EQ(FailureOf([&] { *++position; }), "m_pCurrentRUH != NULL");
}

TEST_F(RelationHandle, AFailingHookLeavesLinksAndCountsInStep) {
    a = b = c = d = nullptr;
    RandomNodeEdits edits(model, 5);
    NodeGraph unused;
    // Throws when Below(8) gives 0, one of eight values, so edits break off at different points.
    // The delete and drop hooks are spared, since they tell of a node on its way out.
    LinkedNode::onHook = [&](const std::string& hook) {
        if (!hook.starts_with("delete") && !hook.starts_with("drop") && edits.Below(8) == 0)
            throw std::runtime_error(hook);
    };
    for (int step = 0; step < 1500; ++step) {
        try {
            // An edit cut short leaves a state that the plain data cannot predict, so it is taken
            // anew from the live graph at each step.
            edits.Apply(unused = NodeGraph::HeldBy(edits.held));
        } catch (const std::runtime_error&) {
        }
        // More instances than reachable nodes would mean a count left too high.
        ASSERT_EQ(NodeGraph::HeldBy(edits.held).values.size(), LinkedNode::instances.size());
    }
    edits.held.clear();
    EXPECT_TRUE(LinkedNode::instances.empty());
}

TEST_F(RelationHandle, ADocumentHoldsWhatTheTopKeepsAliveAndDropsOnlyOutsideLinks) {
    RandomNodeEdits edits(model, 6);
    NodeGraph expected = NodeGraph::HeldBy({a});
    for (int round = 0; round < 30; ++round) {
        for (int step = 0; step < 25; ++step) edits.Apply(expected, {a});
        // Hangs the last held node under a, so that the document has something to grow by; a is
        // not made its own child.
        if (!edits.held.empty() && edits.held.back() != a) a->children.Insert(nullptr, &edits.held.back()->parent);
        ASSERT_EQ(NodeGraph::HeldBy({Load(Store(a, round % 2 == 0))}), NodeGraph::HeldBy({a}));
    }
    EXPECT_GT(NodeGraph::HeldBy({a}).values.size(), 5u);
}

TEST_F(RelationHandle, DocumentForm) {
    a->children.Insert(nullptr, &b->parent);
    a->members.Insert(nullptr, &c->group);  // not in the document, nor is d
    a->part.Set(&b->whole);
    a->right.Set(&d->left);
    const std::string bytes = Store(a, /*compress=*/true);

    // The class is 1, a is 2 with its handles 3 to 13, b is 14 with its handles 15 to 25.
    const std::string relations = {9, 1, 16, 0, 0, 1, 22, 0, 0, 0,      /**/ 0, 0,  //
                                   8, 0, 0,  0, 0, 1, 9,  0, 0, /**/ 0, 0};
    ASSERT_THAT(bytes, testing::EndsWith(relations));

    // Overwrites one byte of the relations, counted from their start. They are 23 bytes long, so
    // offset 2 is the 21st byte from the end, the 16 in the table.
    const auto failureWith = [&](std::size_t offset, char byte) {
        std::string damaged = bytes;
        damaged[bytes.size() - relations.size() + offset] = byte;
        try {
            Load(damaged);
        } catch (const OzmArchiveException& e) {
            return "cause " + std::to_string(e.GetCause());
        } catch (const OzuException&) {
        }
        // The first load has used up its exception, so a second one fetches the message.
        return FailureOf([&] { Load(damaged); });
    };
    EXPECT_EQ(failureWith(2, 18), "cause 5");  // an item handle of another relation
    EXPECT_EQ(failureWith(2, 14), "cause 5");  // an object
    EXPECT_EQ(failureWith(6, 21), "cause 5");  // the same side of the pair
    EXPECT_EQ(failureWith(5, 2), "invalid tag");
}

TEST_F(RelationHandle, AnItemReloadedFromAnUndoArchiveTakesItsPlaceInTheRing) {
    for (const LinkedNodePtr& child : {b, c, d}) a->children.Insert(nullptr, &child->parent);
    const NodeGraph before = NodeGraph::HeldBy({a});
    LinkedNode* replaced = c.Get();
    BytesFile file;
    {
        OzmUndoArchiveMapper mapper;
        OzmArchive ar(&file, OzmArchive::STORE | OzmArchive::UNDO, &mapper, model.Family(),
                      OzmArchive::DERIVED_CLASS_MODE);
        ar << c;
        ar.Close();
    }
    file.Seek(0, OzuFile::FROM_BEGIN);
    {
        OzmUndoArchiveMapper mapper;
        OzmArchive ar(&file, OzmArchive::LOAD | OzmArchive::UNDO, &mapper, model.Family(),
                      OzmArchive::DERIVED_CLASS_MODE);
        // The new object is read into the existing header of c, so handles to c follow it. Its
        // relations come second, because they need the object in place.
        ar.SerializeRelationsAtOnce(ar.ReadXmObject(OzmObject::_GetOzmClass(), c.GetObjectHeader()).Get());
    }
    EXPECT_NE(c.Get(), replaced);
    EXPECT_FALSE(replaced->parent.IsPairSet());
    // Nothing owns the replaced object any more, so it is deleted by hand once its link is known
    // to be gone.
    delete static_cast<OzmObjectBase*>(replaced);
    EXPECT_EQ(NodeGraph::HeldBy({a}), before);
    // One count for c itself and one for the ring of a.
    EXPECT_EQ(c.GetObjectHeader()->GetRefCount(), 2);
}

TEST_F(RelationHandle, AnOwnerReloadedFromAnUndoArchiveTakesBackItsRing) {
    for (const LinkedNodePtr& child : {b, c, d}) a->children.Insert(nullptr, &child->parent);
    const NodeGraph before = NodeGraph::HeldBy({a});
    const std::vector<int> counts = {a.GetObjectHeader()->GetRefCount(), c.GetObjectHeader()->GetRefCount()};
    // The owner alone, and the owner with one of its items in the same step.
    const std::vector<std::vector<LinkedNodePtr*>> steps = {{&a}, {&a, &c}};
    for (const auto& reloaded : steps) {
        SCOPED_TRACE(reloaded.size());
        std::set<std::uint64_t> ids;
        for (const LinkedNodePtr* node : reloaded) ids.insert(node->GetObjectHeader()->GetID());
        // One record per object, as undo keeps them. All contents are read before any relations.
        std::vector<std::unique_ptr<BytesFile>> files;
        for (const LinkedNodePtr* node : reloaded) {
            files.push_back(std::make_unique<BytesFile>());
            OzmUndoArchiveMapper mapper;
            OzmArchive ar(files.back().get(), OzmArchive::STORE | OzmArchive::UNDO, &mapper, model.Family(),
                          OzmArchive::DERIVED_CLASS_MODE);
            ar << *node;
            ar.Close();
        }
        std::vector<LinkedNode*> replaced, successors;
        {
            // Declared before the archives, which point to them, so that they are destroyed later.
            std::vector<std::unique_ptr<OzmUndoArchiveMapper>> mappers;
            std::vector<std::unique_ptr<OzmArchive>> archives;
            for (std::size_t i = 0; i < reloaded.size(); ++i) {
                files[i]->Seek(0, OzuFile::FROM_BEGIN);
                mappers.push_back(std::make_unique<OzmUndoArchiveMapper>());
                archives.push_back(std::make_unique<OzmArchive>(files[i].get(), OzmArchive::LOAD | OzmArchive::UNDO,
                                                                mappers.back().get(), model.Family(),
                                                                OzmArchive::DERIVED_CLASS_MODE));
                archives.back()->SetUndoObjectIdSet(&ids);
                replaced.push_back(reloaded[i]->Get());
                successors.push_back(static_cast<LinkedNode*>(
                    archives.back()->ReadXmObject(OzmObject::_GetOzmClass(), reloaded[i]->GetObjectHeader()).Get()));
            }
            for (std::size_t i = 0; i < reloaded.size(); ++i) archives[i]->SerializeRelationsAtOnce(successors[i]);
        }
        // The successor takes over the items that are not reloaded. With a alone, none remains at
        // the old owner; with a and c, one does.
        EXPECT_EQ(replaced[0]->children.GetCount(), reloaded.size() - 1);  // what the step reloads itself
        for (std::size_t i = 0; i < reloaded.size(); ++i) {
            EXPECT_EQ(reloaded[i]->Get(), successors[i]);
            delete static_cast<OzmObjectBase*>(replaced[i]);
        }
        EXPECT_EQ(NodeGraph::HeldBy({a}), before);
        EXPECT_EQ(Ids(a->Items(Link::RingOwnsItems)), (std::vector<int>{2, 3, 4}));
        EXPECT_EQ(a.GetObjectHeader()->GetRefCount(), counts[0]);
        EXPECT_EQ(c.GetObjectHeader()->GetRefCount(), counts[1]);
    }
}

}  // namespace
}  // namespace ozn::test
