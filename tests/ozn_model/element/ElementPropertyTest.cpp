/*
 * Checks that element properties of each kind can be stored, read, copied, saved and loaded, and
 * that wrong use is refused without a trace. A table of kinds pairs a function that stores a
 * sample with one that reads it back, so the same loops can run over all of them. Further tests
 * cover bad arguments, empty arrays, copying that is interrupted by a listener, access by key or
 * by code, and colours. The last two turn to elements themselves: how deletion releases a lock,
 * and how a map pairs elements.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "ozn/model/element/OzaElementProperty.h"
#include "ozn/model/element/OzmElementMap.h"
#include "ozn/model/polygon/OzmDefaultPolygonSet.h"
#include "ozn/utility/core/OzuMemory.h"
#include "ozn_model/element/ElementTestSupport.h"
#include "ozn_model/polygon/PolygonSetContents.h"
#include "support/ErrorLog.h"
#include "support/EventRecorder.h"
#include "support/SampleNurbs.h"

namespace ozn::test {
namespace {

using ::testing::ElementsAre;
using E = OzmElement&;
using K = const OzmPropertyKey&;

constexpr double kNumbers[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

/// One kind of property: stores a sample, and tells whether the sample is what it reads back.
struct Kind {
    // The name must match the ending of the property type constant, because a test below builds
    // the expected failure text from it.
    std::string name;
    std::function<void(E, K)> set;
    // Gives false when the key is absent. When the key holds another kind, the getter itself
    // fails, and callers have to be ready for that.
    std::function<bool(E, K)> holdsSample;
};

// T is deduced from the getter alone. The sample is kept out of deduction, so a literal such as
// "text" is converted to the string type that the getter fills.
template <class Argument, class T>
Kind Plain(const char* name, void (OzmElement::*set)(K, Argument), bool (OzmElement::*get)(K, T*) const,
           std::type_identity_t<T> sample) {
    // Captures are by value because the lambdas outlive the arguments of this call.
    return {name, [=](E e, K key) { (e.*set)(key, sample); },
            [=](E e, K key) {
                T value{};
                return (e.*get)(key, &value) && value == sample;
            }};
}

// count is at most 16, the length of kNumbers. The buffer starts at zero, which no sample number
// equals, so a getter that writes nothing is caught.
Kind Doubles(const char* name, std::function<void(E, K)> set, bool (OzmElement::*get)(K, double*) const, int count) {
    return {name, set, [=](E e, K key) {
                std::vector<double> values(count);
                return (e.*get)(key, values.data()) && std::equal(values.begin(), values.end(), kNumbers);
            }};
}

std::vector<Kind> AllKinds(const TestModel& model) {
    using O = OzmElement;
    // The polygon lambdas copy this local set, because they are called after the function has
    // returned.
    OzmDefaultPolygonSet samplePoints;
    AddSamplePoints(samplePoints, 3);
    return {
        Plain("TEXT", &O::SetTextProperty, &O::GetTextProperty, "text"),
        Plain("INTEGER", &O::SetIntegerProperty, &O::GetIntegerProperty, -7),
        Plain("INTEGER_64", &O::SetInteger64Property, &O::GetInteger64Property, 1LL << 40),
        Plain("FLOATING_POINT", &O::SetFloatingPointProperty, &O::GetFloatingPointProperty, 0.5),
        Plain("BOOL", &O::SetBoolProperty, &O::GetBoolProperty, true),
        Plain("COLOR", &O::SetMaterialColorProperty, &O::GetMaterialColorProperty,
              model->GetMaterialColorInstanceForAlpha(0.25)),
        Plain("HATCHING_PATTERN", &O::SetHatchingPatternProperty, &O::GetHatchingPatternProperty,
              model->ModifyHatchingPatternContainer()->CreatePattern("bricks")),
        Doubles(
            "FLOATING_POINT_2", [](E e, K key) { e.SetFloatingPoint2Property(key, kNumbers); },
            &O::GetFloatingPoint2Property, 2),
        Doubles(
            "FLOATING_POINT_3", [](E e, K key) { e.SetFloatingPoint3Property(key, kNumbers); },
            &O::GetFloatingPoint3Property, 3),
        Doubles(
            "TRANSFORMATION", [](E e, K key) { e.SetTransformationProperty(key, kNumbers); },
            &O::GetTransformationProperty, 16),
        {"FLOATING_ARRAY", [](E e, K key) { e.SetFloatingPointArrayProperty(key, kNumbers, 5); },
         [](E e, K key) {
             double* values = nullptr;
             std::int32_t length = 0;
             // The array passes to the caller on success, so it is wrapped at once and released
             // with the library's own deleter on each way out.
             if (!e.GetFloatingPointArrayProperty(key, &values, &length)) return false;
             const std::unique_ptr<double[], OzuMemoryDeleter> owned(values);
             return length == 5 && std::equal(values, values + 5, kNumbers);
         }},
        {"CURVE", [](E e, K key) { e.SetCurveProperty(key, SampleCurve(4)); },
         [](E e, K key) {
             _nw_curv* curve = nullptr;
             if (!e.GetCurveProperty(key, &curve)) return false;
             OzmNwCurveValue owned;
             // Attach hands the returned curve to owned, which releases it at the end of the
             // lambda. The surface below is handled in the same way.
             owned.Attach(curve);
             return ControlPoint(curve, 1)[0] == ControlPoint(SampleCurve(4), 1)[0];
         }},
        {"SURFACE", [](E e, K key) { e.SetSurfaceProperty(key, SampleSurface(6)); },
         [](E e, K key) {
             _nf_surf* surface = nullptr;
             if (!e.GetSurfaceProperty(key, &surface)) return false;
             OzmNfSurfaceValue owned;
             owned.Attach(surface);
             // The 6 is the argument given to SampleSurface, which turns up again as the third
             // coordinate of this control point.
             return ControlPoint(surface, 1, 1)[2] == 6;
         }},
        {"POLYGON_SET", [=](E e, K key) { e.SetPolygonSetProperty(key, &samplePoints); },
         [=](E e, K key) {
             OzmDefaultPolygonSet* set = nullptr;
             // The temporary pointer owns the returned set until the whole expression has been
             // evaluated, so the vertex is read before the set is deleted.
             return e.GetPolygonSetProperty(key, &set) &&
                    std::unique_ptr<OzmDefaultPolygonSet>(set)->GetVertexCoord(3).x == samplePoints.GetVertexCoord(3).x;
         }},
    };
}

TEST(ElementProperty, EveryKindSurvivesCopyingAndBothFileVersions) {
    const TestModel model;
    const std::vector<Kind> kinds = AllKinds(model);
    const OzmElementPtr source = NewElement(model), copy = NewElement(model);
    for (const Kind& kind : kinds) {
        // The check before storing shows that an absent key gives false, so a later true comes
        // from the stored value.
        EXPECT_FALSE(kind.holdsSample(*source, kind.name)) << kind.name;
        kind.set(*source, kind.name);
    }
    EXPECT_EQ(copy->CopyPropertiesFrom(source), std::ssize(kinds));
    copy->SetId(42);

    // Both loads go into the same model because the colour and pattern samples were taken from it
    // and are compared with what is read.
    const OzmElementPtr current = LoadElement(model, SaveElement(copy));
    const OzmElementPtr old = LoadElement(model, SaveElement(copy, 1));
    EXPECT_EQ(current->GetId(), 42);
    EXPECT_EQ(old->GetId(), -1);
    for (const Kind& kind : kinds) {
        EXPECT_TRUE(kind.holdsSample(*current, kind.name)) << kind.name;
        // Version 1 has neither the id nor INTEGER_64, so the id comes back as -1 and that kind
        // must not hold its sample. The other kinds have to survive both versions.
        EXPECT_EQ(kind.holdsSample(*old, kind.name), kind.name != "INTEGER_64") << kind.name;
    }
}

TEST(ElementProperty, EachGetterRefusesEveryOtherKind) {
    const TestModel model;
    const std::vector<Kind> kinds = AllKinds(model);
    const OzmElementPtr element = NewElement(model);
    for (const Kind& stored : kinds) {
        // The same key is used in each round, so storing also has to replace a value of another
        // kind.
        stored.set(*element, "Key");
        // Without a place for the result, the text getter tells whether the key exists whatever
        // kind it holds.
        EXPECT_TRUE(element->GetTextProperty("Key", nullptr));
        for (const Kind& asked : kinds) {
            // Both references point into the same vector, so equal addresses mean the same kind.
            if (&asked == &stored) continue;
            EXPECT_EQ(FailureOf([&] { asked.holdsSample(*element, "Key"); }),
                      "GetPropertyMajorType() == OZM_PROPTYPE_" + asked.name);
        }
    }
}

TEST(ElementProperty, BadArgumentsFailAndStoreNothing) {
    const TestModel model;
    const OzmElementPtr e = NewElement(model);
    // A null element is refused in both forms below, but the form with a key and the form with a
    // code report it with different texts.
    const OzmElementPtr none;
    std::string text;
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[&] { e->GetIntegerProperty("K", nullptr); }, "piValue"},
        {[&] { e->SetFloatingPoint3Property("K", kNumbers, OZM_PROPTYPE_FLOATING_POINT_2); },
         "eType.GetMajorType() == OZM_PROPTYPE_FLOATING_POINT_3"},
        {[&] { e->SetFloatingPointArrayProperty("K", kNumbers, 3, OZM_PROPTYPE_TEXT); },
         "eType.GetMajorType() == OZM_PROPTYPE_FLOATING_ARRAY"},
        {[&] { e->SetFloatingPointArrayProperty("K", kNumbers, -1); }, "nLength >= 0"},
        {[&] { e->SetFloatingPointArrayProperty("K", nullptr, 1); }, "pdPoints || nLength == 0"},
        {[&] { e->CopyPropertiesFrom(none); }, "!pzSourceElement.IsNull()"},
        {[&] { e->PrepareElementAlias(); }, "!pzScope.IsNull()"},
        {[&] { OzaGetElementTextProperty(none, "K", &text); }, "NULL pointer"},
        {[&] { OzaGetElementTextProperty(none, 1, &text); }, "!pzElement.IsNull()"},
        {[&] { OzaGetElementTextProperty(e, 1, nullptr); }, "pzValue != NULL"},
        {[&] { OzaSetElementMaterialColorProperty(new OzmElementWrapper, 1, {}); }, "pzModel != NULL"},
    };
    for (const auto& [action, message] : cases) EXPECT_EQ(FailureOf(action), message);
    // This check covers all the cases at once: a setter that stored its value before checking its
    // arguments would leave a property behind.
    EXPECT_FALSE(e->HasProperties());
}

TEST(ElementProperty, AnEmptyArrayGivesOnlyItsType) {
    const TestModel model;
    const OzmElementPtr element = NewElement(model);
    // A null pointer is accepted because the length is 0. With a length of 1 the same pointer is
    // refused.
    element->SetFloatingPointArrayProperty("K", nullptr, 0, OZM_PROPTYPE_POINT_ARRAY);
    double* values = nullptr;
    std::int32_t length = -1;
    OzmEnumPropertyType type;
    // The getter returns false but still fills in the type. length keeps its -1, which shows that
    // no array was handed out.
    EXPECT_FALSE(element->GetFloatingPointArrayProperty("K", &values, &length, &type));
    EXPECT_EQ(type, OZM_PROPTYPE_POINT_ARRAY);
    EXPECT_EQ(length, -1);
}

TEST(ElementProperty, CopyingCanKeepValuesAndGoesOnAfterAFailure) {
    const TestModel model;
    const OzmElementPtr source = NewElement(model), target = NewElement(model);
    for (const char* key : {"C", "B", "A"}) source->SetIntegerProperty(key, 1);
    // A exists in target with another kind, so a copy that overwrote it would be seen in the type.
    target->SetTextProperty("A", "own");

    EventRecorder events(model.Session());
    // The first change event raises a failure and later ones pass. The counter lives in the
    // lambda, which therefore has to be mutable.
    events.onEvent = [changes = 0](const OzmModelEvent&) mutable { OZN_ASSERT(++changes != 1); };
    // A is skipped without an event, B fails in the listener and is taken back, and C is copied,
    // which makes the result 1. The properties are visited in key order, although they were stored
    // as C, B, A.
    EXPECT_EQ(target->CopyPropertiesWithoutOverwritingFrom(source), 1);
    EXPECT_EQ(target->GetPropertyType("A"), OZM_PROPTYPE_TEXT);
    EXPECT_FALSE(target->HasProperty("B"));
    EXPECT_TRUE(target->HasProperty("C"));
}

TEST(ElementProperty, KeysAndCodesReachTheSameValues) {
    const TestModel model;
    const OzmElementPtr e = NewElement(model);
    // This code and the key "$Name" stand for the same property, so what is written through one
    // must be read through the other.
    const int code = model->GetNameMeaningCode();
    std::string text;
    std::int32_t integer = 0;
    double real = 0;
    EXPECT_FALSE(OzaGetElementIntegerProperty(e, code, &integer));

    OzaSetElementTextProperty(e, code, "\xE9");
    {
        // The text was stored as a single byte in the system code page. In this mode it must come
        // back converted to UTF-8, and the old mode returns at the end of the block.
        const OzuAutoRestoreCharSetMode utf8(OZU_CHARSET_UTF8);
        EXPECT_TRUE(OzaGetElementTextProperty(e, "$Name", &text));
        EXPECT_EQ(text, OzuString("\xE9", OZU_CHARSET_ACP).GetUTF8String());
    }
    // The new number replaces the text under the same key, so the kind of a property may change.
    OzaSetElementIntegerProperty(e, "$Name", 3);
    EXPECT_TRUE(OzaGetElementIntegerProperty(e, code, &integer) && integer == 3);
    OzaSetElementFloatingPointProperty(e, code, 0.5);
    EXPECT_TRUE(OzaGetElementFloatingPointProperty(e, "$Name", &real) && real == 0.5);
    OzaRemoveElementProperty(e, "$Name");
    EXPECT_FALSE(e->HasProperties());
}

TEST(ElementProperty, AColourGivesOnlyThePartsItDefinesAndAnUnknownOneClears) {
    const TestModel model;
    const OzmElementPtr e = NewElement(model);
    // Each case lists the four numbers expected back, with -1 where the getter must leave the
    // buffer alone. For ALPHA the value is 0.1 and not 0.4, because this type takes its alpha from
    // the first number.
    const std::pair<OzmMaterialColorType, std::vector<double>> cases[] = {
        {OZM_MATERIAL_COLOR_RGB, {0.1, 0.2, 0.3, -1}},
        {OZM_MATERIAL_COLOR_ALPHA, {-1, -1, -1, 0.1}},
        {OZM_MATERIAL_COLOR_RGBA, {0.1, 0.2, 0.3, 0.4}},
    };
    for (const auto& [type, expected] : cases) {
        OzaSetElementMaterialColorProperty(e, "K", {type, {0.1, 0.2, 0.3, 0.4}});
        OzmMaterialColorDef color{};
        EXPECT_TRUE(OzaGetElementMaterialColorProperty(e, "K", &color) && color.eType == type);
        std::vector<double> rgba(4, -1);
        bool hasRgb = false, hasAlpha = false;
        // rgba.data() receives the first three numbers and rgba[3] the alpha, so both parts land
        // in one vector that can be compared with expected.
        EXPECT_TRUE(OzaGetElementMaterialColorRgbaProperty(e, "K", rgba.data(), &hasRgb, &rgba[3], &hasAlpha));
        EXPECT_EQ(rgba, expected);
        // The expected flags come from the same table: a part that is defined has a value above 0,
        // and one that is not has -1.
        EXPECT_THAT((std::array{hasRgb, hasAlpha}), ElementsAre(expected[0] > 0, expected[3] > 0));
    }
    // Works on a copy of the stored value, so the property keeps its colour type but has no
    // colour, a state that must fail when read.
    OzmPropertyValue noColor = e->GetPropertyContainer()->GetProperty("K");
    noColor.SetColorValue(nullptr);
    e->GetPropertyContainer()->SetProperty("K", noColor);
    const auto ask = [&] { return OzaGetElementMaterialColorRgbaProperty(e, "K", nullptr, nullptr, nullptr, nullptr); };
    EXPECT_EQ(FailureOf(ask), "pColor != NULL");
    // 9 is none of the types used above. Storing it removes the property, so reading gives false
    // and no longer fails.
    OzaSetElementMaterialColorProperty(e, "K", {OzmMaterialColorType{9}, {}});
    EXPECT_FALSE(ask());
}

TEST(Element, DeletingReleasesTheReferenceOfALock) {
    const TestModel model;
    const OzmElementPtr element = NewElement(model);
    OzmObjectHeader& header = *element->GetObjectHeader();
    // The lock goes with a reference that is added by hand, so the count is one higher than the
    // element pointer alone accounts for.
    header.IncRef();
    header.SetLockForNoxInternalUse(true);
    // The first deletion clears the lock and gives back its reference. The second finds no lock
    // and must leave the count at 1, or the reference held by element would be lost.
    for (int i = 0; i < 2; ++i) {
        element->DeleteElement();
        EXPECT_EQ(header.GetRefCount(), 1);
        EXPECT_FALSE(header.IsLockedForNoxInternalUse());
    }
}

TEST(Element, AMapKeepsOneCounterpartAndChecksItsClass) {
    const TestModel model;
    const OzmElementPtr a = NewElement(model), b = NewElement(model);
    OzmElementMap map;
    map.InsertElement(a, b);
    // Inserting the same pair again is accepted, while a different counterpart for a is refused
    // and the first one stays.
    map.InsertElement(a, b);
    EXPECT_EQ(FailureOf([&] { map.InsertElement(a, a); }), "itFound->second == pzValue");
    EXPECT_EQ(FailureOf([&] { map.InsertElement(b, nullptr); }), "!pzValue.IsNull()");
    EXPECT_EQ(map.FindElement(a), b);
    // The map leads from a to b and not back, and null finds nothing. a has an entry, but b is not
    // an attribute, so FindAttribute gives null instead of a pointer of the wrong class.
    EXPECT_FALSE(map.FindElement(b) || map.FindElement(nullptr) || map.FindAttribute(a.StaticCast<OzmAttribute>()));
}

}  // namespace
}  // namespace ozn::test
