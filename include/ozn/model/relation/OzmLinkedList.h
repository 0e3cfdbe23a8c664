#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>

#include "ozn/Export.h"
#include "ozn/utility/error/OzuGuard.h"

namespace ozn {

/// The hooks that a list calls with itself and the node concerned. An observer derives from this and adds the
/// overloads it acts on (`using OzmLinkedListNullObserver::OnPreInsert;` keeps the default for the other lists).
struct OZN_API OzmLinkedListNullObserver {
    static void OnPreInsert(const void* /*pList*/, const void* /*pNode*/) {}
    static void OnPostInsert(const void* /*pList*/, const void* /*pNode*/) {}
    static void OnPreErase(const void* /*pList*/, const void* /*pNode*/) {}
    static void OnPostErase(const void* /*pList*/, const void* /*pNode*/) {}
    static void OnPreMove(const void* /*pList*/, const void* /*pNode*/) {}
    static void OnPostMove(const void* /*pList*/, const void* /*pNode*/) {}
};

template <class Owner, class Item, class Observer = OzmLinkedListNullObserver, int kind = 0>
class OzmLinkedList;

/// The base, public or not, that makes `Item` an item of an OzmLinkedList. `kind` tells apart two nodes of one item.
///
/// A node that is destroyed leaves its list. By then its item is gone, so an item whose observer looks at it
/// calls Detach in its own destructor.
template <class Owner, class Item, class Observer = OzmLinkedListNullObserver, int kind = 0>
class OzmLinkedListNode {
public:
    using LinkedList = OzmLinkedList<Owner, Item, Observer, kind>;

    constexpr OzmLinkedListNode() = default;
    OzmLinkedListNode(const OzmLinkedListNode&) = delete;
    OzmLinkedListNode& operator=(const OzmLinkedListNode&) = delete;
    ~OzmLinkedListNode() {
        if (m_pList) m_pList->EraseWithoutFailing(this);
    }

    /// Null while unlinked.
    LinkedList* GetLinkedList() const { return m_pList; }
    Owner* GetLinkedListOwner() const { return LinkedList::OnGetLinkedListOwner(m_pList); }
    /// The item that this node is part of. Not for the dummy node.
    Item* GetLinkedListNodeOwner() const { return OnGetLinkedListNodeOwner(this); }

    bool IsDummyNode() const {
        OZN_REQUIRE(m_pList, "m_pList != NULL");
        return this == m_pList->GetDummyNode();
    }

    /// Leaves the list, if there is one.
    void Detach() {
        if (m_pList) m_pList->Erase(this);
    }

    /// The raw neighbours; either may be the dummy node.
    OzmLinkedListNode* GetNextNode() const { return m_pNextNode; }
    OzmLinkedListNode* GetPrevNode() const { return m_pPrevNode; }

    /// The neighbouring items; null beyond the ends of the list.
    Item* GetNextNodeOwner() const { return GetItemOrNull(m_pNextNode); }
    Item* GetPrevNodeOwner() const { return GetItemOrNull(m_pPrevNode); }

    /// The neighbours when the last item is followed by the first.
    OzmLinkedListNode* GetNextNodeAsRing() const { return StepAsRing(&OzmLinkedListNode::m_pNextNode); }
    OzmLinkedListNode* GetPrevNodeAsRing() const { return StepAsRing(&OzmLinkedListNode::m_pPrevNode); }

    static Item* OnGetLinkedListNodeOwner(const OzmLinkedListNode* pNode) {
        static_assert(std::is_base_of_v<OzmLinkedListNode, Item>);
        return (Item*)pNode;  // Only this form of cast reaches down from a private base.
    }

private:
    friend LinkedList;

    static Item* GetItemOrNull(const OzmLinkedListNode* pNode) {
        OZN_REQUIRE(pNode, "m_pList != NULL");
        return pNode->IsDummyNode() ? nullptr : pNode->GetLinkedListNodeOwner();
    }

    OzmLinkedListNode* StepAsRing(OzmLinkedListNode* OzmLinkedListNode::*pLink) const {
        OZN_ASSERT(!IsDummyNode());
        OzmLinkedListNode* pNode = this->*pLink;
        return pNode->IsDummyNode() ? pNode->*pLink : pNode;
    }

    void DoDetach() {
        m_pPrevNode->m_pNextNode = m_pNextNode;
        m_pNextNode->m_pPrevNode = m_pPrevNode;
        m_pList = nullptr;
        m_pPrevNode = m_pNextNode = nullptr;
    }

    LinkedList* m_pList = nullptr;
    OzmLinkedListNode* m_pPrevNode = nullptr;
    OzmLinkedListNode* m_pNextNode = nullptr;
};

/// A position in an OzmLinkedList; dereferencing gives a pointer to the item.
template <class List>
class OzmLinkedListIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = typename List::ItemType*;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = value_type;

    OzmLinkedListIterator() = default;
    explicit OzmLinkedListIterator(typename List::Node* pNode) : m_pCurrentNode(pNode) {}

    value_type operator*() const {
        OZN_REQUIRE(m_pCurrentNode, "m_pCurrentNode != NULL");
        OZN_ASSERT(!m_pCurrentNode->IsDummyNode());
        return m_pCurrentNode->GetLinkedListNodeOwner();
    }

    OzmLinkedListIterator& operator++() {
        OZN_REQUIRE(m_pCurrentNode, "m_pCurrentNode != NULL");
        m_pCurrentNode = m_pCurrentNode->GetNextNode();
        return *this;
    }
    OzmLinkedListIterator operator++(int) {
        OzmLinkedListIterator zBefore = *this;
        ++*this;
        return zBefore;
    }

    bool operator==(const OzmLinkedListIterator&) const = default;

private:
    typename List::Node* m_pCurrentNode = nullptr;
};

/// An intrusive doubly linked list, closed to a ring by a dummy node. It allocates nothing and owns no item.
///
/// `Owner` derives from the list, publicly or not. An owner that holds it as a member instead, and wants to be found
/// from it, declares `static Owner* OnGetLinkedListOwnerByOffset(const OzmLinkedList*)`.
/// A position is the node to insert before; null means the end.
template <class Owner, class Item, class Observer, int kind>
class OzmLinkedList {
public:
    using Node = OzmLinkedListNode<Owner, Item, Observer, kind>;
    using ItemType = Item;
    using const_iterator = OzmLinkedListIterator<OzmLinkedList>;

    OzmLinkedList() {
        m_zDummyNode.m_pList = this;
        m_zDummyNode.m_pPrevNode = m_zDummyNode.m_pNextNode = &m_zDummyNode;
    }
    OzmLinkedList(const OzmLinkedList&) = delete;
    OzmLinkedList& operator=(const OzmLinkedList&) = delete;
    ~OzmLinkedList() {
        while (m_nCount != 0) EraseWithoutFailing(GetFirstNode());
        m_zDummyNode.DoDetach();
    }

    void Insert(Node* pPos, Node* pInserted) {
        OZN_REQUIRE(pInserted, "pInserted != NULL");
        OZN_REQUIRE(!pInserted->m_pList, "pInserted->GetLinkedList() == NULL");
        RequirePosition(pPos);
        Observer::OnPreInsert(this, pInserted);
        InsertNodeImpl(pPos, pInserted);
        Observer::OnPostInsert(this, pInserted);
    }

    /// Returns the node that followed: the dummy node after the last item.
    Node* Erase(Node* pNode) {
        OZN_REQUIRE(pNode, "pNode != NULL");
        OZN_ASSERT(!IsDummyNode(pNode));
        Observer::OnPreErase(this, pNode);
        Node* pNext = pNode->m_pNextNode;
        EraseNodeImpl(pNode);
        Observer::OnPostErase(this, pNode);
        return pNext;
    }

    /// Erases a node of this list without calling a hook.
    void EraseUnobserved(Node* pNode) noexcept { EraseNodeImpl(pNode); }

    void Move(Node* pPos, Node* pTarget) {
        OZN_REQUIRE(pTarget, "pTarget != NULL");
        OZN_ASSERT(pTarget != pPos);
        OZN_ASSERT(pTarget->GetLinkedList() == this);
        RequirePosition(pPos);
        Observer::OnPreMove(this, pTarget);
        EraseNodeImpl(pTarget);
        InsertNodeImpl(pPos, pTarget);
        Observer::OnPostMove(this, pTarget);
    }

    void Clear() try {
        while (m_nCount != 0) Erase(GetFirstNode());
    } catch (...) {
        RethrowLogged("Clear");
    }

    /// Rotates the ring so that `pTarget` comes first. No hook is called.
    void SetFirstElementAsRing(Node* pTarget) {
        OZN_REQUIRE(pTarget, "pTarget != NULL");
        OZN_ASSERT(pTarget->GetLinkedList() == this);
        if (pTarget == &m_zDummyNode) return;
        EraseNodeImpl(&m_zDummyNode);
        InsertNodeImpl(pTarget, &m_zDummyNode);
    }

    bool IsDummyNode(const Node* pNode) const {
        OZN_ASSERT(pNode->m_pList == this);
        return pNode == &m_zDummyNode;
    }

    std::uint64_t GetCount() const { return m_nCount; }

    Node* GetDummyNode() const { return const_cast<Node*>(&m_zDummyNode); }
    /// The dummy node when the list is empty.
    Node* GetFirstNode() const { return m_zDummyNode.m_pNextNode; }
    Node* GetLastNode() const { return m_zDummyNode.m_pPrevNode; }
    /// Null when the list is empty.
    Item* GetFirstNodeOwner() const { return m_zDummyNode.GetNextNodeOwner(); }
    Item* GetLastNodeOwner() const { return m_zDummyNode.GetPrevNodeOwner(); }

    Owner* GetLinkedListOwner() const { return OnGetLinkedListOwner(this); }

    const_iterator begin() const { return const_iterator(GetFirstNode()); }
    const_iterator end() const { return const_iterator(GetDummyNode()); }

    /// The first item, in order, that `accept` takes, or null. Unlike a walk with iterators, it does not check each
    /// node against the end of the list, which reads the node's link to its list: of the items it passes, a lookup
    /// reads only what `accept` looks at and the links to the next.
    template <class Accept>
    Item* FindFirst(Accept accept) const {
        for (const Node* pNode = GetFirstNode(); pNode != &m_zDummyNode; pNode = pNode->m_pNextNode) {
            if (Item* pItem = pNode->GetLinkedListNodeOwner(); accept(pItem)) return pItem;
        }
        return nullptr;
    }

    static Owner* OnGetLinkedListOwner(const OzmLinkedList* pList) {
        if constexpr (std::is_base_of_v<OzmLinkedList, Owner>) {
            return (Owner*)pList;  // Only this form of cast reaches down from a private base.
        } else {
            return pList ? Owner::OnGetLinkedListOwnerByOffset(pList) : nullptr;
        }
    }

private:
    friend Node;

    void RequirePosition(const Node* pPos) const {
        OZN_REQUIRE(!pPos || pPos->m_pList == this, "pPos == NULL || pPos->GetLinkedList() == this");
    }

    void InsertNodeImpl(Node* pPos, Node* pNode) {
        Node* pNext = pPos ? pPos : &m_zDummyNode;
        pNode->m_pList = this;
        pNode->m_pPrevNode = pNext->m_pPrevNode;
        pNode->m_pNextNode = pNext;
        pNext->m_pPrevNode->m_pNextNode = pNode;
        pNext->m_pPrevNode = pNode;
        ++m_nCount;
    }

    void EraseNodeImpl(Node* pNode) {
        pNode->DoDetach();
        --m_nCount;
    }

    /// For destructors: the node leaves the list whatever the hooks do.
    void EraseWithoutFailing(Node* pNode) noexcept {
        bool bErased = false;
        try {
            Observer::OnPreErase(this, pNode);
            EraseNodeImpl(pNode);
            bErased = true;
            Observer::OnPostErase(this, pNode);
        } catch (...) {
            ClearCaught("OzmLinkedList::Erase", "ignore unexpected exception");
            if (!bErased) EraseNodeImpl(pNode);
        }
    }

    Node m_zDummyNode;
    std::uint64_t m_nCount = 0;
};

/// A read-only view of a list; it must not outlive the list.
template <class List>
class OzmReadableLinkedList {
public:
    using const_iterator = typename List::const_iterator;
    using value_type = typename const_iterator::value_type;

    explicit OzmReadableLinkedList(const List* pList) : m_pList(pList) {}

    const_iterator begin() const { return m_pList->begin(); }
    const_iterator end() const { return m_pList->end(); }
    std::uint64_t size() const { return m_pList->GetCount(); }
    bool empty() const { return size() == 0; }

private:
    const List* m_pList;
};

}  // namespace ozn
