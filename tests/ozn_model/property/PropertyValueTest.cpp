/*
 * Runs a table of sample values, one entry for each kind of payload, through copying, archives and
 * transformation, then tests edge cases one by one. Each entry carries a getter that turns its
 * payload into plain numbers, so one loop can compare kinds as different as a text and a surface.
 * The fixture builds the table afresh for each test, on a model that supplies the colour and the
 * hatching pattern. Two rules recur: copies may share a payload, yet changing one must not show in
 * another, and an operation that fails leaves the value as it was.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <span>

#include "ozn/model/archive/OzaTransform.h"
#include "ozn/model/undo/OzmUndoArchiveMapper.h"
#include "ozn_model/polygon/PolygonSetContents.h"
#include "ozn_model/property/PropertyHolder.h"
#include "support/ErrorLog.h"
#include "support/SampleNurbs.h"

namespace ozn::test {
namespace {

using Value = OzmPropertyValue;
using Numbers = std::vector<double>;

static_assert(!std::is_constructible_v<Value, const char*>, "a text would be stored as true");

// Seven is no multiple of three: as a point array these are the points (1, 2, 3) and (4, 5, 6) and
// a leftover 7, which no transformation may touch.
constexpr double kNumbers[] = {1, 2, 3, 4, 5, 6, 7};

template <class Range>
Numbers NumbersIn(const Range& range) {
    // The braces pick the constructor from two iterators, since iterators do not convert to
    // double. Characters become their codes, so the text AB gives 65 and 66.
    return {std::begin(range), std::end(range)};
}

// The name does double duty: it is the key for KindNamed, and the end of the OZM_PROPTYPE_
// constant that a getter's failure message must quote.
struct Kind {
    std::string name;
    Value value;
    std::function<Numbers(const Value&)> read;  ///< Through the kind's getter.
    Numbers expected;
};

class PropertyValue : public ::testing::Test {
protected:
    PropertyValue() {
        AddSamplePoints(polygons, 3);
        AddPolygon(polygons, {1, 2, 3});
        pattern = model->ModifyHatchingPatternContainer()->CreatePattern("brick");
        const OzmMaterialColor* color = model->GetMaterialColorInstanceForAlpha(0.5);
        using V = const Value&;
        // Built last, as the entries draw on the filled polygon set, the pattern and the colour.
        // The readers of the latter two compare pointers, so an equal object in another place does
        // not pass.
        kinds = {
            {"BOOL", Value(true), [](V v) { return Numbers{v.GetBoolValue() ? 1. : 0.}; }, {1}},
            {"INTEGER", Value(-5), [](V v) { return Numbers{1. * v.GetIntegerValue()}; }, {-5}},
            {"INTEGER_64", Value(1LL << 40), [](V v) { return Numbers{1. * v.GetInteger64Value()}; }, {0x1p40}},
            {"FLOATING_POINT", Value(0.25), [](V v) { return Numbers{v.GetFloatingPointValue()}; }, {0.25}},
            {"TEXT", Value(OzuString("AB")), [](V v) { return NumbersIn(v.GetTextValue().GetString()); }, {65, 66}},
            {"FLOATING_POINT_2",
             Value(kNumbers, OZM_PROPTYPE_FLOATING_POINT_2),
             [](V v) { return NumbersIn(std::span(v.GetFloatingPoint2Value(), 2)); },
             {1, 2}},
            {"FLOATING_POINT_3",
             Value(kNumbers, OZM_PROPTYPE_POINT),
             [](V v) { return NumbersIn(std::span(v.GetFloatingPoint3Value(), 3)); },
             {1, 2, 3}},
            {"TRANSFORMATION", Value(kTurnScaleMove, OZM_PROPTYPE_TRANSFORMATION),
             [](V v) { return NumbersIn(std::span(v.GetTransformationValue(), 16)); }, NumbersIn(kTurnScaleMove)},
            {"FLOATING_ARRAY", Value(kNumbers, 7, OZM_PROPTYPE_POINT_ARRAY),
             [](V v) { return NumbersIn(std::span(v.GetFloatingPointArrayValue(), v.GetFloatingPointArraySize())); },
             NumbersIn(kNumbers)},
            {"COLOR", Value(color), [=](V v) { return Numbers{v.GetColorValue() == color ? 1. : 0.}; }, {1}},
            {"HATCHING_PATTERN",
             Value(pattern),
             [this](V v) { return Numbers{v.GetHatchingPatternValue() == pattern ? 1. : 0.}; },
             {1}},
            {"CURVE",
             Value(SampleCurve(), OZM_PROPTYPE_CURVE_3D),
             [](V v) { return NumbersIn(ControlPoint(v.GetCurveValue(), 1)); },
             {1, 2, 3, 1}},
            {"SURFACE",
             Value(SampleSurface(3)),
             [](V v) { return NumbersIn(ControlPoint(v.GetSurfaceValue(), 1, 2)); },
             {1, 2, 3, 1}},
            {"POLYGON_SET",
             Value(&polygons),
             [](V v) { return NumbersIn(ToXyz(v.GetDefaultPolygonSetValue()->GetVertexCoord(2))); },
             {2, 4, 0}},
        };
    }

    // The name must be in the table, as the search result is dereferenced without a check.
    const Kind& KindNamed(const std::string& name) const {
        return *std::find_if(kinds.begin(), kinds.end(), [&](const Kind& kind) { return kind.name == name; });
    }

    // Expects the values in table order, as they were written. One value serves for all reads, so
    // each kind after the first is also read over the payload of the kind before it.
    void ExpectReadsAllKinds(OzmArchive& ar) const {
        Value value;
        for (const Kind& kind : kinds) {
            ar >> value;
            EXPECT_EQ(value.GetEnumPropertyType(), kind.value.GetEnumPropertyType());
            EXPECT_EQ(kind.read(value), kind.expected) << kind.name;
        }
    }

    // Declared first and so destroyed last: the pattern and the values are released while their
    // session still exists.
    TestModel model;
    OzmHatchingPatternPtr pattern;
    OzmDefaultPolygonSet polygons;
    std::vector<Kind> kinds;
};

TEST_F(PropertyValue, EachKindIsCopiedOverEveryOtherAndRefusedByItsGetter) {
    for (const Kind& kind : kinds) {
        for (const Kind& other : kinds) {
            Value target = other.value;
            if (&other != &kind) {
                EXPECT_EQ(FailureOf([&] { kind.read(target); }), "GetPropertyMajorType() == OZM_PROPTYPE_" + kind.name);
            }
            // first() is the code from which a container derives the value's key. Neither
            // assignment below may change it, and the second one has the target itself as its
            // source.
            target.first() = 42;
            target = kind.value;
            target = target.second();
            EXPECT_EQ(kind.read(target), kind.expected) << kind.name;
            EXPECT_EQ(target.first(), 42);
        }
    }
}

TEST_F(PropertyValue, EachKindSurvivesDocumentsAndUndoRecords) {
    const auto writeAll = [&](OzmArchive& ar) {
        for (const Kind& kind : kinds) ar << kind.value;
    };
    for (const bool compress : {false, true}) {
        const auto write = [&](OzmArchive& ar) {
            // Two of the values refer to a colour and a pattern of the model, so its contents go
            // ahead of them, and the reader must take both parts in the same order.
            model->SerializeModelContents(ar, true);
            writeAll(ar);
        };
        LoadFromDocument(model, StoreInDocument(model, write, compress), [&](OzmArchive& ar) {
            model->SerializeModelContents(ar, true);
            ExpectReadsAllKinds(ar);
        });
    }

    OzuMemFile file;
    // Undo records hold the values alone, without the model's contents in front, and must still
    // lead back to the same colour and pattern.
    OzmUndoArchiveMapper outMapper, inMapper;
    OzmArchive out(&file, OzmArchive::STORE | OzmArchive::UNDO, &outMapper, model.Family());
    writeAll(out);
    out.Close();
    file.Seek(0, OzuFile::FROM_BEGIN);
    OzmArchive in(&file, OzmArchive::LOAD | OzmArchive::UNDO, &inMapper, model.Family());
    ExpectReadsAllKinds(in);
}

TEST_F(PropertyValue, SettersTakeTheValuesOwnPayloadAndSpareItsCopies) {
    Value array(kNumbers, 7, OZM_PROPTYPE_POINT_ARRAY), curve(SampleCurve(), OZM_PROPTYPE_CURVE_3D);
    Value surface(SampleSurface(3)), set(&polygons), text = KindNamed("TEXT").value;
    // The source lies inside the array being replaced: elements 5 and 6, which are 6 and 7. A
    // setter that released the old payload before copying would read freed memory; the three
    // setters below run the same risk.
    array.SetFloatingPointArrayValue(array.GetFloatingPointArrayValue() + 5, 2);
    curve.SetCurveValue(curve.GetCurveValue());
    surface.SetSurfaceValue(surface.GetSurfaceValue());
    set.SetDefaultPolygonSetValue(set.GetDefaultPolygonSetValue());
    text.SetTextValue("C");

    EXPECT_EQ(KindNamed("FLOATING_ARRAY").read(array), (Numbers{6, 7}));
    // A setter replaces the payload but keeps the full type. These are still a point array and a
    // 3D curve, and that finer type decides whether a transformation moves them.
    EXPECT_EQ(array.GetEnumPropertyType().GetValue(), 0x20008u);
    EXPECT_EQ(curve.GetEnumPropertyType().GetValue(), 0x1000Cu);
    EXPECT_EQ(KindNamed("CURVE").read(curve), KindNamed("CURVE").expected);
    EXPECT_EQ(KindNamed("SURFACE").read(surface), KindNamed("SURFACE").expected);
    EXPECT_EQ(KindNamed("POLYGON_SET").read(set), KindNamed("POLYGON_SET").expected);
    EXPECT_EQ(text.GetTextValue(), "C");
    EXPECT_EQ(KindNamed("TEXT").value.GetTextValue(), "AB");
}

TEST_F(PropertyValue, PayloadsThatDoNotFitAreRefused) {
    Value value(7);
    const std::string expected = "GetPropertyMajorType() == OZM_PROPTYPE_";
    // In the first three cases the given type does not fit the payload, and the message names the
    // kind that was required instead.
    EXPECT_EQ(FailureOf([] { Value(kNumbers, OZM_PROPTYPE_TEXT); }), expected + "FLOATING_POINT_3");
    EXPECT_EQ(FailureOf([] { Value(kNumbers, 3, OZM_PROPTYPE_POINT); }), expected + "FLOATING_ARRAY");
    EXPECT_EQ(FailureOf([] { Value(SampleCurve(), OZM_PROPTYPE_SURFACE); }), expected + "CURVE");
    EXPECT_EQ(FailureOf([] { Value(static_cast<_nw_curv*>(nullptr), OZM_PROPTYPE_CURVE); }), "nwCpyNbs");
    EXPECT_EQ(FailureOf([] { Value(static_cast<OzmMaterialColor*>(nullptr)); }), "pColor != NULL");
    EXPECT_EQ(FailureOf([&] { value.SetFloatingPointArrayValue(kNumbers, 3); }), expected + "FLOATING_ARRAY");
    // The value is an integer, yet the failure comes from copying the null surface. So the copy is
    // made before the kind is checked, and the 7 survives both refusals.
    EXPECT_EQ(FailureOf([&] { value.SetSurfaceValue(nullptr); }), "nfCpyNbf");
    EXPECT_EQ(value.GetIntegerValue(), 7);
}

TEST_F(PropertyValue, SeventyThousandCopiesShareOneArray) {
    // More copies than a 16-bit counter can tell apart, which ends at 65535. A share count that
    // wrapped would reach zero too early and free the array while the last copy still uses it.
    std::vector<Value> copies(70000, Value(kNumbers, 7, OZM_PROPTYPE_POINT_ARRAY));
    EXPECT_EQ(copies.front().GetFloatingPointArrayValue(), copies.back().GetFloatingPointArrayValue());
    copies.resize(1);
    EXPECT_EQ(copies[0].GetFloatingPointArrayValue()[6], 7);
}

TEST_F(PropertyValue, TransformMovesGeometryAndNothingElse) {
    Numbers point(4, 1);
    // The matrix takes (x, y, z) to (10 - 2y, 20 + 2x, 30 + 2z), so (1, 2, 3) becomes (6, 22, 36).
    OzaTransformCoord(1e-12, kTurnScaleMove, kNumbers, point.data());
    ASSERT_EQ(point, (Numbers{6, 22, 36, 1}));
    // Kinds not listed must come out unchanged, the pair of doubles among them. In the array, (4,
    // 5, 6) goes to (0, 28, 42) and the leftover 7 stays.
    const std::map<std::string, Numbers> moved = {
        {"FLOATING_POINT_3", {6, 22, 36}},
        {"FLOATING_ARRAY", {6, 22, 36, 0, 28, 42, 7}},
        {"TRANSFORMATION", {-4, 0, 0, 0, 0, -4, 0, 0, 0, 0, 4, 0, -30, 40, 90, 1}},
        {"CURVE", point},
        {"SURFACE", point},
        {"POLYGON_SET", {2, 24, 30}},
    };
    for (const Kind& kind : kinds) {
        Value value = kind.value;
        // The copy may share its payload with the table entry, so it has to be given its own
        // before the numbers are changed.
        value.TransformProperties(1e-12, kTurnScaleMove);
        EXPECT_EQ(kind.read(value), moved.contains(kind.name) ? moved.at(kind.name) : kind.expected) << kind.name;
        EXPECT_EQ(value.GetEnumPropertyType(), kind.value.GetEnumPropertyType());
        EXPECT_EQ(kind.read(kind.value), kind.expected) << "the source of the copy";
    }

    const auto transformed = [&](const char* name, Value value) {
        value.TransformProperties(1e-12, kTurnScaleMove);
        return KindNamed(name).read(value);
    };
    // A direction is turned and scaled but not moved: the same numbers as for the point, less the
    // shift (10, 20, 30). The types without a geometric meaning stay as they are.
    EXPECT_EQ(transformed("FLOATING_POINT_3", Value(kNumbers, OZM_PROPTYPE_DIRECTION)), (Numbers{-4, 2, 6}));
    EXPECT_EQ(transformed("FLOATING_POINT_3", Value(kNumbers, OZM_PROPTYPE_FLOATING_POINT_3)), (Numbers{1, 2, 3}));
    EXPECT_EQ(transformed("FLOATING_ARRAY", Value(kNumbers, 3, OZM_PROPTYPE_FLOATING_ARRAY)), (Numbers{1, 2, 3}));
    EXPECT_EQ(transformed("CURVE", Value(SampleCurve(), OZM_PROPTYPE_CURVE)), (Numbers{1, 2, 3, 1}));
    // Shows the order of the product: the shift (1, 2, 3) is itself transformed to (6, 22, 36).
    // The other way round, it would merely be added and give (11, 22, 33).
    constexpr double kShift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    EXPECT_THAT(transformed("TRANSFORMATION", Value(kShift, OZM_PROPTYPE_TRANSFORMATION)),
                ::testing::ElementsAre(0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 2, 0, 6, 22, 36, 1))
        << "the stored matrix acts first";
    EXPECT_EQ(FailureOf([&] { transformed("CURVE", Value(SampleCurve(0, 2), OZM_PROPTYPE_CURVE_3D)); }),
              "st_Is3DCurve( pzNbs )");
}

TEST_F(PropertyValue, TransformDividesByTheWeightAndFailsWithoutOne) {
    // Leaves the coordinates alone and makes the weight 2, so the z of 3 becomes 3 / 2 = 1.5.
    double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2};
    Value point(kNumbers, OZM_PROPTYPE_POINT);
    point.TransformProperties(1e-12, matrix);
    EXPECT_EQ(point.GetFloatingPoint3Value()[2], 1.5);

    // The weight must reach the tolerance itself, not just its magnitude, so -1 is refused.
    matrix[15] = -1;
    const char* const noWeight = "adNewPoint[3] >= dZeroTol";
    for (const auto& [name, text] : {std::pair("FLOATING_POINT_3", noWeight),
                                     {"FLOATING_ARRAY", noWeight},
                                     {"CURVE", "nwMtxNbs"},
                                     {"SURFACE", "nfMtxNbf"}}) {
        const Kind& kind = KindNamed(name);
        Value value = kind.value;
        EXPECT_EQ(FailureOf([&] { value.TransformProperties(1e-12, matrix); }), text);
        // The result may replace the payload only once the whole transformation has succeeded.
        EXPECT_EQ(kind.read(value), kind.expected);
    }
}

TEST_F(PropertyValue, EmptyAndInvalidValuesInArchives) {
    Value value;
    {
        const ErrorLog log;
        // Storing an empty value does not fail: it logs an error and writes two zeros.
        EXPECT_EQ(StoreBare([&](OzmArchive& ar) { ar << value; }), Bytes().I32(0).I32(0).Get());
        EXPECT_EQ(log.Message(), "Invalid property value");
    }
    // The invalid kind cannot be stored, so a stored one is damage or a leftover: it reads as nothing, like a kind
    // that the reader does not know, and the value saves again.
    for (const int kind : {5, 17}) {
        // Starts from a real value, so that ending with none proves the read has replaced it.
        value = Value(7);
        LoadBare(Bytes().I32(kind).Block(Bytes().F64(1)).Get(), [&](OzmArchive& ar) { ar >> value; });
        EXPECT_EQ(value.GetPropertyMajorType(), OZM_PROPTYPE_NONE) << kind;
        const ErrorLog log;
        EXPECT_EQ(StoreBare([&](OzmArchive& ar) { ar << value; }), Bytes().I32(0).I32(0).Get());
    }
}

TEST_F(PropertyValue, FailedReadLeavesTheValue) {
    // In turn: a negative count, a count of 2147483647 with a single number behind it, data that
    // breaks off, and an index that is taken, but by something other than a colour. The value may
    // be replaced only after its new payload has been read in full.
    const std::pair<Bytes, std::int32_t> cases[] = {
        {Bytes().I32(8).I32(-1), OzmArchiveException::generic},
        {Bytes().I32(8).I32(0x7FFFFFFF).F64(1), OzmArchiveException::endOfFile},
        {Bytes().I32(1).I32(9), OzmArchiveException::endOfFile},
        {Bytes().I32(9).I32(1), OzmArchiveException::badIndex},
    };
    for (const auto& entry : cases) {
        Value value(OzuString("kept"));
        const auto read = [&](OzmArchive& ar) {
            ar.MapVoidPtr(kNumbers, true);  // Index 1, and no colour.
            ar >> value;
        };
        EXPECT_EQ(ArchiveFailureOf([&] { LoadFromDocument(model, DocumentOf(model, entry.first), read); }),
                  entry.second);
        EXPECT_EQ(value.GetTextValue(), "kept");
    }
}

TEST_F(PropertyValue, PatternIsNullOnceRemovedOrItsSessionHasEnded) {
    TestModel other;
    const OzmHatchingPatternPtr foreign = other->ModifyHatchingPatternContainer()->CreatePattern("foreign");
    // Both values are made while their patterns are valid. The pointers keep the two objects
    // afterwards, so the getter must go by validity and not by whether the object still exists.
    const Value orphan(foreign), removed(pattern);
    other.Close();
    model->ModifyHatchingPatternContainer()->RemoveHatchingPatternFromMap(pattern);

    // An existing value may outlast its pattern, but a new one cannot be made from a pattern that
    // is no longer valid.
    EXPECT_EQ(FailureOf([&] { Value{foreign}; }), "!pHatchingPattern.IsNull() && pHatchingPattern->IsValid()");
    for (Value value : {orphan, removed}) {
        EXPECT_TRUE(value.GetHatchingPatternValue().IsNull());
        const ByteVector bytes = StoreInDocument(model, [&](OzmArchive& ar) { ar << value; });
        // A lost pattern is stored as an empty name, which reads back as null, so the document
        // still loads.
        EXPECT_EQ(bytes, DocumentOf(model, Bytes().I32(11).String("")));
        LoadFromDocument(model, bytes, [&](OzmArchive& ar) { ar >> value; });
        EXPECT_TRUE(value.GetHatchingPatternValue().IsNull());
    }
}

}  // namespace
}  // namespace ozn::test
