/*
 * Checks an intrusive list whose nodes are base classes of its elements, with `Shelf` as the owner
 * and `Book` as the element. Random operations run side by side on a list and on a vector of
 * pointers and must agree after each step; two further tests cover refused calls and the unlinking
 * done by destructors. The two kinds of list let one book be in both at once, and the hooks of
 * kind 1 report through global variables, which a test has to set up and put back itself.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "ozn/model/relation/OzmLinkedList.h"
#include "support/ErrorLog.h"

namespace ozn {
namespace {

using test::FailureOf;

struct Shelf;
class Book;
struct Tracer;
template <int kind>
using List = OzmLinkedList<Shelf, Book, Tracer, kind>;

std::string g_trace;
// While this is set, each erase from a list of kind 1 throws before it is traced.
bool g_failErase = false;

/// Traces the lists of kind 1 only.
struct Tracer : OzmLinkedListNullObserver {
    using OzmLinkedListNullObserver::OnPostErase, OzmLinkedListNullObserver::OnPostInsert;
    using OzmLinkedListNullObserver::OnPreErase, OzmLinkedListNullObserver::OnPreInsert;
    using Node = OzmLinkedListNode<Shelf, Book, Tracer, 1>;

    // "in" or "out" tells whether the node belongs to a list at the moment of the hook, so the
    // trace shows on which side of the linking each hook runs.
    static void Note(const char* hook, Node* node) {
        g_trace += hook + std::string(node->GetLinkedList() ? "in " : "out ");
    }
    static void OnPreInsert(List<1>*, Node* node) { Note("pre-", node); }
    static void OnPostInsert(List<1>*, Node* node) { Note("post-", node); }
    static void OnPreErase(List<1>*, Node* node) {
        if (g_failErase) throw std::runtime_error("refused");
        Note("pre-", node);
    }
    static void OnPostErase(List<1>*, Node* node) { Note("post-", node); }
};

class Book : List<0>::Node, List<1>::Node {
public:
    // The node bases are private, so the conversion works only inside the class; `kind` picks
    // which of the two is returned.
    template <int kind>
    OzmLinkedListNode<Shelf, Book, Tracer, kind>* In() {
        return this;
    }
};

/// One list is a base and the other a member.
struct Shelf : List<0> {
    // Finds the owner of the member list `lent`. It answers with the shelf made last, so it is
    // right only while that is the one asked about.
    static Shelf* OnGetLinkedListOwnerByOffset(const List<1>*) { return lastMade; }
    static inline Shelf* lastMade = nullptr;
    Shelf() { lastMade = this; }

    List<1> lent;
};

TEST(LinkedList, RandomOperationsMatchAVector) {
    // A fixed seed, so a failing step comes back in the next run.
    std::mt19937 random(1);
    Shelf shelf;
    std::vector<Book> books(8);
    std::vector<Book*> expected;
    for (int step = 0; step < 2000; ++step) {
        Book* book = &books[random() % books.size()];
        // May equal the size, which stands for the end: with three books, 0 to 2 name a book to go
        // before and 3 gives a null position.
        const std::size_t index = random() % (expected.size() + 1);
        Book* before = index < expected.size() ? expected[index] : nullptr;
        const auto find = [&](Book* wanted) { return std::find(expected.begin(), expected.end(), wanted); };
        List<0>::Node* position = before ? before->In<0>() : nullptr;

        if (find(book) == expected.end()) {
            shelf.Insert(position, book->In<0>());
            expected.insert(find(before), book);
        } else if (step % 3 == 0) {
            const auto next = expected.erase(find(book));
            ASSERT_EQ(shelf.Erase(book->In<0>()), next == expected.end() ? shelf.GetDummyNode() : (*next)->In<0>());
        } else if (step % 3 == 1) {
            // Makes the book the first without changing the cyclic order: A, B, C with C chosen
            // becomes C, A, B.
            shelf.SetFirstElementAsRing(book->In<0>());
            std::rotate(expected.begin(), find(book), expected.end());
        } else if (book != before) {
            // Moving a book before itself is refused by the list, hence the condition. In the
            // vector the target is searched again after the erase, because it may have shifted: A
            // moved before C gives B, C and then B, A, C.
            shelf.Move(position, book->In<0>());
            expected.erase(find(book));
            expected.insert(find(before), book);
        }

        const OzmReadableLinkedList<List<0>> view(&shelf);
        ASSERT_EQ(std::vector<Book*>(view.begin(), view.end()), expected);
        ASSERT_EQ(view.size(), expected.size());
        ASSERT_EQ(shelf.GetLastNodeOwner(), expected.empty() ? nullptr : expected.back());
        const auto isOfStep = [&](const Book* candidate) { return (candidate - books.data()) % 3 == step % 3; };
        const auto first = std::find_if(expected.begin(), expected.end(), isOfStep);
        ASSERT_EQ(shelf.FindFirst(isOfStep), first == expected.end() ? nullptr : *first);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            List<0>::Node* node = expected[i]->In<0>();
            ASSERT_EQ(node->GetLinkedListOwner(), &shelf);
            ASSERT_EQ(node->GetPrevNodeOwner(), i == 0 ? nullptr : expected[i - 1]);
            // As a ring the last node is followed by the first, and a single node by itself.
            ASSERT_EQ(node->GetNextNodeAsRing(), expected[(i + 1) % expected.size()]->In<0>());
            ASSERT_EQ(node->GetNextNodeAsRing()->GetPrevNodeAsRing(), node);
        }
    }
}

TEST(LinkedList, RefusesMisuse) {
    Shelf shelf, other;
    Book ours, theirs, loose;
    shelf.Insert(nullptr, ours.In<0>());
    other.Insert(nullptr, theirs.In<0>());

    EXPECT_EQ(FailureOf([&] { shelf.Insert(nullptr, theirs.In<0>()); }), "pInserted->GetLinkedList() == NULL");
    EXPECT_EQ(FailureOf([&] { shelf.Insert(theirs.In<0>(), loose.In<0>()); }),
              "pPos == NULL || pPos->GetLinkedList() == this");
    EXPECT_EQ(FailureOf([&] { shelf.Erase(theirs.In<0>()); }), "pNode->m_pList == this");
    EXPECT_EQ(FailureOf([&] { shelf.Move(ours.In<0>(), ours.In<0>()); }), "pTarget != pPos");
    EXPECT_EQ(FailureOf([&] { shelf.Move(nullptr, theirs.In<0>()); }), "pTarget->GetLinkedList() == this");
    EXPECT_EQ(FailureOf([&] { shelf.GetDummyNode()->GetNextNodeAsRing(); }), "!IsDummyNode()");
    EXPECT_EQ(FailureOf([&] { *shelf.end(); }), "!m_pCurrentNode->IsDummyNode()");
    // None of the refused calls has changed the list.
    EXPECT_EQ(shelf.GetCount(), 1u);
}

TEST(LinkedList, DestructorsUnlinkWithTheHooksAndSurviveTheirFailure) {
    auto shelf = std::make_unique<Shelf>();
    auto first = std::make_unique<Book>();
    Book second;
    g_trace.clear();
    shelf->Insert(nullptr, first->In<0>());
    shelf->lent.Insert(nullptr, first->In<1>());
    EXPECT_EQ(first->In<1>()->GetLinkedListOwner(), shelf.get());
    // The book is in both lists when it dies, and its destructor has to leave both. The trace
    // shows the erase hooks of kind 1 running even then.
    first.reset();
    EXPECT_EQ(g_trace, "pre-out post-in pre-in post-out ");
    EXPECT_EQ(shelf->GetCount() + shelf->lent.GetCount(), 0u);

    shelf->lent.Insert(nullptr, second.In<1>());
    g_failErase = true;
    EXPECT_EQ(FailureOf([&] { shelf->lent.Clear(); }), "refused");
    // The hook still throws here. An exception leaving the destructor would end the program, so it
    // has to be held back, and the book must be unlinked all the same.
    shelf.reset();
    g_failErase = false;
    EXPECT_EQ(second.In<1>()->GetLinkedList(), nullptr);
}

}  // namespace
}  // namespace ozn
