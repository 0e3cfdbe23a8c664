#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <new>
#include <typeinfo>
#include <vector>

#include "ozn/model/relation/OzmRUHNTo1.h"

namespace ozn {

/// A position in the ring `R`; dereferencing gives a counted pointer to the item, and null at the end.
/// The item must stay in the ring, and alive, until the iterator has moved on.
template <class R>
class OzmRUH1ToNIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = typename R::ItemPtr;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = value_type;

    OzmRUH1ToNIterator() = default;
    explicit OzmRUH1ToNIterator(typename R::PairRUH* pCurrentRUH) : m_pCurrentRUH(pCurrentRUH) {}

    /// The item's handle; the anchor at the end.
    typename R::PairRUH* GetCurrentRUH() const { return m_pCurrentRUH; }

    value_type operator*() const {
        OZN_REQUIRE(m_pCurrentRUH, "m_pCurrentRUH != NULL");
        return m_pCurrentRUH->GetObject();
    }

    OzmRUH1ToNIterator& operator++() {
        OZN_REQUIRE(m_pCurrentRUH, "m_pCurrentRUH != NULL");
        m_pCurrentRUH = m_pCurrentRUH->GetNextRUH();
        return *this;
    }
    OzmRUH1ToNIterator operator++(int) {
        OzmRUH1ToNIterator zBefore = *this;
        ++*this;
        return zBefore;
    }

    bool operator==(const OzmRUH1ToNIterator&) const = default;

private:
    typename R::PairRUH* m_pCurrentRUH = nullptr;
};

/// A read-only view of the ring `R`. It dies with the owner's instance, so also at an undo that restores the owner.
template <class R>
class OzmReadableRUH1ToN {
public:
    using const_iterator = OzmRUH1ToNIterator<R>;
    using value_type = typename R::ItemPtr;

    explicit OzmReadableRUH1ToN(const R* pzRUH) : m_pzRUH(pzRUH) {}

    const_iterator begin() const { return m_pzRUH->begin(); }
    const_iterator end() const { return m_pzRUH->end(); }
    std::uint64_t size() const { return m_pzRUH->GetCount(); }
    bool empty() const { return size() == 0; }
    /// Null for an empty ring.
    value_type front() const { return m_pzRUH->front(); }
    value_type back() const { return m_pzRUH->back(); }
    /// The items as they are now, for a loop that changes the ring.
    std::vector<value_type> Snapshot() const { return m_pzRUH->Snapshot(); }

private:
    const R* m_pzRUH;
};

/// The owner's side of a one-to-many relation: a member of the owner that holds the ordered ring of its items.
///
/// The smart-pointer arguments only name the two classes and say, by a 1, which side each link keeps alive:
///
///     using PagesRUH = OzmRUH1ToN<OzmSmartPtr<Book, 0>, OzmSmartPtr<Page, 1>>;
///     PagesRUH m_zPagesRUH;                 // in Book, whose constructor passes it `this`
///     PagesRUH::PairRUH m_zBookRUH;         // in Page, likewise
///
///     m_zPagesRUH.Insert(nullptr, &pzPage->m_zBookRUH);
///     ar.Delay(m_zPagesRUH);                // in SerializeRelations, and likewise in Page
///
/// The classes and the observer may be incomplete where a handle is declared. A source that constructs, destroys
/// or uses one must see all three, so keep the constructors and destructors of both classes out of line, and give
/// the handles no default member initialiser.
template <class Owner, int nOwnerCounted, class Item, int nItemCounted, class Observer>
class OzmRUH1ToN<OzmSmartPtr<Owner, nOwnerCounted>, OzmSmartPtr<Item, nItemCounted>, Observer> : public OzmRUH1ToNCore {
public:
    /// The item's handle of the same relation.
    using PairRUH = OzmRUHNTo1<OzmSmartPtr<Item, nItemCounted>, OzmSmartPtr<Owner, nOwnerCounted>, Observer>;
    using ItemPtr = OzmSmartPtr<Item, 1>;
    using Readable = OzmReadableRUH1ToN<OzmRUH1ToN>;
    using const_iterator = OzmRUH1ToNIterator<OzmRUH1ToN>;

    explicit OzmRUH1ToN(Owner* pObject) : OzmRUH1ToNCore(pObject) { Open(m_zDummyRUH); }
    ~OzmRUH1ToN() { Close(PairRUH::GetRelation(), m_zDummyRUH); }

    /// Links an item before `pzPos` (null: at the end), taking it out of another ring first.
    /// An item of this ring keeps its place.
    void Insert(PairRUH* pzPos, PairRUH* pzPairRUH) {
        OzmRUH1ToNCore::Insert(PairRUH::GetRelation(), pzPos ? *pzPos : m_zDummyRUH, pzPairRUH);
    }

    /// Moves an item of this ring before `pzPos` (null: to the end). Only the owner is told.
    void Move(PairRUH* pzPos, PairRUH* pzPairRUH) {
        OzmRUH1ToNCore::Move(PairRUH::GetRelation(), pzPos ? *pzPos : m_zDummyRUH, pzPairRUH);
    }

    /// Rotates the ring so that the item comes first. Nobody is told, so undo does not record it.
    void SetFirstElementAsRing(PairRUH* pzPairRUH) { OzmRUH1ToNCore::SetFirstElementAsRing(m_zDummyRUH, pzPairRUH); }

    /// Detaches every item, first to last.
    void RemoveAll(bool bNotify) { OzmRUH1ToNCore::RemoveAll(PairRUH::GetRelation(), m_zDummyRUH, bNotify); }

    /// Calls DeleteElement on every item, first to last. The items live until all calls are done, unless there is no
    /// memory to hold them all: then each lives until its own call is done, and the deletion still reaches every item.
    void DeleteAllElement() {
        std::vector<ItemPtr> zItems;
        try {
            zItems = Snapshot();
        } catch (const std::bad_alloc&) {
            return DeleteAllElementInPlace();
        }
        for (const ItemPtr& pzItem : zItems) pzItem->DeleteElement();
        while (!zItems.empty()) zItems.pop_back();
    }

    OzmSmartPtr<Owner, 1> GetObject() const { return OzmSmartPtr<Owner, 1>(GetRawObject()); }
    Owner* GetRawObject() const { return static_cast<Owner*>(m_pObject); }

    /// Null for an empty ring, which makes GetFirstRUH the position of the front in either case.
    PairRUH* GetFirstRUH() const { return IsPairSet() ? m_zDummyRUH.GetNextRUH() : nullptr; }
    PairRUH* GetLastRUH() const { return IsPairSet() ? m_zDummyRUH.GetPrevRUH() : nullptr; }

    const_iterator begin() const { return const_iterator(m_zDummyRUH.GetNextRUH()); }
    const_iterator end() const { return const_iterator(const_cast<PairRUH*>(&m_zDummyRUH)); }
    /// Null for an empty ring.
    ItemPtr front() const { return m_zDummyRUH.GetNextRUH()->GetObject(); }
    ItemPtr back() const { return m_zDummyRUH.GetPrevRUH()->GetObject(); }
    Readable GetReadable() const { return Readable(this); }

    /// The items as they are now, for a loop that changes the ring.
    std::vector<ItemPtr> Snapshot() const {
        std::vector<ItemPtr> zItems;
        zItems.reserve(GetCount());
        for (const ItemPtr& pzItem : *this) zItems.push_back(pzItem);
        return zItems;
    }

    /// Not for SerializeRelations to call: that registers the handle with OzmArchive::Delay.
    /// Loading appends to what the ring holds.
    void Serialize(OzmArchive& ar) {
        OzmRUH1ToNCore::Serialize(PairRUH::GetRelation(), m_zDummyRUH, typeid(PairRUH), ar);
    }
    static void Serialize(void* pHandle, OzmArchive& ar) { static_cast<OzmRUH1ToN*>(pHandle)->Serialize(ar); }

private:
    /// Walks the ring itself, holding only the item under deletion and the one after it.
    void DeleteAllElementInPlace() {
        for (PairRUH* pAt = m_zDummyRUH.GetNextRUH(); pAt != &m_zDummyRUH;) {
            const ItemPtr pzItem = pAt->GetObject();
            PairRUH* pNext = pAt->GetNextRUH();
            const ItemPtr pzNext = pNext != &m_zDummyRUH ? pNext->GetObject() : nullptr;
            pzItem->DeleteElement();
            // A deletion may take other items out of the ring; then the walk starts again at the front.
            pAt = !pzNext || pNext->GetPairRUH() == this ? pNext : m_zDummyRUH.GetNextRUH();
        }
    }

    PairRUH m_zDummyRUH;
};

}  // namespace ozn
