#pragma once

#include "ozn/model/relation/OzmRUHCore.h"

namespace ozn {

template <class OwnerPtr, class ItemPtr, class Observer = OzmDefaultRUHObserver>
class OzmRUH1ToN;

template <class ItemPtr, class OwnerPtr, class Observer = OzmDefaultRUHObserver>
class OzmRUHNTo1;

/// The item's side of a one-to-many relation: a member of the item, and one node of its owner's ring.
/// See OzmRUH1ToN for how a relation is declared.
template <class Item, int nItemCounted, class Owner, int nOwnerCounted, class Observer>
class OzmRUHNTo1<OzmSmartPtr<Item, nItemCounted>, OzmSmartPtr<Owner, nOwnerCounted>, Observer> : public OzmRUHNTo1Core {
public:
    /// The owner's handle of the same relation.
    using PairRUH = OzmRUH1ToN<OzmSmartPtr<Owner, nOwnerCounted>, OzmSmartPtr<Item, nItemCounted>, Observer>;

    explicit OzmRUHNTo1(Item* pObject) : OzmRUHNTo1Core(pObject) {}
    ~OzmRUHNTo1() {
        if (IsPairSet()) DetachForDestructor(GetRelation());
    }

    /// Leaves the ring, if in one. Both objects are told of the change; the detach hooks run only with `bNotify`.
    /// Where the link held the last reference to the item or the owner, that object is deleted here.
    void Detach(bool bNotify) { OzmRUHNTo1Core::Detach(GetRelation(), bNotify); }

    /// The owner; null while detached.
    OzmSmartPtr<Owner, 1> GetPair() const { return OzmSmartPtr<Owner, 1>(GetRawPair()); }
    Owner* GetRawPair() const { return IsPairSet() ? GetPairRUH()->GetRawObject() : nullptr; }
    PairRUH* GetPairRUH() const { return static_cast<PairRUH*>(m_pzPairRUH); }

    /// The item; null for the anchor of a ring.
    OzmSmartPtr<Item, 1> GetObject() const { return OzmSmartPtr<Item, 1>(GetRawObject()); }
    Item* GetRawObject() const { return static_cast<Item*>(m_pObject); }

    /// The neighbours when the last item is followed by the first. They fail while detached.
    OzmSmartPtr<Item, 1> GetNextAsRing() const { return GetNextRUHAsRing()->GetObject(); }
    OzmSmartPtr<Item, 1> GetPrevAsRing() const { return GetPrevRUHAsRing()->GetObject(); }
    OzmRUHNTo1* GetNextRUHAsRing() const { return static_cast<OzmRUHNTo1*>(StepAsRing(true)); }
    OzmRUHNTo1* GetPrevRUHAsRing() const { return static_cast<OzmRUHNTo1*>(StepAsRing(false)); }

    /// The raw neighbours: the anchor beyond the ends of the ring, null while detached.
    OzmRUHNTo1* GetNextRUH() const { return static_cast<OzmRUHNTo1*>(m_pzNextRUH); }
    OzmRUHNTo1* GetPrevRUH() const { return static_cast<OzmRUHNTo1*>(m_pzPrevRUH); }

    /// Puts the handle between two neighbours and does nothing else: no counting, no undo record, no hooks.
    void Link(PairRUH* pzPairRUH, OzmRUHNTo1* pPrevRUH, OzmRUHNTo1* pNextRUH) {
        OzmRUHNTo1Core::Link(pzPairRUH, pPrevRUH, pNextRUH);
    }

    /// Not for SerializeRelations to call: that registers the handle with OzmArchive::Delay.
    void Serialize(OzmArchive& ar) { OzmRUHNTo1Core::Serialize(GetRelation(), &GetAnchor, ar); }
    static void Serialize(void* pHandle, OzmArchive& ar) { static_cast<OzmRUHNTo1*>(pHandle)->Serialize(ar); }

private:
    friend PairRUH;

    OzmRUHNTo1() : OzmRUHNTo1Core(nullptr) {}

    static OzmRUHNTo1Core* GetAnchor(OzmRUH1ToNCore* pzRing) {
        return static_cast<PairRUH*>(pzRing)->end().GetCurrentRUH();
    }
    static const OzmRUHRelation& GetRelation() {
        return OzmRUHHooks<Observer>::template s_zRelation<Owner, nOwnerCounted, Item, nItemCounted>;
    }
};

}  // namespace ozn

// The two sides are of no use apart.
#include "ozn/model/relation/OzmRUH1ToN.h"
