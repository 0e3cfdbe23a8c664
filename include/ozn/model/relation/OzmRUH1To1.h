#pragma once

#include <typeinfo>

#include "ozn/model/relation/OzmRUHCore.h"

namespace ozn {

template <class ObjectPtr, class PairPtr, class Observer = OzmDefaultRUHObserver>
class OzmRUH1To1;

/// One side of a one-to-one relation: a member of an `A`, paired with the mirrored handle in a `B`.
///
/// A side marked 1 is kept alive by the pairing, with one reference whichever handle made it.
/// It is declared like an OzmRUH1ToN, with `PairRUH` as the type of the other side.
template <class A, int nCountedA, class B, int nCountedB, class Observer>
class OzmRUH1To1<OzmSmartPtr<A, nCountedA>, OzmSmartPtr<B, nCountedB>, Observer> : public OzmRUH1To1Core {
public:
    using PairRUH = OzmRUH1To1<OzmSmartPtr<B, nCountedB>, OzmSmartPtr<A, nCountedA>, Observer>;

    explicit OzmRUH1To1(A* pObject) : OzmRUH1To1Core(pObject) {}
    ~OzmRUH1To1() {
        if (IsPairSet()) DetachForDestructor(GetRelation());
    }

    /// Attach, or Detach(true) for null. Does nothing when that is the partner already.
    void Set(PairRUH* pzPairRUH) {
        if (pzPairRUH == m_pzPairRUH) return;
        if (pzPairRUH) {
            Attach(pzPairRUH);
        } else {
            Detach(true);
        }
    }

    /// Pairs the two handles and cuts their earlier partners loose, which may delete those.
    void Attach(PairRUH* pzPairRUH) { OzmRUH1To1Core::Attach(GetRelation(), pzPairRUH); }

    /// Unpairs, which may delete either object. Without `bNotify` the only hook called is the partner's OnPreChange.
    void Detach(bool bNotify) { OzmRUH1To1Core::Detach(GetRelation(), bNotify); }

    /// The partner; null while unpaired.
    OzmSmartPtr<B, 1> GetPair() const { return OzmSmartPtr<B, 1>(GetRawPair()); }
    B* GetRawPair() const { return IsPairSet() ? GetPairRUH()->GetRawObject() : nullptr; }
    PairRUH* GetPairRUH() const { return static_cast<PairRUH*>(m_pzPairRUH); }

    OzmSmartPtr<A, 1> GetObject() const { return OzmSmartPtr<A, 1>(GetRawObject()); }
    A* GetRawObject() const { return static_cast<A*>(m_pObject); }

    /// Not for SerializeRelations to call: that registers the handle with OzmArchive::Delay.
    /// Loading an unpaired state leaves a pairing in place.
    void Serialize(OzmArchive& ar) { OzmRUH1To1Core::Serialize(GetRelation(), typeid(PairRUH), ar); }
    static void Serialize(void* pHandle, OzmArchive& ar) { static_cast<OzmRUH1To1*>(pHandle)->Serialize(ar); }

private:
    static const OzmRUHRelation& GetRelation() {
        return OzmRUHHooks<Observer>::template s_zRelation<A, nCountedA, B, nCountedB>;
    }
};

}  // namespace ozn
