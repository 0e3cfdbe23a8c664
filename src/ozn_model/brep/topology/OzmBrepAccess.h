#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/brep/OzmBrep.h"
#include "ozn/model/representation/OzmCompRep.h"
#include "ozn_model/representation/NumberingRoom.h"

// What the sources of the B-rep classes share.

/// Defines what OZM_DECLARE_BREP_CLASS declares and every class does alike.
#define OZM_DEFINE_BREP_CLASS(Class)                                                                    \
    OzmCompRepPtr Class::FindBelongingCompRep() const try {                                             \
        const OzmCompRepScopePtr pzScope = FindBelongingCompRepScope();                                 \
        return pzScope ? pzScope->GetOwnerCompRep() : nullptr;                                          \
    } catch (...) {                                                                                     \
        RethrowLogged(#Class "::FindBelongingCompRep");                                                 \
    }                                                                                                   \
    OzmElementOwnerScopePtr Class::GetElementOwnerScope() const { return FindBelongingCompRepScope(); } \
    static_assert(true)

/// The same for OZM_DECLARE_BACK_NET_CLASS.
#define OZM_DEFINE_BACK_NET_CLASS(Class)                                                                     \
    OzmCompRepBackNet* Class::GetCompRepBackNet() const {                                                    \
        OzmCompRepScope* pzScope = m_zBackNetRUH.GetRawPair();                                               \
        return pzScope ? pzScope->GetBackNet() : nullptr;                                                    \
    }                                                                                                        \
    void Class::DetachFromCompRepBackNet() { m_zBackNetRUH.Detach(true); }                                   \
    void Class::OnPostSerialize(const OzmArchive& ar) try {                                                  \
        OzmElement::OnPostSerialize(ar);                                                                     \
        if (HasBackNetRings(ar, _GetOzmClass())) OzmCompRepBackNet::OnPostAttachToBackNet(Class##Ptr(this)); \
    } catch (...) {                                                                                          \
        RethrowLogged(#Class "::OnPostSerialize");                                                           \
    }                                                                                                        \
    void Class::OnPreDeleteThisWithoutThrowEvent() try {                                                     \
        OzmElement::OnPreDeleteThisWithoutThrowEvent();                                                      \
        OzmCompRepBackNet::OnPreDetachFromBackNet(Class##Ptr(this));                                         \
    } catch (...) {                                                                                          \
        RethrowLogged(#Class "::OnPreDeleteThisWithoutThrowEvent");                                          \
    }                                                                                                        \
    OZM_DEFINE_BREP_CLASS(Class)

namespace ozn {

/// Whether the archive holds the back net as relations. Older documents have lists in the scope's record.
inline bool HasBackNetRings(const OzmArchive& ar, const OzmRuntimeClass* pzClass) {
    return ar.IsUndoing() || ar.SchemaMajor(pzClass) >= 5;
}

namespace brep {

template <class T>
void DelayBackNetHandle(OzmArchive& ar, T& zElement) {
    if (HasBackNetRings(ar, T::_GetOzmClass())) ar.Delay(*zElement.GetBackNetRUH());
}

template <class Enum>
void SerializeFlag(OzmArchive& ar, Enum& eFlag) {
    if (ar.IsStoring()) {
        ar << static_cast<std::int32_t>(eFlag);
    } else {
        eFlag = static_cast<Enum>(ar.ReadValue<std::int32_t>());
    }
}

template <class Value>
void SerializeValue(OzmArchive& ar, Value& zValue) {
    if (ar.IsStoring()) {
        ar << zValue;
    } else {
        ar >> zValue;
    }
}

template <class Handle>
void DeletePair(const Handle& zHandle) {
    if (zHandle.IsPairSet()) zHandle.GetRawPair()->DeleteElement();
}

/// The scope of the element at the other end of a link, if there is one.
template <class Handle>
OzmCompRepScopePtr ScopeOfPair(const Handle& zHandle) {
    return zHandle.IsPairSet() ? zHandle.GetRawPair()->FindBelongingCompRepScope() : nullptr;
}

/// The scope of a shell or loop.
template <class BackNetHandle, class OwnerHandle>
OzmCompRepScopePtr ScopeOfPart(const BackNetHandle& zBackNetRUH, const OwnerHandle& zOwnerRUH) {
    return zBackNetRUH.IsPairSet() ? zBackNetRUH.GetPair() : ScopeOfPair(zOwnerRUH);
}

/// The scope of a face use or edge use. A shared element outside the back net is not asked: it would ask its uses.
template <class OwnerHandle, class SharedHandle>
OzmCompRepScopePtr ScopeOfUse(const OwnerHandle& zOwnerRUH, const SharedHandle& zSharedRUH) {
    if (zOwnerRUH.IsPairSet()) return ScopeOfPair(zOwnerRUH);
    return zSharedRUH.IsPairSet() ? zSharedRUH.GetRawPair()->GetBackNetRUH()->GetPair() : nullptr;
}

/// The scope of a face, topological surface, edge or vertex.
template <class BackNetHandle, class UseRing>
OzmCompRepScopePtr ScopeOfShared(const BackNetHandle& zBackNetRUH, const UseRing& zUsesRUH) {
    if (zBackNetRUH.IsPairSet()) return zBackNetRUH.GetPair();
    if (OzmCompRepScopePtr pzScope = zUsesRUH.GetRawObject()->GetOwnerCompRepScope()) return pzScope;
    for (const auto& pzUse : zUsesRUH) {
        if (OzmCompRepScopePtr pzScope = pzUse->FindBelongingCompRepScope()) return pzScope;
    }
    return nullptr;
}

/// The operations of one relation. Failures carry the names of the owner's members, which follow from the two class
/// names: "OzmBrepVolume::RemoveShell" fails with "IsSetShell(pzShell)".
template <class Owner, int nOwnerCounted, class Item, int nItemCounted, class Observer>
class Relation {
    using Ring = OzmRUH1ToN<OzmSmartPtr<Owner, nOwnerCounted>, OzmSmartPtr<Item, nItemCounted>, Observer>;
    using Handle = typename Ring::PairRUH;
    using ItemPtr = OzmSmartPtr<Item, 1>;

public:
    constexpr Relation(
        OzmRUH1ToN<OzmSmartPtr<Owner, nOwnerCounted>, OzmSmartPtr<Item, nItemCounted>, Observer> Owner::*pRing,
        Handle Item::*pHandle, const char* pszNameSuffix = "")
        : m_pRing(pRing), m_pHandle(pHandle), m_pszNameSuffix(pszNameSuffix) {}

    Handle* HandleOf(const ItemPtr& pzItem) const { return pzItem ? &(pzItem.Get()->*m_pHandle) : nullptr; }

    void Insert(Owner* pOwner, const ItemPtr& pzPos, const ItemPtr& pzItem) const try {
        RequireItem(pzItem);
        if constexpr (nOwnerCounted != 0) {
            OZN_REQUIRE(!pOwner->GetOwnerCompRepScope(), ("!IsIsolated" + KindOf<Owner>() + "()").c_str());
        }
        if constexpr (std::is_same_v<Item, OzmBrepShell>) {
            // A shell that had an id is numbered afresh where it joins, which needs room to note what the numbering
            // visits; the link's pre-attach hook makes it here, so that it lasts until the numbering after the link.
            if (pzItem->GetId() >= 0) {
                const NumberingRoomPlace zPlace;
                return (pOwner->*m_pRing).Insert(HandleOf(pzPos), HandleOf(pzItem));
            }
        }
        (pOwner->*m_pRing).Insert(HandleOf(pzPos), HandleOf(pzItem));
    } catch (...) {
        RethrowNamed("Insert");
    }

    void Add(Owner* pOwner, const ItemPtr& pzItem) const try { Insert(pOwner, nullptr, pzItem); } catch (...) {
        RethrowNamed("Add");
    }

    bool IsSet(const Owner* pOwner, const ItemPtr& pzItem) const try {
        RequireItem(pzItem);
        return HandleOf(pzItem)->GetRawPair() == pOwner;
    } catch (...) {
        RethrowNamed("IsSet");
    }

    void Remove(Owner* pOwner, const ItemPtr& pzItem) const try {
        RequireIsSet(pOwner, pzItem);
        HandleOf(pzItem)->Detach(true);
    } catch (...) {
        RethrowNamed("Remove");
    }

    void RemoveAll(Owner* pOwner) const try { (pOwner->*m_pRing).RemoveAll(true); } catch (...) {
        RethrowNamed("RemoveAll");
    }

    void SetFirst(Owner* pOwner, const ItemPtr& pzItem) const try {
        RequireIsSet(pOwner, pzItem);
        (pOwner->*m_pRing).SetFirstElementAsRing(HandleOf(pzItem));
    } catch (...) {
        RethrowNamed("SetFirst", "AsRing");
    }

private:
    template <class T>
    static std::string KindOf() {
        return T::_GetOzmClass()->GetClassName().substr(std::string_view("OzmBrep").size());
    }
    std::string LogName(const char* pszVerb) const {
        return Owner::_GetOzmClass()->GetClassName() + "::" + pszVerb + KindOf<Item>() + m_pszNameSuffix;
    }
    /// Passes on the failure being handled, logged under the call's name; when there is no memory for the name, under
    /// a fixed one, so that what the caller gets is the library's error all the same.
    [[noreturn]] void RethrowNamed(const char* pszVerb, const char* pszMore = "") const {
        std::string strName;
        try {
            strName = LogName(pszVerb) + pszMore;
        } catch (...) {
            strName.clear();
        }
        RethrowLogged(strName.empty() ? "OzmBrepAccess" : strName.c_str());
    }
    static void RequireItem(const ItemPtr& pzItem) {
        OZN_REQUIRE(pzItem, ("!pz" + KindOf<Item>() + ".IsNull()").c_str());
    }
    void RequireIsSet(const Owner* pOwner, const ItemPtr& pzItem) const {
        OZN_REQUIRE(IsSet(pOwner, pzItem),
                    ("IsSet" + KindOf<Item>() + m_pszNameSuffix + "(pz" + KindOf<Item>() + ")").c_str());
    }

    Ring Owner::*m_pRing;
    Handle Item::*m_pHandle;
    const char* m_pszNameSuffix;
};

}  // namespace brep

struct OzmBrepAccess {
    static constexpr brep::Relation kVolumeShells{&OzmBrepVolume::m_zShellsRUH, &OzmBrepShell::m_zVolumeRUH};
    static constexpr brep::Relation kShellTFaces{&OzmBrepShell::m_zTFacesRUH, &OzmBrepTFace::m_zShellRUH};
    static constexpr brep::Relation kFaceTFaces{&OzmBrepFace::m_zTFacesRUH, &OzmBrepTFace::m_zFaceRUH};
    static constexpr brep::Relation kFaceLoops{&OzmBrepFace::m_zLoopsRUH, &OzmBrepLoop::m_zFaceRUH};
    static constexpr brep::Relation kLoopTEdges{&OzmBrepLoop::m_zTEdgesRUH, &OzmBrepTEdge::m_zLoopRUH};
    static constexpr brep::Relation kEdgeTEdges{&OzmBrepEdge::m_zTEdgesRUH, &OzmBrepTEdge::m_zEdgeRUH};
    static constexpr brep::Relation kVertexTVertices{&OzmBrepVertex::m_zTVerticesRUH, &OzmBrepTVertex::m_zVertexRUH};
    static constexpr brep::Relation kTSurfaceFaces{&OzmBrepTSurface::m_zFacesRUH, &OzmBrepFace::m_zTSurfaceRUH};
    static constexpr brep::Relation kTSurfaceTEdges{&OzmBrepTSurface::m_zTEdgesRUH, &OzmBrepTEdge::m_zTSurfaceRUH,
                                                    "ForNoxInternalUse"};
};

}  // namespace ozn
