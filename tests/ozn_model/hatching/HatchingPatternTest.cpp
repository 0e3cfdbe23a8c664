/*
 * Exercises the hatching patterns of a model: adding and comparing them, numbering, storing,
 * loading, merging, undo and lookup by symbol. The fixture owns one model, and its helpers fill
 * that model with patterns or feed it bytes spelled out by hand, so the archive format is checked
 * against a separate record. Ids tie the tests together: they start at 1 and rise with each
 * creation, and one that was given out must not return, even after a removal or a load.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numbers>

#include "ozn_model/property/PropertyHolder.h"
#include "support/ErrorLog.h"

namespace ozn::test {
namespace {

using Pattern = OzmHatchingPatternPtr;
using ::testing::ElementsAre;

/// "id:name" for each pattern.
std::vector<std::string> Listing(const TestModel& model) {
    std::vector<Pattern> patterns;
    model->GetHatchingPatternContainer().GetAllHatchingPattern(&patterns);
    std::vector<std::string> listing;
    for (const Pattern& p : patterns) listing.push_back(std::to_string(p->GetId()) + ":" + p->GetName());
    return listing;
}

Pattern Create(const TestModel& model, const std::string& name) {
    return model->ModifyHatchingPatternContainer()->CreatePattern(name);
}

/// The record of a pattern without subpatterns.
Bytes Stored(int id, const char* name) {
    // The I32(0) is the subpattern count, and the closing string is the symbol stored with each
    // pattern, such as "HatchingPattern:5" for id 5.
    return Bytes().I32(id).String(name).I32(0).String("HatchingPattern:" + std::to_string(id));
}

class HatchingPattern : public ::testing::Test {
protected:
    OzmHatchingPatternContainer& Patterns() { return *model->ModifyHatchingPatternContainer(); }

    /// The numbers are angle, pitch, offset, u, v and a stroke.
    Pattern CreateDashed(const std::array<double, 7>& n, const OzmMaterialColor* color = nullptr) {
        Pattern pattern = Create(model, "dashed");
        const double strokes[][2] = {{n[5], n[6]}};
        pattern->AddDashLine(pattern->AddSubpattern(n[0], n[1], n[2], color), n[3], n[4], 1, strokes);
        return pattern;
    }

    void Load(const Bytes& bytes) {
        LoadFromDocument(model, DocumentOf(model, bytes), [&](OzmArchive& ar) {
            ar.MapVoidPtr(this, true);  // Index 1, and no colour.
            ar >> Patterns();
        });
    }

    static constexpr std::array<double, 7> kNumbers = {1, 2, 3, 4, 5, 6, 7};
    TestModel model{/*undoCount=*/8};
};

TEST_F(HatchingPattern, ChecksWhatIsAdded) {
    const Pattern p = Create(model, "p");
    EXPECT_EQ(p->AddSubpattern(-std::numbers::pi, 1, 0, nullptr), 0);
    // Angle and pitch are both out of range here, and the angle is reported, so it is checked
    // first.
    EXPECT_EQ(FailureOf([&] { p->AddSubpattern(3.2, 0, 0, nullptr); }),
              "- PI - ZERO_TOL < dAngle && dAngle < PI + ZERO_TOL");
    EXPECT_EQ(FailureOf([&] { p->AddSubpattern(0, 0, 0, nullptr); }), "dPitch > 0");
    EXPECT_EQ(FailureOf([&] { p->AddDashLine(0, 0, 0, {}); }), "!zStrokes.empty()");
    EXPECT_EQ(FailureOf([&] { p->AddDashLine(0, 0, 0, 0, nullptr); }), "nStroke > 0");
    EXPECT_EQ(FailureOf([&] { p->AddSolidLine(1, 0); }), "vector");
    EXPECT_EQ(FailureOf([&] { p->IsSolidLine(0, 0); }), "vector");
    EXPECT_EQ(p->GetSubpatternCount(), 1);
}

TEST_F(HatchingPattern, ComparesEveryNumberWithinTheTolerance) {
    const Pattern base = CreateDashed(kNumbers);
    for (std::size_t i = 0; i < kNumbers.size(); ++i) {
        // The tolerance lies at 1e-12: an angle of 1 raised by 1e-13 still compares equal, raised
        // by 1e-11 it does not. Each number changes alone, so one left out of the comparison would
        // show.
        for (const double change : {1e-13, 1e-11}) {
            auto numbers = kNumbers;
            numbers[i] += change;
            EXPECT_EQ(base->IsSamePattern(CreateDashed(numbers)), change < 1e-12) << i;
        }
    }
    EXPECT_FALSE(base->IsSamePattern(CreateDashed(kNumbers, model->GetMaterialColorInstanceForAlpha(1))));
    const Pattern longer = Patterns().CopyPattern(base);
    EXPECT_EQ(Patterns().FindSamePattern(longer), base);
    longer->AddSolidLine(0, 1);
    EXPECT_FALSE(base->IsSamePattern(longer));

    const Pattern renamed = Create(model, "other");
    renamed->CopyPatternFrom(base);
    EXPECT_TRUE(base->IsSamePattern(renamed));
    // IsSamePattern ignores the name, but FindSamePattern does not: under the name "other" the
    // pattern matches only itself, although its content equals base.
    EXPECT_EQ(Patterns().FindSamePattern(renamed), renamed);
}

TEST_F(HatchingPattern, IdsAreNotUsedTwice) {
    const Pattern first = Create(model, "a"), second = Create(model, "b"), third = Create(model, "a");
    EXPECT_EQ(Patterns().Find("a"), first);
    EXPECT_THAT(Patterns().FindAll("a"), ElementsAre(first, third));
    // This was the highest id, 3. The next pattern still gets 4, so the container must remember
    // the last id given out instead of deriving it from the patterns present.
    Patterns().RemoveHatchingPatternFromMap(third);
    EXPECT_FALSE(third->IsValid());
    EXPECT_EQ(FailureOf([&] { Patterns().RemoveHatchingPatternFromMap(third); }),
              "Container don't have the target HatchingPattern");
    Create(model, "c");
    EXPECT_THAT(Listing(model), ElementsAre("1:a", "2:b", "4:c"));
    model.Close();
    EXPECT_FALSE(second->IsValid());
}

TEST_F(HatchingPattern, BytesAreFixed) {
    const OzmMaterialColor* color = model->GetMaterialColorInstanceForAlpha(0.5);
    CreateDashed(kNumbers, color)->AddSolidLine(0, 8);
    // Uses up id 2. No record of the pattern is written, but the last id given out is: the final
    // I32(2) of the expected bytes.
    Patterns().RemoveHatchingPatternFromMap(Create(model, "gone"));
    // In order: pattern count, id, name, subpattern count, angle, pitch and offset, the colour's
    // archive index and the line count. Each line follows as u, v, stroke count and strokes, so
    // the solid line is 0, 8 and a count of 0. The symbol closes the pattern.
    Bytes b = Bytes().I64(1).I32(1).String("dashed").I32(1).Xyz(1, 2, 3).I32(1).I32(2);
    b.F64(4).F64(5).I32(1).F64(6).F64(7).F64(0).F64(8).I32(0).String("HatchingPattern:1").I32(2);
    const auto write = [&](OzmArchive& ar) {
        // Mapping the colour first gives it index 1, so the pattern refers to it by that number.
        ar.MapVoidPtr(color, true);
        ar << Patterns();
    };
    EXPECT_EQ(StoreInDocument(model, write), DocumentOf(model, b));
}

TEST_F(HatchingPattern, LoadingAModelReplacesThePatternsAndCollapsesEqualOnes) {
    const OzmMaterialColor* color = model->GetMaterialColorInstanceForAlpha(0.5);
    CreateDashed(kNumbers, color)->AddSolidLine(0, 8);
    // This is pattern 2. With its solid line added it equals pattern 1, and loading must fold the
    // two into one.
    OzmPropertyValue value(CreateDashed(kNumbers, color));
    value.GetHatchingPatternValue()->AddSolidLine(0, 8);
    const ByteVector bytes = StoreInDocument(model, [&](OzmArchive& ar) {
        model->Serialize(ar);
        ar << value;
    });

    const TestModel target;
    const Pattern replaced = Create(target, "replaced");
    LoadFromDocument(target, bytes, [&](OzmArchive& ar) {
        target->Serialize(ar);
        ar >> value;
    });
    // Gets 3, because the saved model had given out 2, even though pattern 2 was folded into
    // pattern 1.
    Create(target, "next");
    EXPECT_THAT(Listing(target), ElementsAre("1:dashed", "3:next"));
    EXPECT_FALSE(replaced->IsValid());

    const Pattern p = value.GetHatchingPatternValue();
    ASSERT_EQ(p, target->GetHatchingPatternContainer().FindHatchingPattern(1));
    EXPECT_EQ(p->GetModelSession(), target.Session().Get());
    EXPECT_EQ(p->GetSubpatternColor(0), color);
    const auto stroke = p->GetStrokeArray(0, 0).at(0);
    EXPECT_EQ(kNumbers, (std::array{p->GetSubpatternAngle(0), p->GetSubpatternPitch(0), p->GetSubpatternOffset(0),
                                    p->GetLinePatternU(0, 0), p->GetLinePatternV(0, 0), stroke[0], stroke[1]}));
    EXPECT_EQ(p->GetLinePatternCount(0), 2);
    EXPECT_TRUE(p->IsSolidLine(0, 1));
}

TEST_F(HatchingPattern, LoadingAnotherRootMergesUndoably) {
    const TestModel source;
    // The ids are clash 1, shared 2, twin 3 and high 5. The removed patterns had 4 and 6, so the
    // last id given out is 6.
    for (const char* name : {"clash", "shared", "twin", "gone", "high", "gone"}) Create(source, name);
    for (const Pattern& p : source->GetHatchingPatternContainer().FindAll("gone")) {
        source->ModifyHatchingPatternContainer()->RemoveHatchingPatternFromMap(p);
    }
    auto holder = source.Create<PropertyHolder>();
    for (const char* name : {"clash", "shared", "twin", "high"}) {
        holder->SetProperty(name, OzmPropertyValue(source->GetHatchingPatternContainer().Find(name)));
    }
    const ByteVector bytes = StoreInDocument(source, [&](OzmArchive& ar) { ar << holder; });

    model.Create<PropertyHolder>();
    for (const char* name : {"shared", "twin", "twin"}) Create(model, name);
    model.Undo().Check();
    LoadFromDocument(model, bytes, [&](OzmArchive& ar) { ar >> holder; });
    EXPECT_THAT(Listing(model), ElementsAre("1:shared", "2:twin", "3:twin", "4:clash", "5:high"));
    // clash cannot keep 1, which the model uses for shared, and takes the next id, 4. shared is
    // matched to the equal pattern 1. twin stays with 3, where the model has an equal one,
    // although 2 would match as well.
    for (const auto& [name, id] : {std::pair("clash", 4), {"shared", 1}, {"twin", 3}, {"high", 5}}) {
        EXPECT_EQ(holder->GetProperty(name).GetHatchingPatternValue()->GetId(), id) << name;
    }
    // The source had given out 6, so the merged model continues after it.
    EXPECT_EQ(Create(model, "next")->GetId(), 7);

    model.Undo().Check();
    ASSERT_TRUE(model.Undo().Undo());
    EXPECT_THAT(Listing(model), ElementsAre("1:shared", "2:twin", "3:twin"));
}

TEST_F(HatchingPattern, ReaderChecksCountsIdsAndColours) {
    // The stored last id, 2, is below the id in use, 5. The next pattern must still get 6.
    Load(Bytes().I64(1).Raw(Stored(5, "a")).I32(2));
    EXPECT_EQ(Create(model, "b")->GetId(), 6);

    const auto start = [] { return Bytes().I64(1).I32(1).String("a"); };
    // In turn: an id that occurs twice, a negative subpattern count, the ids 0 and -2, a count far
    // beyond the data, which runs into the end of the file, and a colour whose index 1 leads to
    // the fixture that Load mapped, which is no colour.
    const std::pair<Bytes, std::int32_t> cases[] = {
        {Bytes().I64(2).Raw(Stored(1, "a")).Raw(Stored(1, "b")).I32(1), OzmArchiveException::generic},
        {start().I32(-1), OzmArchiveException::generic},
        // Values name no pattern by 0, so a stored pattern 0 would be lost by the first undo that restores one.
        {Bytes().I64(1).Raw(Stored(0, "a")).I32(1), OzmArchiveException::generic},
        {Bytes().I64(1).Raw(Stored(-2, "a")).I32(1), OzmArchiveException::generic},
        {start().I32(0x7FFFFFFF), OzmArchiveException::endOfFile},
        {start().I32(1).Xyz(0, 1, 0).I32(1), OzmArchiveException::badIndex},
    };
    for (const auto& entry : cases) EXPECT_EQ(ArchiveFailureOf([&] { Load(entry.first); }), entry.second);
}

TEST_F(HatchingPattern, UndoKeepsPatternObjectsIdsAndValues) {
    const auto holder = model.Create<PropertyHolder>();
    const Pattern kept = Create(model, "twin"), twin = Create(model, "twin");
    model.Undo().Check();

    // The holder is recorded before the model, so its value is read back before its pattern.
    holder->SetProperty("touched", OzmPropertyValue(true));
    const Pattern added = Create(model, "added");
    kept->AddSubpattern(0, 1, 0, nullptr);
    holder->SetProperty("pattern", OzmPropertyValue(added));
    model.Undo().Check();

    ASSERT_TRUE(model.Undo().Undo());
    // Compares pointers: undo must restore the objects that callers hold, not make new ones, and
    // keep patterns of one name in order.
    EXPECT_THAT(model->GetHatchingPatternContainer().FindAll("twin"), ElementsAre(kept, twin));
    EXPECT_EQ(kept->GetSubpatternCount(), 0);
    EXPECT_TRUE(kept->IsValid());
    EXPECT_FALSE(added->IsValid());

    ASSERT_TRUE(model.Undo().Redo());
    EXPECT_EQ(kept->GetSubpatternCount(), 1);
    EXPECT_THAT(Listing(model), ElementsAre("1:twin", "2:twin", "3:added"));
    EXPECT_EQ(holder->GetProperty("pattern").GetHatchingPatternValue(), added);

    Patterns().RemoveHatchingPatternFromMap(twin);
    model.Undo().Check();
    ASSERT_TRUE(model.Undo().Undo());
    EXPECT_TRUE(twin->IsValid());
}

TEST_F(HatchingPattern, SymbolMapperFollowsTheSession) {
    EXPECT_EQ(FailureOf([] { OzmHatchingPatternContainer().MakeHatchingPatternSymbolMapper(); }),
              "pzModelSession != NULL");
    const Pattern first = Create(model, "a"), second = Create(model, "b");
    const auto mapper = Patterns().MakeHatchingPatternSymbolMapper();
    EXPECT_EQ(mapper->FindPointer("HatchingPattern:2"), second.Get());
    EXPECT_EQ(mapper->FindPointer("other"), nullptr);
    EXPECT_TRUE(mapper->HasRecentStatus());

    // Lists pattern 2 as "other", which is not its symbol in the model, so this table does not
    // count as recent.
    const OzuRefCountPtr<OzmHatchingPatternSymbolMapper> misnamed =
        new OzmHatchingPatternSymbolMapper(model.Session().Get());
    misnamed->MapPointerSymbol("HatchingPattern:1", 1);
    misnamed->MapPointerSymbol("other", 2);
    EXPECT_FALSE(misnamed->HasRecentStatus());
    // "other" is missing from the mapper's own table and is now found through the base table,
    // which gives id 2.
    mapper->SetBaseTable(misnamed);
    EXPECT_EQ(mapper->FindPointer("other"), second.Get());

    Patterns().RemoveHatchingPatternFromMap(first);
    Create(model, "c");
    // The base table still lists this symbol with id 1, but the pattern is gone.
    EXPECT_EQ(mapper->FindPointer("HatchingPattern:1"), nullptr);
    EXPECT_FALSE(mapper->HasRecentStatus());
    model.Close();
    EXPECT_EQ(FailureOf([&] { mapper->FindPointer("other"); }), "m_pzModel != NULL");
}

TEST_F(HatchingPattern, SymbolFormHasNoCountAndIsSkippedByItsTable) {
    Create(model, "a");
    // Made while the model has one pattern. The bytes carry no count, so the table has to tell the
    // reader how many symbols to pass over.
    const auto table = Patterns().MakeHatchingPatternSymbolMapper();
    const ByteVector bytes = StoreInDocument(model, [&](OzmArchive& ar) {
        model->SerializeModelContentsForRyl3_3(ar, nullptr);
        ar << 77;
    });
    EXPECT_EQ(bytes, DocumentOf(model, Bytes().I32(0).I32(0).String("HatchingPattern:1").I32(77)));

    // With two patterns in the model, a reader that went by the model would skip too much and miss
    // the 77.
    Create(model, "later");
    LoadFromDocument(model, bytes, [&](OzmArchive& ar) {
        model->SerializeModelContentsForRyl3_3(ar, table);
        EXPECT_EQ(ar.ReadValue<std::int32_t>(), 77);
    });
}

}  // namespace
}  // namespace ozn::test
