/*
 * Checks how TransformProperties rewrites the numbers held as text in an attribute's property and
 * data lines. The attribute's type decides which keys or line positions are read, and whether
 * their numbers are points, which turn and shift, or directions, which just turn. The fixture
 * creates attributes in its own model and reads lines back as raw text, so the output format is
 * compared too. Lines that are not to be moved, or cannot be read, must keep their text to the
 * letter.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "ozn/model/attribute/OzmAttribute.h"
#include "support/ErrorLog.h"
#include "support/TestModel.h"

namespace ozn::test {
namespace {

/// A quarter turn about z, then 10 along x: the point (1, 0, 0) goes to (10, 1, 0), the direction to (0, 1, 0).
constexpr double kMatrix[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
// Output numbers carry leading blanks, so they can be joined without a separator.
const std::string kZero = "   0.0000000000000000E+00";
const std::string kOne = "   1.0000000000000000E+00";
const std::string kPoint = "   1.0000000000000000E+01" + kOne + kZero;
const std::string kDirection = kZero + kOne + kZero;
// Three triples suffice for a point and two directions, the longest form among the types below.
// Each triple is (1, 0, 0), so the result tells how it was read: 10 1 0 for a point, 0 1 0 for a
// direction. The tail is lost when a line is rewritten, which sets it apart from an untouched one.
const std::string kInput = "1 0 0 1 0 0 1 0 0 rest";

class AttributeTransform : public testing::Test {
protected:
    OzmAttributePtr Make(int type) {
        const OzmAttributePtr attribute = model.Create<OzmAttribute>();
        attribute->SetAttributeType(_tag_TQ_ATTR_TYPE{type});
        return attribute;
    }

    static std::string Value(const OzmAttributePtr& attribute, int i) {
        OzuString value;
        attribute->GetRyl2PropertyRawDataAtForNoxInternalUse(i, nullptr, &value);
        return value;
    }

    TestModel model;
};

TEST_F(AttributeTransform, EachTypeMovesItsOwnKeys) {
    using Moved = std::map<int, std::string>;
    // The positions matter, as the maps below refer to them. ARWPOSI stands twice to tell types
    // that move the first one from those that move both. The later POSI and 2D_FRAME must stay,
    // and "posi" and "POSI " show that case and trailing blanks count.
    const char* const keys[] = {"POSI",     "DIRC",          "NORM",     "ARWPOSI", "ARWPOSI", "DIREC", "PLANE",
                                "TXTPLANE", "CIRCLE_CENTER", "2D_FRAME", "POSI",    "posi",    "POSI ", "2D_FRAME"};
    const Moved firstArrow{{0, kPoint}, {1, kDirection}, {2, kDirection}, {3, kPoint}};
    Moved allArrows = firstArrow;
    allArrows[4] = kPoint;
    // 100006 moves nothing, so here a type is not reduced by hundred thousands to 6.
    const std::map<int, Moved> movedByType{{6, allArrows},
                                           {8, allArrows},
                                           {21, allArrows},
                                           {22, allArrows},
                                           {35, allArrows},
                                           {10, firstArrow},
                                           {7,
                                            {{0, kPoint},
                                             {5, kDirection},
                                             {6, kPoint + '\n' + kDirection},
                                             {7, kDirection + '\n' + kDirection},
                                             {8, kPoint}}},
                                           {25, {{9, kPoint + '\n' + kDirection + '\n' + kDirection}}},
                                           {9, {}},
                                           {100006, {}}};
    for (const auto& [type, moved] : movedByType) {
        const OzmAttributePtr attribute = Make(type);
        for (const char* key : keys) attribute->AddRyl2Property(key, kInput.c_str(), 0);
        attribute->TransformProperties(1e-9, kMatrix);
        for (int i = 0; i < std::ssize(keys); ++i) {
            EXPECT_EQ(Value(attribute, i), moved.contains(i) ? moved.at(i) : kInput)
                << "type " << type << ", line " << i;
        }
    }
}

TEST_F(AttributeTransform, DataLinesMoveUnlessBinaryOrMissingAndUndoBringsThemBack) {
    const OzmAttributePtr frame = Make(1);
    frame->AddRyl2Data({kInput, kInput, kInput, kInput, kInput});
    frame->SetRyl2DataBinaryAt(3, "1 0 0", 5);
    const OzmAttributePtr point = Make(17);
    point->AddRyl2Data({kInput});
    // Recording starts after the lines are filled, so the undo below takes back the transformation
    // and not the set-up.
    model.Undo().Enable(true);

    const ErrorLog log;
    frame->TransformProperties(1e-9, kMatrix);
    point->TransformProperties(1e-9, kMatrix);
    EXPECT_THAT(log.Names(), testing::Contains("st_Transformer::TransformRyl2Data").Times(2));
    EXPECT_EQ(frame->GetRyl2DataAt(1), kInput);
    EXPECT_EQ(frame->GetRyl2DataAt(2), kPoint);
    EXPECT_STREQ(frame->GetRyl2DataBinaryAt(3), "1 0 0");
    EXPECT_EQ(frame->GetRyl2DataAt(4), kDirection);
    EXPECT_EQ(point->GetRyl2DataAt(0), kPoint);

    ASSERT_TRUE(model.Undo().Undo());
    EXPECT_EQ(frame->GetRyl2DataAt(2), kInput);
}

TEST_F(AttributeTransform, AShortLineStaysAndTheLaterStepsRun) {
    const OzmAttributePtr dimension = Make(7);
    // Five numbers where PLANE needs six: the read fails, the line keeps its text, and the WITNESS
    // lines are still handled.
    dimension->AddRyl2Property("PLANE", "1 0 0 1 0", 0);
    for (int i = 0; i < 2; ++i) dimension->AddRyl2Property("WITNESS", "1 0 0 1 0 0 1 0 -7 12", 0);

    const ErrorLog log;
    dimension->TransformProperties(1e-9, kMatrix);
    EXPECT_EQ(log.Message(), "iRcF == 6");
    EXPECT_EQ(log.Names().back(), "st_Transformer::TransformRyl2Property2Vector");
    EXPECT_EQ(Value(dimension, 0), "1 0 0 1 0");
    EXPECT_EQ(Value(dimension, 2), kPoint + '\n' + kDirection + '\n' + kOne + kZero + "\n      -7      12");
}

TEST_F(AttributeTransform, APolylineMovesCardByCardBehindItsHead) {
    const OzmAttributePtr polylines = Make(25);
    polylines->AddRyl2PropertyRawDataForNoxInternalUse("3D_POLYLN", "1 0 0\n1 0 0\n1 0 0 9");
    // The short card must not borrow a number from the next.
    polylines->AddRyl2PropertyRawDataForNoxInternalUse("3D_POLYLN", "head\n1 0\n1 0 0");
    // The first card is a head and stays even when it looks like a point, as in the first
    // polyline. In the second one a single short card keeps the whole property unchanged,
    // including the complete card after it, while the first polyline has still moved.
    polylines->TransformProperties(1e-9, kMatrix);
    EXPECT_EQ(Value(polylines, 0), "1 0 0\n" + kPoint + '\n' + kPoint);
    EXPECT_EQ(Value(polylines, 1), "head\n1 0\n1 0 0");
}

}  // namespace
}  // namespace ozn::test
