// Cameras, their folders, layer filters and groups of occurrences. All of them are attributes, which the dump already
// describes.
#include "ozn/attribute/presentation/OzmCamera.h"
#include "ozn/attribute/presentation/OzmCameraFolder.h"
#include "ozn/attribute/presentation/OzmCompOccTreeElementGroup.h"
#include "ozn/attribute/presentation/OzmLayerFilter.h"
#include "ozn/model/attribute/OzmAttribute.h"
#include "ozn/model/component/OzmComponent.h"
#include "ozn/model/occurrence/OzmOccTree.h"
#include "ozn/model/occurrence/OzmOccurrence.h"
#include "support/RandomEdits.h"

namespace ozn::test {
namespace {

// Null when the model has no attribute of the type; the edits that wrap the result in a class such
// as OzmCamera test for that first.
OzmAttributePtr PickOfType(RandomEdits& edits, _tag_TQ_ATTR_TYPE type) {
    return edits.Pick<OzmAttribute>([&](OzmAttribute& a) { return a.GetAttributeType() == type; });
}

TQ_VISIBILITY_MODIFICATION SomeVisibility(RandomEdits& edits) { return TQ_VISIBILITY_MODIFICATION{edits.Below(3)}; }

const OzmMaterialColor* SomeColor(RandomEdits& edits) {
    // One time in four there is no colour at all; otherwise alpha is 0, 0.25, 0.5, 0.75 or 1. The
    // divisor is 4.0 because 3 / 4 in whole numbers would be 0.
    return edits.OneIn(4) ? nullptr : edits.Model()->GetMaterialColorInstanceForAlpha(edits.Below(5) / 4.0);
}

OZN_RANDOM_EDIT(CreateCamera, 2) {
    // A quarter turn about the z axis: the rows are unit vectors at right angles with determinant
    // 1, so this is a true rotation.
    const double rotation[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
    const double vector[3] = {edits.Real(), edits.Real(), edits.Real()};
    // Drawn in a statement of their own, since the order in which function arguments are evaluated
    // is unspecified; draws made inside the call could fall in another order under another
    // compiler.
    const int type = edits.Below(3), active = edits.Below(2);
    OzmCamera camera = OzmCamera::CreateCamera(edits.Model().Session(), active, type, rotation, vector);
    if (edits.OneIn(2)) camera.SetName(edits.UniqueText() + "\nsecond line ");
    return true;
}

OZN_RANDOM_EDIT(EditCameraView, 4) {
    const OzmAttributePtr attribute = PickOfType(edits, TQ_CAMERA);
    if (!attribute) return false;
    OzmCamera camera(attribute);
    const double point[3] = {edits.Real(), edits.Real(), edits.Real()};
    switch (edits.Below(8)) {
        case 0:
            // The comma runs the setter, drops whatever it returns and makes the edit return true;
            // the cases like it do the same.
            return camera.SetActiveFlag(edits.Below(3)), true;
        case 1:
            return camera.SetTarget(point), true;
        case 2:
            return camera.SetViewField(edits.Below(90)), true;
        case 3:
            // The added 1 keeps the zoom in 1 to 50, never 0.
            return camera.SetZoomHorizontal(edits.Below(50) + 1), true;
        case 4: {
            const int second = edits.Below(50) + 1, first = edits.Below(50) + 1;
            return camera.SetZoom2Dir(first, second), true;
        }
        case 5:
            return camera.SetTransformationVector(point), true;
        case 6: {
            const double u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
            // The plane is given by a point and two unit vectors at right angles, u and v; removal
            // is also tried on a camera that has been given no plane.
            edits.OneIn(3) ? camera.RemoveClippingPlane() : camera.SetClippingPlane(point, u, v);
            return true;
        }
        default:
            return camera.SetName(edits.UniqueText()), true;
    }
}

OZN_RANDOM_EDIT(EditCameraSettings, 4) {
    const OzmAttributePtr attribute = PickOfType(edits, TQ_CAMERA);
    if (!attribute) return false;
    OzmCamera camera(attribute);
    switch (edits.Below(6)) {
        case 0:
            return camera.SetDefaultPmiVisibility(SomeVisibility(edits)), true;
        case 1:
            camera.SetDefaultElementVisibility(SomeVisibility(edits));
            return camera.SetDefaultElementColor(SomeColor(edits)), true;
        case 2:
            // With no layer filter in the model, this passes null.
            return camera.SetLayerFilter(PickOfType(edits, OZL_LAYER_FILTER)), true;
        case 3: {
            // A component is linked directly, whatever its owner.
            const OzmComponentPtr component = edits.Pick<OzmComponent>();
            if (!component) return false;
            bool found = false;
            // Called just for found, which tells whether the camera has an entry for this
            // component; the edit then removes the entry or makes one.
            camera.GetElementVisibility(component, &found);
            found ? camera.RemoveElementVisibility(component)
                  : camera.SetElementVisibility(component, SomeVisibility(edits));
            return true;
        }
        case 4: {
            const OzmComponentPtr component = edits.Pick<OzmComponent>();
            if (component) camera.SetElementColor(component, SomeColor(edits));
            return !component.IsNull();
        }
        default:
            return camera.RemoveAllElementColor(), true;
    }
}

OZN_RANDOM_EDIT(CreateCameraFolder, 2) {
    const bool root = edits.Below(2);
    OzmCameraFolder::CreateCameraFolder(edits.Model().Session(), edits.OneIn(4) ? "" : edits.UniqueText(), root);
    return true;
}

OZN_RANDOM_EDIT(EditCameraFolder, 3) {
    const OzmAttributePtr attribute = PickOfType(edits, TQ_CAMERA_FOLDER);
    if (!attribute) return false;
    OzmCameraFolder folder(attribute);
    // A child describes as many elements as its folder.
    const auto describedCount = [](OzmAttribute& a) {
        return a.GetGruhMasterList(a.PrepareGruhMeaningCode("$RelElem")).size();
    };
    // Cameras and folders qualify if they have the folder's own owner and describe as many
    // elements: beside a folder describing 2, a camera describing 1 is passed over.
    const auto isChild = [&](OzmAttribute& a) {
        return (a.GetAttributeType() == TQ_CAMERA || a.GetAttributeType() == TQ_CAMERA_FOLDER) &&
               a.GetElementOwner() == attribute->GetElementOwner() && describedCount(a) == describedCount(*attribute);
    };
    switch (edits.Below(4)) {
        case 0:
            return folder.SetRootFolder(edits.OneIn(2)), true;
        case 1:
            return folder.SetName(edits.UniqueText()), true;
        case 2: {
            std::vector<OzmAttributePtr> children;
            folder.GetChildren(&children);
            // A folder without children has nothing to remove, and the draw below needs at least
            // one.
            if (children.empty()) return false;
            return folder.RemoveChild(children[edits.Below(children.size())]), true;
        }
        default:
            if (const OzmAttributePtr child = edits.Pick<OzmAttribute>(isChild)) return folder.AddChild(child), true;
            return false;
    }
}

OZN_RANDOM_EDIT(CreateLayerFilter, 2) {
    const bool active = edits.Below(2);
    OzmLayerFilter::CreateLayerFilterInModel(edits.Model().Session(), edits.OneIn(4) ? "" : edits.UniqueText(), active);
    return true;
}

OZN_RANDOM_EDIT(EditLayerFilter, 3) {
    const OzmAttributePtr attribute = PickOfType(edits, OZL_LAYER_FILTER);
    if (!attribute) return false;
    OzmLayerFilter filter(attribute);
    switch (edits.Below(5)) {
        case 0: {
            // The same eight layers, 0 to 7, serve the removal below, so a removal can hit a layer
            // that was set before.
            const int visibility = edits.Below(3), layer = edits.Below(8);
            return filter.SetLayerNumberVisibility(layer, visibility), true;
        }
        case 1:
            return filter.RemoveLayerNumberVisibility(edits.Below(8)), true;
        case 2: {
            const int visibility = edits.Below(2);
            return filter.SetLayerTextVisibility("layer" + std::to_string(edits.Below(4)), visibility), true;
        }
        case 3:
            return filter.SetActiveFlag(edits.Below(2)), true;
        default:
            return filter.SetName(edits.UniqueText()), true;
    }
}

// GroupOccurrences may make the source's tree the owner of the group, so occurrences outside a
// tree are not picked.
bool IsInTree(OzmOccurrence& occurrence) { return !occurrence.GetOwnerOccTree().IsNull(); }

OZN_RANDOM_EDIT(GroupOccurrences, 2) {
    const OzmOccurrencePtr source = edits.Pick<OzmOccurrence>(IsInTree);
    // The two picks are independent, so source and target may be the same occurrence.
    const OzmOccurrencePtr target = edits.Pick<OzmOccurrence>(IsInTree);
    if (!source || !target) return false;
    const OzmAttributePtr existing = PickOfType(edits, HWD_COMP_OCCTREE_ELEM_GROUP);
    // The second draw is made only when a group exists; that group may be of either kind made
    // below.
    if (existing && edits.OneIn(2)) {
        OzmCompOccTreeElementGroup group(existing);
        edits.OneIn(2) ? group.SetSourceOccurrences({source, target}) : group.SetTargetOccurrence(target);
        return true;
    }
    // Both branches are wrapped in the owner pointer type, as the two sides of a conditional need
    // one common type.
    const OzmElementOwnerPtr owner = edits.OneIn(2) ? OzmElementOwnerPtr(edits.Model()->GetAttributeOwner())
                                                    : OzmElementOwnerPtr(source->GetOwnerOccTree());
    if (edits.OneIn(2)) {
        OzmCompOccTreeElementGroup::CreateOccurrencePair(owner, source, target);
    } else {
        OzmCompOccTreeElementGroup::Create(owner, OZM_ELEMENT_GROUP_TYPE_2, {source}, {target, source});
    }
    return true;
}

}  // namespace
}  // namespace ozn::test
