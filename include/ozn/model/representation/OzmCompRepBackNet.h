#pragma once

#include <tuple>
#include <type_traits>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/relation/OzmRUH1ToN.h"
#include "ozn/model/representation/OzmRUHObserverForBackNet.h"

namespace ozn {

struct OzmCompRepScopeToElementRUHObserverForBackNet;

struct OzmCompRepBackNetDef {
    template <class X>
    using Ring =
        OzmRUH1ToN<OzmSmartPtr<OzmCompRepScope, 0>, OzmSmartPtr<X, 0>, OzmCompRepScopeToElementRUHObserverForBackNet>;
};

/// Lists, kind by kind, the B-rep elements that belong to one representation, however they are reached. It keeps none
/// of them alive, and an element is in at most one back net.
///
/// Editing the B-rep keeps it up to date. An element that is removed from its owner stays listed until it is deleted
/// or destroyed, or joins another representation. `X` is one of the seven kinds.
class OZN_API OzmCompRepBackNet : public OzmCompRepBackNetDef {
    template <class X>
    using Position = std::type_identity_t<OzmSmartPtr<X, 1>>;

public:
    Ring<OzmBrepVolume>::Readable GetBrepVolumeList() const { return m_zVolumeRUH.GetReadable(); }
    Ring<OzmBrepShell>::Readable GetBrepShellList() const { return m_zShellRUH.GetReadable(); }
    Ring<OzmBrepFace>::Readable GetBrepFaceList() const { return m_zFaceRUH.GetReadable(); }
    Ring<OzmBrepTSurface>::Readable GetBrepTSurfaceList() const { return m_zTSurfaceRUH.GetReadable(); }
    Ring<OzmBrepLoop>::Readable GetBrepLoopList() const { return m_zLoopRUH.GetReadable(); }
    Ring<OzmBrepEdge>::Readable GetBrepEdgeList() const { return m_zEdgeRUH.GetReadable(); }
    Ring<OzmBrepVertex>::Readable GetBrepVertexList() const { return m_zVertexRUH.GetReadable(); }

    /// Lists the element before `pzPos` (null: at the end); one that is listed here keeps its place. It leaves another
    /// back net without a notice to the plug-in.
    template <class X>
    void InsertElement(const Position<X>& pzPos, const OzmSmartPtr<X, 1>& pzElement) {
        GetRing<X>().Insert(HandleOf(pzPos), HandleOf(pzElement));
    }
    template <class X>
    void MoveElement(const Position<X>& pzPos, const OzmSmartPtr<X, 1>& pzElement) {
        GetRing<X>().Move(HandleOf(pzPos), HandleOf(pzElement));
    }
    /// Rotates the list. Undo does not record that.
    template <class X>
    void SetFirstElementAsRing(const OzmSmartPtr<X, 1>& pzElement) {
        GetRing<X>().SetFirstElementAsRing(HandleOf(pzElement));
    }

    /// The neighbours of a listed element, where the last is followed by the first.
    OzmBrepVolumePtr GetNextVolume(const OzmBrepVolumePtr& pzVolume) const;
    OzmBrepVolumePtr GetPrevVolume(const OzmBrepVolumePtr& pzVolume) const;
    OzmBrepShellPtr GetNextShell(const OzmBrepShellPtr& pzShell) const;
    OzmBrepShellPtr GetPrevShell(const OzmBrepShellPtr& pzShell) const;
    OzmBrepFacePtr GetNextFace(const OzmBrepFacePtr& pzFace) const;
    OzmBrepFacePtr GetPrevFace(const OzmBrepFacePtr& pzFace) const;
    OzmBrepTSurfacePtr GetNextTSurface(const OzmBrepTSurfacePtr& pzTSurface) const;
    OzmBrepTSurfacePtr GetPrevTSurface(const OzmBrepTSurfacePtr& pzTSurface) const;
    OzmBrepLoopPtr GetNextLoop(const OzmBrepLoopPtr& pzLoop) const;
    OzmBrepLoopPtr GetPrevLoop(const OzmBrepLoopPtr& pzLoop) const;
    OzmBrepEdgePtr GetNextEdge(const OzmBrepEdgePtr& pzEdge) const;
    OzmBrepEdgePtr GetPrevEdge(const OzmBrepEdgePtr& pzEdge) const;
    OzmBrepVertexPtr GetNextVertex(const OzmBrepVertexPtr& pzVertex) const;
    OzmBrepVertexPtr GetPrevVertex(const OzmBrepVertexPtr& pzVertex) const;

    /// These call the hooks of the element's plug-in.
    ///@{
    static void OnPostAttachToBackNet(OzmBrepVolumePtr pzVolume);
    static void OnPreDetachFromBackNet(OzmBrepVolumePtr pzVolume);
    static void OnPostAttachToBackNet(OzmBrepShellPtr pzShell);
    static void OnPreDetachFromBackNet(OzmBrepShellPtr pzShell);
    static void OnPostAttachToBackNet(OzmBrepFacePtr pzFace);
    static void OnPreDetachFromBackNet(OzmBrepFacePtr pzFace);
    static void OnPostAttachToBackNet(OzmBrepTSurfacePtr pzTSurface);
    static void OnPreDetachFromBackNet(OzmBrepTSurfacePtr pzTSurface);
    static void OnPostAttachToBackNet(OzmBrepLoopPtr pzLoop);
    static void OnPreDetachFromBackNet(OzmBrepLoopPtr pzLoop);
    static void OnPostAttachToBackNet(OzmBrepEdgePtr pzEdge);
    static void OnPreDetachFromBackNet(OzmBrepEdgePtr pzEdge);
    static void OnPostAttachToBackNet(OzmBrepVertexPtr pzVertex);
    static void OnPreDetachFromBackNet(OzmBrepVertexPtr pzVertex);
    ///@}

    void SerializeRelations(OzmArchive& ar);

protected:
    explicit OzmCompRepBackNet(OzmCompRepScope* pScope);
    ~OzmCompRepBackNet();

    /// The form of old documents: lists of references, without the shells and loops.
    void SerializeAsLists(OzmArchive& ar);
    /// Lists the shells of the listed volumes and the loops of the listed faces.
    void RegisterShellAndLoopToBackNet();

private:
    template <class X>
    static auto* HandleOf(const OzmSmartPtr<X, 1>& pzElement) {
        return pzElement ? pzElement->GetBackNetRUH() : nullptr;
    }
    template <class X>
    Ring<X>& GetRing() {
        return std::get<Ring<X>&>(
            std::tie(m_zVolumeRUH, m_zShellRUH, m_zFaceRUH, m_zTSurfaceRUH, m_zLoopRUH, m_zEdgeRUH, m_zVertexRUH));
    }
    template <class X>
    void SerializeList(OzmArchive& ar);

    Ring<OzmBrepVolume> m_zVolumeRUH;
    Ring<OzmBrepShell> m_zShellRUH;
    Ring<OzmBrepFace> m_zFaceRUH;
    Ring<OzmBrepTSurface> m_zTSurfaceRUH;
    Ring<OzmBrepLoop> m_zLoopRUH;
    Ring<OzmBrepEdge> m_zEdgeRUH;
    Ring<OzmBrepVertex> m_zVertexRUH;
};

/// Tells the plug-ins of the elements that join or leave a back net.
struct OzmCompRepScopeToElementRUHObserverForBackNet : OzmRUHObserverForUbrBackNet {
    template <class X>
    static void OnPostAttach(OzmCompRepScope*, X* pElement) try {
        OzmCompRepBackNet::OnPostAttachToBackNet(OzmSmartPtr<X, 1>(pElement));
    } catch (...) {
        RethrowLogged("OzmCompRepScopeToElementRUHObserverForBackNet::OnPostAttach");
    }

    template <class X>
    static void OnPreDetach(X* pElement) try {
        OzmCompRepBackNet::OnPreDetachFromBackNet(OzmSmartPtr<X, 1>(pElement));
    } catch (...) {
        RethrowLogged("OzmCompRepScopeToElementRUHObserverForBackNet::OnPreDetach");
    }
    static void OnPreDetach(OzmCompRepScope*) {}
};

}  // namespace ozn
