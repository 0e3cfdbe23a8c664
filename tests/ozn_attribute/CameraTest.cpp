/*
 * Checks the camera attribute: its view settings under undo and redo, visibility and colour
 * entries of elements, the split between PMI and plain elements, and colour keys read from a file.
 * Each test builds its own TestModel and, through AddCamera, one camera in it, so the tests share
 * constants and no state. Results are compared as values or as text: ViewOf turns the view into
 * one string, and FailureOf gives the message of a failed call or "(did not fail)".
 */
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "ozn/attribute/functions/OzaCreateAttribute.h"
#include "ozn/attribute/presentation/OzmCamera.h"
#include "ozn/model/brep/topology/OzmBrepFace.h"
#include "ozn/model/brep/topology/OzmBrepShell.h"
#include "ozn/model/brep/topology/OzmBrepTFace.h"
#include "support/ErrorLog.h"
#include "support/References.h"
#include "support/TestSolid.h"

namespace ozn::test {
namespace {

// A quarter turn about the x axis. The rows are orthonormal and the determinant is 1, so it
// mirrors nothing.
const double kRotation[3][3] = {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}};
const double kVector[3] = {1, 2, 3};

OzmCamera AddCamera(const TestModel& model) {
    return OzmCamera(OzmCamera::CreateCamera(model.Session(), 1, 0, kRotation, kVector));
}

/// What the view part of a camera says, as text.
std::string ViewOf(OzmCamera camera) {
    std::string name = "(none)";
    camera.GetName(&name);
    double target[3] = {-9, -9, -9}, angle = 0, horizontal = 0, vertical = 0;
    const bool hasTarget = camera.GetTarget(target);
    camera.GetViewField(&angle);
    camera.GetZoom(&horizontal, &vertical);
    // Only the x coordinate of the target enters the text, so targets that differ in y or z alone
    // look the same.
    return name + " " + (hasTarget ? std::to_string(target[0]) : "-") + " " + std::to_string(angle) + " " +
           std::to_string(horizontal) + " " + std::to_string(vertical);
}

TEST(Camera, EverySetterOfTheViewIsUndoneAndRedone) {
    const TestModel model(/*undoCount=*/20);
    OzmCamera camera = AddCamera(model);
    // Closes the step that created the camera. The seven undos below then end at the bare camera
    // instead of removing it.
    model.Undo().Check();
    const double target[3] = {4, 5, 6};
    // The name comes twice, so that going back to "front" is tested as well as going back to the
    // name of the new camera.
    const std::vector<std::function<void()>> setters{
        [&] { camera.SetName("front"); },     [&] { camera.SetTarget(target); },  [&] { camera.SetViewField(0.5); },
        [&] { camera.SetZoomHorizontal(7); }, [&] { camera.SetZoomVertical(8); }, [&] { camera.SetZoom2Dir(9, 10); },
        [&] { camera.SetName("back"); },
    };
    // views[0] is the new camera and views[i] the state after setter i, eight entries in the end.
    std::vector<std::string> views{ViewOf(camera)};
    for (const auto& set : setters) {
        set();
        ASSERT_TRUE(model.Undo().Check());
        views.push_back(ViewOf(camera));
        // Equal neighbours would let the undo and redo checks pass although nothing was reverted.
        EXPECT_NE(views.back(), views[views.size() - 2]);
    }
    // With eight views i runs from 7 down to 1, and the undo at i must bring back views[i - 1].
    for (std::size_t i = views.size() - 1; i > 0; --i) {
        ASSERT_TRUE(model.Undo().Undo());
        EXPECT_EQ(ViewOf(camera), views[i - 1]) << i;
    }
    for (std::size_t i = 1; i < views.size(); ++i) {
        ASSERT_TRUE(model.Undo().Redo());
        EXPECT_EQ(ViewOf(camera), views[i]) << i;
    }
}

// A component is linked to the camera directly, not through an element reference.
TEST(Camera, ADirectlyLinkedElementOfAnotherOwnerIsFoundAndRemoved) {
    const TestModel model;
    OzmCamera camera = AddCamera(model);
    const OzmComponentPtr part = model->CreateComponent(kPartType);
    camera.SetElementVisibility(part, TQ_VISIBILITY_INVISIBLE);
    bool found = false;
    EXPECT_EQ(camera.GetElementVisibility(part, &found), TQ_VISIBILITY_INVISIBLE);
    EXPECT_TRUE(found);
    std::int32_t count = 0;
    OzmElement** elements = nullptr;
    camera.GetVisibilitySpecifiedElement(TQ_VISIBILITY_INVISIBLE, &count, &elements);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(elements[0], part.Get());
    // The array comes from the call and is given back here; the part it points to is used again
    // below.
    OzaFreeMemory(&elements);
    camera.RemoveElementVisibility(part);
    // found is still true from the first lookup, so the call has to write false itself when there
    // is no entry.
    camera.GetElementVisibility(part, &found);
    EXPECT_FALSE(found);
}

TEST(Camera, ColourEntriesComeBackInOrderAndRestartAfterRemoval) {
    const TestModel model;
    OzmCamera camera = AddCamera(model);
    const OzmCompRepPtr rep = AddRep(model);
    std::vector<OzmElementPtr> faces;
    for (int i = 0; i < 10; ++i) faces.push_back(Named(model->CreateComponent(kPartType), std::to_string(i)));
    // The second round adds the same ten elements after the removal and must again give ten
    // entries in the order of insertion.
    for (int round = 0; round < 2; ++round) {
        // An entry without a colour still counts: it comes back as a null colour beside its
        // element.
        for (const OzmElementPtr& face : faces) camera.SetElementColor(face, nullptr);
        std::int32_t count = 0;
        const OzmMaterialColor** colours = nullptr;
        OzmElement** elements = nullptr;
        camera.GetAllElementColor(&count, &colours, &elements);
        ASSERT_EQ(count, std::ssize(faces));
        for (std::int32_t i = 0; i < count; ++i) {
            EXPECT_EQ(elements[i], faces[i].Get());
            EXPECT_EQ(colours[i], nullptr);
        }
        OzaFreeMemory(&colours);
        OzaFreeMemory(&elements);
        camera.RemoveAllElementColor();
    }
}

// A reference stands for what it refers to, through any number of references; a note of another owner is PMI.
TEST(Camera, AReferenceIsPmiWhenTheElementItReachesIs) {
    const TestModel model;
    OzmCamera camera = AddCamera(model);
    const OzmComponentPtr part = model->CreateComponent(kPartType);
    OzmAttributePtr note, other;
    OzaCreateAttribute(TQ_NOTE, part, &note);
    OzaCreateAttribute(static_cast<_tag_TQ_ATTR_TYPE>(8), part, &other);
    const OzmElementOwnerPtr home = model->GetAttributeOwner();
    const OzmComponentPtr middle = model->CreateComponent(kPartType);
    // Makes a reference owned by from that points at to through its alias. The result is an
    // element too, so calls can be nested into chains.
    const auto refer = [](const OzmElementOwnerPtr& from, const OzmElementPtr& to) -> OzmElementPtr {
        return from->CreateElementReference(nullptr, to->PrepareElementAlias());
    };
    // The second and fourth cases go from home over a reference in middle to the attribute, so the
    // answer must come from the end of the chain.
    const struct {
        OzmElementPtr element;
        bool pmi;
    } cases[] = {
        {refer(home, note), true},
        {refer(home, refer(middle, note)), true},
        {refer(home, other), false},
        {refer(home, refer(middle, other)), false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const OzmElementPtr& element = cases[i].element;
        const bool pmi = cases[i].pmi;
        // Both setters are tried on each element and exactly one has to refuse it, with the text
        // of its failed condition as the message.
        const std::string pmiFailure = FailureOf([&] { camera.SetPmiVisibility(element, TQ_VISIBILITY_VISIBLE); });
        const std::string plainFailure =
            FailureOf([&] { camera.SetElementVisibility(element, TQ_VISIBILITY_VISIBLE); });
        EXPECT_EQ(pmiFailure, pmi ? "(did not fail)" : "st_IsAllowedAsPmi( pzPmi, true)");
        EXPECT_EQ(plainFailure, pmi ? "!st_IsAllowedAsPmi( pzElement, false )" : "(did not fail)");
        bool found = false;
        const auto visibility =
            pmi ? camera.GetPmiVisibility(element, &found) : camera.GetElementVisibility(element, &found);
        EXPECT_EQ(visibility, TQ_VISIBILITY_VISIBLE);
        EXPECT_TRUE(found);
    }
}

// Keys 0, 1, 2, 4, ... 65536 read like a list of 65537 entries, which the camera does not hold.
TEST(Camera, ScatteredColourKeysInAFileAreRefused) {
    const TestModel model;
    const OzmAttributePtr camera = Named(OzmAttributePtr(AddCamera(model)), "camera");
    const OzmComponentPtr part = Named(model->CreateComponent(kPartType), "part");
    // Zero and the 17 powers of two from 1 to 65536 make 18 keys, each with an element property
    // and a bool property written past the camera's own setters.
    for (std::uint32_t entry = 0; entry <= 65536; entry = entry == 0 ? 1 : 2 * entry) {
        camera->AddElementProperty("$ElementColorRel/" + std::to_string(entry), part);
        camera->SetBoolProperty("$ElementColorImpl/" + std::to_string(entry), false);
    }
    const TestModel loaded = Reloaded(model);
    OzmCamera copy(FindNamed<OzmAttribute>(loaded, "camera"));
    constexpr char kFailure[] = "Fail to find index for color key.";
    // Starts at -1 so that the 0 below shows that the call resets the count before it fails.
    std::int32_t count = -1;
    EXPECT_EQ(FailureOf([&] { copy.GetAllElementColor(&count, nullptr, nullptr); }), kFailure);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(FailureOf([&] { copy.SetElementColor(FindNamed(loaded, "part"), nullptr); }), kFailure);
    EXPECT_EQ(FailureOf([&] { copy.RemoveAllElementColor(); }), kFailure);
}

}  // namespace
}  // namespace ozn::test
