/*
 * Class records are checked here for their ids, bases, names and overrides, together with the
 * families that create objects from them. The global list finds a record by name, whereas a family
 * creates only from its own table, which is indexed by class id. Small test classes provide a
 * hierarchy and a constructor that throws. Records and overrides belong to the process and not to
 * one test, so a test that changes them has to undo it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/ErrorLog.h"
#include "support/TestModel.h"

namespace ozn::test {
namespace {

using testing::ElementsAre;

class Shape : public OzmObject {
    OZM_DECLARE_CLASS(Shape, OzmObject);
};
class Circle : public Shape {
    OZM_DECLARE_CLASS(Circle, Shape);
};
// Gives the override test a chain of two links, Shape to Circle to Disc.
class Disc : public Circle {
    OZM_DECLARE_CLASS(Disc, Circle);
};
// A sibling of Circle, so that a cast from a Disc has a class to fail on.
class Square : public Shape {
    OZM_DECLARE_CLASS(Square, Shape);
};
// Throws while it is being built, to show how such a failure is reported.
class Unbuildable : public OzmObject {
    OZM_DECLARE_CLASS(Unbuildable, OzmObject);
    Unbuildable() { throw std::runtime_error("no"); }
};
OZN_DEFINE_TEST_CLASS(Shape);
OZN_DEFINE_TEST_CLASS(Circle);
OZN_DEFINE_TEST_CLASS(Disc);
OZN_DEFINE_TEST_CLASS(Square);
OZN_DEFINE_TEST_CLASS(Unbuildable);

// The null arguments leave the record unable to create an object. The name is the same for each
// record, so only the id tells them apart.
OzmRuntimeClass RecordWithId(std::uint32_t id) {
    return OzmRuntimeClass("Chosen", 1, 10, id, "Test", 1, nullptr, nullptr, &OzmObject::_GetOzmClass, nullptr);
}

TEST(RuntimeClass, LibraryClassesHaveTheirFixedIdsBasesAndOrder) {
    struct Row {
        std::string name, base;
        bool creatable = true;
    };
    // The position in the table below gives the id: row 0 is id 1, and ObjectBase in row 3 is id
    // 4.
    const std::string element = "Element", scope = "ElementOwnerScope", owner = "ElementOwner",
                      child = "CompRepChildElement", imported = "ImportedElementBase";
    // clang-format off
    const Row rows[49] = {
        {"AsmInst", element}, {"Assembly", element}, {"Body", element}, {"ObjectBase", "", false},
        {"Object", "ObjectBase"}, {element, "Object", false}, {"Model", "Object"}, {"Occurrence", element},
        {"ElementWrapper", element}, {"OccInst", element}, {"ComponentScope", scope}, {"Component", owner},
        {scope, "Object", false}, {"CompRep", owner}, {"CompRepScope", scope}, {"OccTreeScope", scope},
        {"OccTree", owner}, {"Attribute", element}, {imported, element, false}, {"AnnotationWrapper", element},
        {owner, element, false}, {"ObjectWrapper", "Object"}, {"PolygonFace", element}, {child, element, false},
        {"BrepVertex", child}, {"BrepEdge", child}, {"BrepTSurface", child}, {"BrepFace", child},
        {"BrepVolume", child}, {"MultiPoint", child}, {"MultiPolyline", child}, {"PolygonVolume", child},
        {"BrepShell", element}, {"BrepLoop", element}, {"BrepTFace", element}, {"BrepTEdge", element},
        {"BrepTVertex", element}, {"ElementAlias", "Object"}, {"TriangleSetSection", element},
        {"AssyElement", imported}, {"ImportedElement", imported}, {"ExtraElement", element, false},
        {"CompRepEquality", "Object"}, {"BrepUVGeom", element}, {"BrepSurface", element}, {"BrepPoint", element},
        {"BrepCurve", element}, {"AlienSelectionManager", "ExtraElement"}, {"AlienSelection", element}};
    // clang-format on

    const OzmRuntimeClassTablePtr table = new OzmRuntimeClassTable;
    OzaRegisterRuntimeClassForOzn(table);
    // The list runs from the newest record to the oldest, so the library's ids must come as 49, 48
    // and so on without a gap. Ending at 1 proves that all 49 were met.
    std::uint32_t previousId = 50;
    for (OzmRuntimeClass* record : OzmRuntimeClassList::GetRuntimeClassList()) {
        // The list also holds the classes defined in this test program.
        if (record->GetLibName() != "OZN") continue;
        const std::uint32_t id = record->GetClassID();
        ASSERT_EQ(id, --previousId);
        const Row& row = rows[id - 1];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(record, OzmRuntimeClassList::FindRuntimeClass("Ozm" + row.name));
        // ObjectBase has an empty base name, so the lookup is for "Ozm" alone and is expected to
        // give null, like its base.
        EXPECT_EQ(record->GetBaseClass(), OzmRuntimeClassList::FindRuntimeClass("Ozm" + row.base));
        EXPECT_EQ(record->GetRootConcreteClass(), record);
        EXPECT_EQ(record->GetRegisteredSchema(), id == 4 ? 0xFFFF : 0x8000003C);
        // The table leaves out ids 1 to 4, although the list has them.
        EXPECT_EQ(table->FindRuntimeClass(id), id > 4 ? record : nullptr);

        // The cast is valid because the creatable classes all derive from Object; ObjectBase
        // itself yields null.
        const OzmObjectPtr object = static_cast<OzmObject*>(record->CreateObject());
        ASSERT_EQ(!object.IsNull(), row.creatable);
        if (!object) continue;
        EXPECT_EQ(object->GetClassID(), id);
    }
    EXPECT_EQ(previousId, 1u);
}

TEST(RuntimeClass, CallersClassesGetNewIdsUnlessTheyChooseAPermittedOne) {
    std::uint32_t last = RecordWithId(0).GetClassID();
    EXPECT_GE(last, 50u);
    // A refused id is replaced by the next new one. If the last was 60, these four get 61 to 64.
    // Ids are not handed back when a record is destroyed, and the permitted 7 is kept as asked.
    for (const std::uint32_t refused : {0, 9, 20, 22}) EXPECT_EQ(RecordWithId(refused).GetClassID(), ++last);
    EXPECT_EQ(RecordWithId(7).GetClassID(), 7u);

    {
        OzmRuntimeClass record = RecordWithId(0);
        // Puts the record at the head of the list and takes it out on destruction. Being declared
        // after the record, it goes first, so the list never points to a dead record.
        const OZM_CLASSINIT registration(&record);
        EXPECT_EQ(*OzmRuntimeClassList::GetRuntimeClassList().begin(), &record);
        // The lookup is case-sensitive.
        EXPECT_EQ(OzmRuntimeClassList::FindRuntimeClass("chosen"), nullptr);
    }
    EXPECT_EQ(OzmRuntimeClassList::FindRuntimeClass("Chosen"), nullptr);
}

TEST(RuntimeClass, OverridesAreCreatedInPlaceOfTheirBaseAndTakeItsName) {
    const TestModel model;
    Shape::_GetOzmClass()->OverrideClass(Circle::_GetOzmClass());
    // Overrides are followed to the end, so a request for Shape creates a Disc.
    Circle::_GetOzmClass()->OverrideClass(Disc::_GetOzmClass());

    const OzmSmartPtr<Shape> shape = model.Create<Shape>();
    EXPECT_EQ(shape->GetOzmRuntimeClass(), Disc::_GetOzmClass());
    EXPECT_EQ(OzaDynamicCast<Circle>(shape.Get()), shape.Get());
    EXPECT_EQ(OzaDynamicCast<Square>(shape.Get()), nullptr);
    // A Disc is stored under the name of the class it finally stands in for, not that of Circle.
    EXPECT_EQ(Disc::_GetOzmClass()->GetSerializeClassName(), "Shape");
    EXPECT_EQ(Square::_GetOzmClass()->GetSerializeClassName(), "Square");

    // Each call returns the class that had been in place. Both links must be removed, or later
    // tests that create a Shape would get another class.
    EXPECT_EQ(Circle::_GetOzmClass()->UnOverrideClass(), Disc::_GetOzmClass());
    EXPECT_EQ(Disc::_GetOzmClass()->GetSerializeClassName(), "Disc");
    EXPECT_EQ(Shape::_GetOzmClass()->UnOverrideClass(), Circle::_GetOzmClass());
    EXPECT_EQ(model.Create<Shape>()->GetOzmRuntimeClass(), Shape::_GetOzmClass());
}

TEST(RuntimeClass, SchemaFollowsTheLibraryVersion) {
    EXPECT_EQ(OzaGetSchemaFromLibInfoTable({{"OZN", 1}}), 0x80000029);
    // The same schema that the library's records are registered with.
    EXPECT_EQ(OzaGetSchemaFromLibInfoTable({{"OZN", 2}}), 0x8000003C);
    EXPECT_EQ(FailureOf([] { OzaGetSchemaFromLibInfoTable({{"Other", 2}}); }), "cit != zLibInfoTable.end()");
}

TEST(ObjectFamily, CreatesOnlyWhatItsTableHolds) {
    // The table must reach id 5000 and has exactly 5001 entries. Id 5001 therefore fails the size
    // check, as 5001 > 5001 is false.
    OzmRuntimeClass distant = RecordWithId(5000), beyond = RecordWithId(5001);
    const TestModel model{&distant};
    const auto failure = [&](OzmObjectFamily* family, OzmRuntimeClass* record) {
        return FailureOf([&] { OzaCreateObjectByRuntimeClass(family, record); });
    };
    OzmObjectFamily withoutTable;
    // The failures follow the order of the checks: no family, no table, an id past the end, an
    // empty entry, and last a record that is present but creates nothing.
    EXPECT_EQ(failure(nullptr, &classOzmObject), "pzFamily != NULL");
    EXPECT_EQ(failure(&withoutTable, &classOzmObject), "!pzRuntimeClassTable.IsNull()");
    EXPECT_EQ(failure(model.Family(), &beyond), "m_zRuntimeClassArray.size() > nClassID");
    EXPECT_EQ(failure(model.Family(), Shape::_GetOzmClass()), "pzRuntimeClass != NULL");
    EXPECT_EQ(failure(model.Family(), &distant), "pzObjectBase != NULL");
    {
        const ErrorLog log;
        EXPECT_THROW(OzaCreateObjectByRuntimeClass(model.Family(), Shape::_GetOzmClass()), OzuRuntimeError);
        EXPECT_THAT(log.Texts(), testing::Contains(testing::StartsWith("the class table lacks Shape,")));
    }

    // Starts with an entry of its own to show that the call replaces the contents and does not
    // append.
    std::vector<OzmRuntimeClass*> all{nullptr};
    const std::uint64_t count = model.Family()->GetRuntimeClassTable()->GetAllRuntimeClass(&all);
    EXPECT_EQ(count, all.size());
    // Entries come in ascending id order: Object with 5 is the lowest the table holds, and 5000
    // the highest.
    EXPECT_EQ(all.front(), &classOzmObject);
    EXPECT_EQ(all.back(), &distant);

    const ErrorLog log;
    EXPECT_THROW(model.Create<Unbuildable>(), OzuRuntimeError);
    // The standard exception surfaces as the library's own error type, followed by one entry for
    // each function it passes on its way out.
    EXPECT_THAT(log.Names(), ElementsAre("OzuRuntimeError", "OzaCreateObjectWithoutThrowPostCreate",
                                         "OzaCreateObjectByRuntimeClass", "OzaCreateObject"));
}

TEST(ObjectFamily, PluginsApplyToTheExactClassOnly) {
    const TestModel model;
    OzmObjectFamily& family = *model.Family();
    const OzuRefCountPtr<OzmObjectPlugin> plugin = new OzmObjectPlugin;
    // The family does not know Shape yet. Creating one below is what adds it, after which the same
    // call succeeds.
    EXPECT_EQ(FailureOf([&] { family.AddObjectPlugin(Shape::_GetOzmClass(), plugin.Get()); }),
              "GetRegisteredRuntimeClass(pzRuntimeClass) != NULL");

    const OzmObjectPtr shape = model.Create<Shape>(), circle = model.Create<Circle>();
    family.AddObjectPlugin(Shape::_GetOzmClass(), plugin.Get());
    // The plugin is looked up on request, so it also applies to a shape made before it was added.
    // Circle derives from Shape but still gets the default.
    EXPECT_EQ(shape->GetObjectPlugin(), plugin.Get());
    EXPECT_EQ(circle->GetObjectPlugin(), family.GetDefaultObjectPlugin());
    EXPECT_TRUE(plugin->OnIsSerializeModel(&classOzmModel));
    EXPECT_FALSE(plugin->OnIsSerializeModel(&classOzmObject));

    family.SetDefaultObjectPlugin(nullptr);
    // Without a default, a class with no plugin of its own fails. Without a family, the earlier
    // check fails first.
    EXPECT_EQ(FailureOf([&] { circle->GetObjectPlugin(); }), "pzPlugin != NULL");
    circle->SetObjectFamily(nullptr);
    EXPECT_EQ(FailureOf([&] { circle->GetObjectPlugin(); }), "pzObjectFamily != NULL");
}

}  // namespace
}  // namespace ozn::test
