#pragma once

#include <cstdint>
#include <type_traits>
#include <typeinfo>

#include "ozn/Export.h"
#include "ozn/model/object/OzmObject.h"
#include "ozn/model/object/OzmSmartPtr.h"
#include "ozn/model/relation/OzmRUHObserver.h"
#include "ozn/utility/error/OzuGuard.h"

// The untyped machinery behind OzmRUH1ToN, OzmRUHNTo1 and OzmRUH1To1. Use those.

namespace ozn {

class OzmArchive;

/// Widens a pointer for writing it to an archive. An object without a header gets one.
OZN_API OzmSmartPtr<OzmObject, 1> OzaGetOzmObjectForRUHInternalUse(OzmObject* pObject);

/// A handle's template arguments as constant data, so that one compiled body serves every relation.
struct OzmRUHRelation {
    struct Side {
        bool bCounted;
        void (*pfnOnPreChange)(OzmObject*);
        void (*pfnOnPreDetach)(OzmObject*);
        void (*pfnOnPostDetach)(OzmObject*);
    };

    /// The owner of a ring, or the own object of a one-to-one handle.
    Side zFirst;
    /// The item of a ring, or the partner.
    Side zSecond;
    void (*pfnOnPreAttach)(OzmObject*, OzmObject*);
    void (*pfnOnPostAttach)(OzmObject*, OzmObject*);
};

/// Calls an observer's hooks with typed pointers.
template <class Observer>
struct OzmRUHHooks {
    template <class T>
    static T* Typed(OzmObject* pObject) {
        static_assert(std::is_base_of_v<OzmObject, T>);
        return static_cast<T*>(pObject);
    }
    template <class T>
    static void OnPreChange(OzmObject* pObject) {
        Observer::OnPreChange(Typed<T>(pObject));
    }
    template <class T>
    static void OnPreDetach(OzmObject* pObject) {
        Observer::OnPreDetach(Typed<T>(pObject));
    }
    template <class T>
    static void OnPostDetach(OzmObject* pObject) {
        Observer::OnPostDetach(Typed<T>(pObject));
    }
    template <class A, class B>
    static void OnPreAttach(OzmObject* pFirst, OzmObject* pSecond) {
        Observer::OnPreAttach(Typed<A>(pFirst), Typed<B>(pSecond));
    }
    template <class A, class B>
    static void OnPostAttach(OzmObject* pFirst, OzmObject* pSecond) {
        Observer::OnPostAttach(Typed<A>(pFirst), Typed<B>(pSecond));
    }

    template <class A, int a, class B, int b>
    static constexpr OzmRUHRelation s_zRelation = {{a != 0, &OnPreChange<A>, &OnPreDetach<A>, &OnPostDetach<A>},
                                                   {b != 0, &OnPreChange<B>, &OnPreDetach<B>, &OnPostDetach<B>},
                                                   &OnPreAttach<A, B>,
                                                   &OnPostAttach<A, B>};
};

class OzmRUH1ToNCore;
struct OzmRUHReferences;

/// One node of a ring.
class OZN_API OzmRUHNTo1Core {
public:
    OzmRUHNTo1Core(const OzmRUHNTo1Core&) = delete;
    OzmRUHNTo1Core& operator=(const OzmRUHNTo1Core&) = delete;

    /// Whether the handle is in a ring.
    bool IsPairSet() const { return m_pzPairRUH != nullptr; }

    /// Takes the handle out of its ring and does nothing else: no counting, no undo record, no hooks.
    void Unlink();

protected:
    explicit OzmRUHNTo1Core(OzmObject* pObject) : m_pObject(pObject) {}
    ~OzmRUHNTo1Core() = default;

    void Link(OzmRUH1ToNCore* pzPairRUH, OzmRUHNTo1Core* pPrevRUH, OzmRUHNTo1Core* pNextRUH);
    void Detach(const OzmRUHRelation& zRelation, bool bNotify);
    /// Detach(false) that gets there whatever the hooks throw.
    void DetachForDestructor(const OzmRUHRelation& zRelation) noexcept;
    using AnchorGetter = OzmRUHNTo1Core* (*)(OzmRUH1ToNCore*);
    void Serialize(const OzmRUHRelation& zRelation, AnchorGetter pfnGetAnchor, OzmArchive& ar);

    OzmRUHNTo1Core* StepAsRing(bool bForward) const {
        OZN_REQUIRE(m_pzPairRUH, "m_pzPairRUH != NULL");
        OzmRUHNTo1Core* pzNeighbour = bForward ? m_pzNextRUH : m_pzPrevRUH;
        if (pzNeighbour->m_pObject) return pzNeighbour;
        return bForward ? pzNeighbour->m_pzNextRUH : pzNeighbour->m_pzPrevRUH;
    }

    OzmObject* m_pObject;  ///< Null in the anchor of a ring.
    OzmRUH1ToNCore* m_pzPairRUH = nullptr;
    OzmRUHNTo1Core* m_pzPrevRUH = nullptr;
    OzmRUHNTo1Core* m_pzNextRUH = nullptr;

private:
    friend class OzmRUH1ToNCore;

    /// Returns the references that the link held.
    OzmRUHReferences LeaveRing(const OzmRUHRelation& zRelation);
    OzmRUHNTo1Core* FindReplacedRUH(const OzmRUHNTo1Core& zAnchor, const OzmArchive& ar) const;
};

/// The owner's end of a ring. The anchor is a member of the derived class, where it has the items' type.
class OZN_API OzmRUH1ToNCore {
public:
    OzmRUH1ToNCore(const OzmRUH1ToNCore&) = delete;
    OzmRUH1ToNCore& operator=(const OzmRUH1ToNCore&) = delete;

    std::uint64_t GetCount() const { return m_nCount; }
    /// Whether the ring has an item.
    bool IsPairSet() const { return m_nCount != 0; }

protected:
    using Node = OzmRUHNTo1Core;

    explicit OzmRUH1ToNCore(OzmObject* pObject) : m_pObject(pObject) {}
    ~OzmRUH1ToNCore() = default;

    void Open(Node& zAnchor) {
        zAnchor.m_pzPairRUH = this;
        zAnchor.m_pzPrevRUH = zAnchor.m_pzNextRUH = &zAnchor;
    }
    void Close(const OzmRUHRelation& zRelation, Node& zAnchor) noexcept;

    void Insert(const OzmRUHRelation& zRelation, Node& zNext, Node* pzPairRUH);
    void Move(const OzmRUHRelation& zRelation, Node& zNext, Node* pzPairRUH);
    void SetFirstElementAsRing(Node& zAnchor, Node* pzPairRUH);
    void RemoveAll(const OzmRUHRelation& zRelation, const Node& zAnchor, bool bNotify);
    void Serialize(const OzmRUHRelation& zRelation, Node& zAnchor, const std::type_info& zItemType, OzmArchive& ar);

    OzmObject* m_pObject;

private:
    friend class OzmRUHNTo1Core;

    void RequireOperands(const Node& zNext, const Node* pzPairRUH) const;
    void Enter(const OzmRUHRelation& zRelation, Node& zNext, Node& zItem);
    void Store(const OzmRUHRelation& zRelation, const Node& zAnchor, OzmArchive& ar) const;
    void Load(const OzmRUHRelation& zRelation, Node& zAnchor, const std::type_info& zItemType, OzmArchive& ar);

    std::uint64_t m_nCount = 0;
};

/// One end of a one-to-one link.
class OZN_API OzmRUH1To1Core {
public:
    OzmRUH1To1Core(const OzmRUH1To1Core&) = delete;
    OzmRUH1To1Core& operator=(const OzmRUH1To1Core&) = delete;

    bool IsPairSet() const { return m_pzPairRUH != nullptr; }

protected:
    explicit OzmRUH1To1Core(OzmObject* pObject) : m_pObject(pObject) {}
    ~OzmRUH1To1Core() = default;

    void Attach(const OzmRUHRelation& zRelation, OzmRUH1To1Core* pzPairRUH);
    void Detach(const OzmRUHRelation& zRelation, bool bNotify);
    /// Detach(false) that gets there whatever the hooks throw.
    void DetachForDestructor(const OzmRUHRelation& zRelation) noexcept;
    void Serialize(const OzmRUHRelation& zRelation, const std::type_info& zPairType, OzmArchive& ar);

    OzmObject* m_pObject;
    OzmRUH1To1Core* m_pzPairRUH = nullptr;

private:
    void Pair(const OzmRUHRelation& zRelation, OzmRUH1To1Core& zPartner);
    /// Returns the references that the pairing held, if there was one.
    OzmRUHReferences Unpair(const OzmRUHRelation& zRelation);
    void Store(const OzmRUHRelation& zRelation, OzmArchive& ar) const;
    void Load(const OzmRUHRelation& zRelation, const std::type_info& zPairType, OzmArchive& ar);
};

}  // namespace ozn
