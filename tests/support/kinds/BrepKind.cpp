/*
 * Writes the elements of boundary representations into a model dump, and edits solids at random.
 * AddBrep supplies the material, as small prisms or single wire edges; the other edits change
 * values, link parts anew, take parts out or delete elements. Most of them go through With, which
 * draws one element, or WithPair, which draws two under the same owner. Both report false without
 * calling the change when nothing fits, so the lambdas can use their elements without a null
 * check.
 */
#include "support/ModelDump.h"
#include "support/RandomEdits.h"
#include "support/TestSolid.h"

namespace ozn::test {
namespace {

OZN_DESCRIBE(OzmBrepVolume, volume) {
    out.Field("solid", volume.GetSolidFlag());
    out.Links("shell", volume.GetShellList());
}

OZN_DESCRIBE(OzmBrepShell, shell) {
    out.Field("flags", shell.GetShellOpenCloseFlag(), shell.GetOuterShellFlag(), shell.GetSingleIslandFlag());
    out.Link("volume", shell.GetVolume());
    out.Links("tface", shell.GetTFaceList());
}

OZN_DESCRIBE(OzmBrepTFace, tface) {
    out.Field("direction", tface.GetDirection());
    out.Link("shell", tface.GetShell());
    out.Link("face", tface.GetFace());
}

OZN_DESCRIBE(OzmBrepFace, face) {
    // The tfaces hang on shells as well, so they go through LinksInModel, while the loops go
    // through Links. The users of a tsurface, an edge and a vertex are listed the same way below.
    out.LinksInModel("tface", face.GetTFaceList());
    out.Links("loop", face.GetLoopList());
    out.Link("tsurface", face.GetTSurface());
}

OZN_DESCRIBE(OzmBrepTSurface, tsurface) {
    out.LinksInModel("face", tsurface.GetFaceList());
    out.Link("surface", tsurface.GetSurface());
}

OZN_DESCRIBE(OzmBrepLoop, loop) {
    out.Field("type", loop.GetLoopType());
    out.Link("face", loop.GetFace());
    out.Links("tedge", loop.GetTEdgeList());
}

OZN_DESCRIBE(OzmBrepTEdge, tedge) {
    out.Field("flags", tedge.GetDirection(), tedge.GetBoundaryFlag(), tedge.GetUVGeometryStatus());
    out.Link("loop", tedge.GetLoop());
    out.Link("edge", tedge.GetEdge());
    out.Link("uv", tedge.GetUVGeom());
}

OZN_DESCRIBE(OzmBrepEdge, edge) {
    out.LinksInModel("tedge", edge.GetTEdgeList());
    // The ends are shown as tvertices; the vertices themselves appear one step further, in the
    // description of each tvertex.
    out.Link("start", edge.GetStartTVertex());
    out.Link("end", edge.GetEndTVertex());
    out.Link("curve", edge.GetCurve());
}

OZN_DESCRIBE(OzmBrepTVertex, tvertex) {
    out.Field("connection", tvertex.GetEdgeConnection());
    out.Link("edge", tvertex.GetEdge());
    out.Link("vertex", tvertex.GetVertex());
}

OZN_DESCRIBE(OzmBrepVertex, vertex) {
    out.LinksInModel("tvertex", vertex.GetTVertexList());
    out.Link("point", vertex.GetPoint());
}

OZN_DESCRIBE(OzmBrepSurface, surface) {
    out.Link("tsurface", surface.GetTSurface());
    out.Surface("geometry", surface.GetGeometry());
}

OZN_DESCRIBE(OzmBrepCurve, curve) {
    out.Field("degenerated", curve.GetDegeneratedFlag());
    out.Link("edge", curve.GetEdge());
    out.Curve("geometry", curve.GetGeometry());
}

OZN_DESCRIBE(OzmBrepUVGeom, uv) {
    out.Link("tedge", uv.GetTEdge());
    out.Curve("2d", uv.Get2DGeometry());
    // PrismBuilder sets only the 2D curve; in these edits a 3D one comes from ChangeBrepValue.
    out.Curve("3d", uv.Get3DGeometry());
}

OZN_DESCRIBE(OzmBrepPoint, point) {
    const ECoord3 at = point.GetCoordinate();
    out.Field("at", at.x(), at.y(), at.z());
    out.Link("vertex", point.GetVertex());
}

/// Has `change` edit some element of class T.
template <class T, class Change>
bool With(RandomEdits& edits, Change change) {
    // The element is drawn among all those of class T, whatever it is linked to.
    const OzmSmartPtr<T> element = edits.Pick<T>();
    if (element) change(element);
    return !element.IsNull();
}

/// The same for two elements of one representation, neither of which it holds directly.
template <class A, class B, class Change>
bool WithPair(RandomEdits& edits, Change change) {
    // A part has an owner but is not itself a direct child of the representation. The cast gives
    // null for classes that cannot be direct children, and those pass. A wire edge from AddBrep is
    // refused, as it was added to the representation directly.
    const auto isPart = [](OzmElement& e) {
        const auto* child = OzaDynamicCast<OzmCompRepChildElement>(&e);
        return e.GetElementOwner() && !(child && child->GetOwnerCompRep());
    };
    const OzmSmartPtr<A> a = edits.Pick<A>(isPart);
    if (!a) return false;
    // The second element is sought only under the owner of the first. If there is none, the edit
    // gives up and does not try another first element.
    const OzmSmartPtr<B> b =
        edits.Pick<B>([&](B& e) { return isPart(e) && e.GetElementOwner() == a->GetElementOwner(); });
    if (b) change(a, b);
    return !b.IsNull();
}

// Solids are large, so there is seldom more than one.
OZN_RANDOM_EDIT(AddBrep, 3) {
    // The representation must be loaded and of the type that holds such elements.
    const OzmCompRepPtr rep = edits.Pick<OzmCompRep>(
        [](OzmCompRep& r) { return r.IsLoaded() && r.GetCompRepType() == OzmCompRep::BREP_TYPE; });
    if (!rep) return false;
    // Once the model has a volume, only one draw in eight adds another; the rest add a single
    // edge.
    if (edits.Pick<OzmBrepVolume>() && !edits.OneIn(8)) {
        const auto wire = edits.Model().Create<OzmBrepEdge>();
        // The edge joins the representation before it gets its vertex, so the vertex is attached
        // to an edge that is already inside. It gets an end but no start.
        rep->AddChildElement(wire);
        wire->SetEndVertex(edits.Model().Create<OzmBrepVertex>());
    } else if (edits.OneIn(2)) {
        // Two sides are the smallest prism used here: 4 faces, 6 edges and 4 vertices. This one
        // grows inside the representation, while the one below is finished first and then added
        // whole.
        PrismBuilder::Build(edits.Model().Family(), 2, rep);
    } else {
        rep->AddChildElement(MakePrism(edits.Model().Family(), 2));
    }
    return true;
}

OZN_RANDOM_EDIT(ChangeBrepValue, 3) {
    // One draw from 0 to 2 serves every case, either as the value to set or as the choice between
    // two changes.
    const int n = edits.Below(3);
    switch (edits.Below(9)) {
        case 0:
            // The values run from -1 to 1 here and for the direction of a tface, but from 0 to 2
            // for the island flag and the loop type.
            return With<OzmBrepVolume>(edits, [&](auto& volume) { volume->SetSolidFlag(OzmTernaryFlag{n - 1}); });
        case 1:
            return With<OzmBrepShell>(edits, [&](auto& shell) { shell->SetSingleIslandFlag(OzmTernaryFlag{n}); });
        case 2:
            return With<OzmBrepTFace>(edits, [&](auto& tface) { tface->SetDirection(OzmDirection{n - 1}); });
        case 3:
            return With<OzmBrepLoop>(edits, [&](auto& loop) { loop->SetLoopType(OzmLoopType{n}); });
        case 4:
            return With<OzmBrepTEdge>(edits, [&](auto& tedge) {
                // A draw of 0 sets the boundary flag; 1 and 2 are passed on as the status of the
                // UV geometry.
                n ? tedge->SetUVGeometryStatus(OzmUvStatus{n}) : tedge->SetBoundaryFlag(OzmBoundaryStatus{7});
            });
        case 5:
            return With<OzmBrepSurface>(edits, [&](auto& surface) {
                // One time in three the geometry is deleted, otherwise replaced by a new sample.
                n ? surface->SetGeometry(SampleSurface(edits.Real())) : surface->DeleteGeometry();
            });
        case 6:
            return With<OzmBrepCurve>(
                edits, [&](auto& curve) { n ? curve->SetDegeneratedFlag(OZM_TERNARY_TRUE) : curve->DeleteGeometry(); });
        case 7:
            return With<OzmBrepUVGeom>(edits, [&](auto& uv) { uv->Set3DGeometry(SampleCurve(edits.Real())); });
        default:
            // Only x varies; y and z are fixed.
            return With<OzmBrepPoint>(edits, [&](auto& point) { point->SetCoordinate({edits.Real(), 1, 2}); });
    }
}

OZN_RANDOM_EDIT(RelinkBrep, 4) {
    // The two elements may already be linked to each other or to others of the same kind, so these
    // calls also meet links that are in place.
    switch (edits.Below(8)) {
        case 0:
            return WithPair<OzmBrepShell, OzmBrepFace>(edits, [&](auto& shell, auto& face) {
                // Face and shell are not linked directly, so a new tface is made to stand between
                // them. The face thereby gains one more use, and its earlier tfaces are not
                // touched here.
                const auto tface = edits.Model().Create<OzmBrepTFace>();
                face->AddTFace(tface);
                shell->InsertTFace(shell->GetTFaceList().front(), tface);
            });
        case 1:
            return WithPair<OzmBrepFace, OzmBrepLoop>(
                edits, [](auto& face, auto& loop) { face->InsertLoop(face->GetLoopList().back(), loop); });
        case 2:
            return WithPair<OzmBrepLoop, OzmBrepTEdge>(edits, [](auto& loop, auto& tedge) { loop->AddTEdge(tedge); });
        case 3:
            return WithPair<OzmBrepEdge, OzmBrepTEdge>(edits, [](auto& edge, auto& tedge) { edge->AddTEdge(tedge); });
        case 4:
            return WithPair<OzmBrepEdge, OzmBrepVertex>(edits,
                                                        [](auto& edge, auto& vertex) { edge->SetStartVertex(vertex); });
        case 5:
            return WithPair<OzmBrepTSurface, OzmBrepFace>(edits,
                                                          [](auto& tsurface, auto& face) { tsurface->AddFace(face); });
        case 6:
            return WithPair<OzmBrepEdge, OzmBrepCurve>(edits, [](auto& edge, auto& curve) { edge->SetCurve(curve); });
        default:
            return WithPair<OzmBrepVertex, OzmBrepPoint>(edits,
                                                         [](auto& vertex, auto& point) { vertex->SetPoint(point); });
    }
}

OZN_RANDOM_EDIT(RemoveBrepPart, 2) {
    switch (edits.Below(6)) {
        case 0:
            return With<OzmBrepTFace>(edits, [](auto& tface) { tface->GetShell()->RemoveTFace(tface); });
        case 1:
            return With<OzmBrepFace>(
                edits, [&](auto& face) { edits.OneIn(2) ? face->RemoveAllLoop() : face->RemoveFromTSurface(); });
        case 2:
            return With<OzmBrepTEdge>(
                edits, [&](auto& tedge) { edits.OneIn(2) ? tedge->RemoveFromEdge() : tedge->RemoveUVGeom(); });
        case 3:
            // Either both ends go at once or the end vertex alone, which leaves the start as it
            // was.
            return With<OzmBrepEdge>(
                edits, [&](auto& edge) { edits.OneIn(2) ? edge->RemoveAllTVertex() : edge->RemoveEndVertex(); });
        case 4:
            return With<OzmBrepTSurface>(edits, [](auto& tsurface) { tsurface->RemoveAllFace(); });
        default:
            // Takes the volume out of its representation without calling DeleteElement, unlike the
            // edit below.
            return With<OzmBrepVolume>(edits, [](auto& volume) { volume->RemoveFromOwnerCompRepScope(); });
    }
}

OZN_RANDOM_EDIT(DeleteBrepElement, 2) {
    const OzmElementPtr element = edits.Pick<OzmElement>(
        [](OzmElement& e) { return e.GetOzmRuntimeClass()->GetClassName().starts_with("OzmBrep"); });
    if (element) element->DeleteElement();
    return !element.IsNull();
}

}  // namespace
}  // namespace ozn::test
