/*
 * Tests a property container through PropertyHolder, which notes its calls as letters for
 * TakeCalls to return. The fixture gives each test a session with undo and an empty holder;
 * further holders serve as sources. The tests follow the order in which keys are stored, the exact
 * bytes written to documents, the reading of damaged or odd input, and undo. In storage a removed
 * key's place goes to the last key, while documents list the keys sorted.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "ozn/model/element/OzmElement.h"
#include "ozn_model/property/PropertyHolder.h"
#include "support/Documents.h"
#include "support/ErrorLog.h"

namespace ozn::test {
namespace {

using Value = OzmPropertyValue;
using ::testing::ElementsAre;

constexpr double kPoint[] = {1, 2, 3};

class PropertyContainer : public ::testing::Test {
protected:
    OzmSmartPtr<PropertyHolder> Create() { return model.Create<PropertyHolder>(); }

    // Reads into the fixture's existing holder, so a test can also see what becomes of its earlier
    // contents.
    void Load(const ByteVector& bytes) {
        LoadFromDocument(model, bytes, [&](OzmArchive& ar) { holder->SerializeContents(ar); });
    }

    // Must be declared before the holder, whose initialiser already uses the model.
    TestModel model{/*undoCount=*/8};
    OzmSmartPtr<PropertyHolder> holder = Create();
};

TEST_F(PropertyContainer, RandomEditsMatchAPlainList) {
    std::mt19937 random(1);
    // The keys in the order that the holder should store them. The texts of removed keys may stay
    // in the map below, as only listed keys are compared.
    std::vector<std::string> keys;
    std::map<std::string, std::string> texts;
    holder->TakeCalls();
    for (int step = 0; step < 1000; ++step) {
        // With only 12 keys, the edits often meet a key that is already there.
        const std::string key = "$Key" + std::to_string(random() % 12);
        const auto place = std::find(keys.begin(), keys.end(), key);
        const bool present = place != keys.end();
        const auto choice = random() % 40;
        // Setting a value and removing a present key should each give these three calls. Clearing
        // gives only c, and removing an absent key only b.
        std::string calls = "bca";
        if (choice == 0) {
            holder->ClearAllStoredProperty();
            keys.clear();
            calls = "c";
        } else if (choice < 15) {
            ASSERT_EQ(holder->RemoveProperty(key), present);
            // The last key moves into the gap: removing b from a, b, c, d leaves a, d, c.
            if (present) {
                *place = keys.back();
                keys.pop_back();
            } else {
                calls = "b";
            }
        } else {
            if (choice < 25 && !keys.empty()) {
                // The source can be the key itself, so assigning a property its own value is
                // covered as well.
                const std::string source = keys[random() % keys.size()];
                holder->SetProperty(key, holder->GetProperty(source));
                texts[key] = texts[source];
            } else {
                texts[key] = std::to_string(step);
                // This branch sets the value through the key's numeric code, the one above through
                // its string.
                holder->SetProperty(holder->PreparePropertyMeaningCode(key), Value(OzuString(texts[key])));
            }
            // A new key goes to the end, while an overwritten one keeps its place.
            if (!present) keys.push_back(key);
        }
        ASSERT_EQ(holder->TakeCalls(), calls);
        ASSERT_EQ(holder->Keys(), keys);
        ASSERT_EQ(holder->IsEmpty(), keys.empty());
        for (const std::string& k : keys) ASSERT_EQ(holder->GetProperty(k).GetTextValue().GetString(), texts[k]);
    }
}

TEST_F(PropertyContainer, AbsentKeysAreRegisteredAndNeedASession) {
    Value value(7);
    EXPECT_FALSE(holder->GetProperty("$Absent", &value));
    // A failed lookup must leave the caller's value as it was.
    EXPECT_EQ(value.GetIntegerValue(), 7);
    // Merely asking for the key has registered it, under code 1.
    EXPECT_EQ(holder->GetKeyFromMeaningCode(1), "$Absent");
    EXPECT_EQ(holder->GetPropertyType("$Absent"), OZM_PROPTYPE_NONE);
    EXPECT_EQ(FailureOf([&] { holder->GetProperty("$Absent"); }), "pzPropertyValue");
    // Looking up a key needs the session, so after closing even a question about presence fails.
    model.Close();
    EXPECT_EQ(FailureOf([&] { holder->HasProperty("$Absent"); }), "pzModel != NULL");
}

TEST_F(PropertyContainer, CopiesCancellationsOnlyWhereASubclassAllowsIt) {
    const auto source = Create();
    source->SetProperty("a", Value(1));
    source->SetProperty("cancelled", Value::MakeCancelled());
    source->SetProperty("b", Value(std::int64_t{2}));
    holder->SetProperty("b", Value(false));
    // Only a and b count, as the cancelled value is passed over. The holder already had b, so b
    // keeps the first place and a is added behind it.
    EXPECT_EQ(holder->CopyValueMapFrom(source.Get()), 2);
    EXPECT_THAT(holder->Keys(), ElementsAre("b", "a"));
    EXPECT_EQ(holder->GetProperty("b").GetInteger64Value(), 2);

    source->inherits = holder->inherits = true;
    // With inheriting allowed on both sides the cancelled value is copied too, which makes 3.
    EXPECT_EQ(holder->CopyValueMapFrom(source.Get()), 3);
    EXPECT_FALSE(holder->SetPropertyFrom("absent", source.Get()));
    std::set<OzmPropertyKey> keys;
    holder->CollectAllPropertyKey(&keys);
    // The std::set sorts the keys, so this is not the stored order.
    EXPECT_THAT(keys, ElementsAre("a", "b", "cancelled"));
}

TEST_F(PropertyContainer, TransformDropsMarkedArraysAndPassesOverFailures) {
    const Value dropped(kPoint, 3, 0x30008);
    holder->SetProperty("dropped", dropped);
    holder->SetProperty("point", Value(kPoint, 0x10004));
    holder->SetProperty("direction", Value(kPoint, 0x20004));
    holder->SetProperty("text", Value(OzuString()));
    holder->SetProperty("dropped too", dropped);
    holder->TakeCalls();

    // Scales by 2 but gives points a weight of 0, by which they cannot be divided. The point's
    // transform therefore fails and it keeps 1, while the direction ignores the weight and becomes
    // 2.
    constexpr double kNoWeight[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0};
    holder->TransformProperties(1e-12, kNoWeight);
    // One call covers the whole transform, although two values were dropped and another changed.
    EXPECT_EQ(holder->TakeCalls(), "c");
    // Each removal fills its gap with the last entry. Once both marked arrays are gone, text has
    // moved from fourth place to first.
    EXPECT_THAT(holder->Keys(), ElementsAre("text", "point", "direction"));
    EXPECT_EQ(holder->GetProperty("point").GetFloatingPoint3Value()[0], 1);
    EXPECT_EQ(holder->GetProperty("direction").GetFloatingPoint3Value()[0], 2);
}

TEST_F(PropertyContainer, DocumentBytesAreFixedAndDamageChangesNothing) {
    const auto source = Create();
    OzmHatchingPatternContainer* patterns = model->ModifyHatchingPatternContainer();
    // The keys are set out of order on purpose, because the document must list them sorted.
    source->SetProperty("z", Value(std::int64_t{300}));
    source->SetProperty("empty", Value());
    source->SetProperty("gone", Value(patterns->CreatePattern("gone")));
    // The value still refers to the removed pattern, so like the empty one it must be left out
    // when saving.
    patterns->RemoveHatchingPatternFromMap(patterns->Find("gone"));
    source->SetProperty("p", Value(kPoint, OZM_PROPTYPE_POINT));
    source->SetProperty("c", Value::MakeCancelled());
    source->SetProperty("b", Value(true));
    source->SetProperty("a", Value(kPoint, 2, OZM_PROPTYPE_FLOATING_ARRAY));
    // A single byte in the ANSI code page, which the document must hold as the two UTF-8 bytes C3
    // A4.
    source->SetProperty("T", Value(OzuString("\xE4", OZU_CHARSET_ACP)));
    const auto write = [&](OzmArchive& ar) { source->SerializeContents(ar); };
    const auto body = [](bool compress, bool withInteger64) {
        Bytes b(compress);
        // Eight properties were set and two are not written, which leaves 6, or 5 for version 1,
        // which has no 64-bit integers. Each entry is a key, a type number and a value. Sorting
        // goes by byte, so T comes before a.
        b.I32(withInteger64 ? 6 : 5).String("T").I32(1).String("\xC3\xA4").String("a").I32(8).I32(2).F64(1).F64(2);
        b.String("b").I32(7).U8(1).String("c").I32(10).I32(0).String("p").I32(0x10004).Xyz(1, 2, 3);
        return withInteger64 ? b.String("z").I32(16).Block(b.Inner().I64(300)) : b;
    };
    const OzmLibInfoTable version1 = {{"OZN", 1}};
    EXPECT_EQ(StoreInDocument(model, write, false, version1), DocumentOf(model, body(false, false), false, version1));
    for (const bool compress : {false, true}) {
        EXPECT_EQ(StoreInDocument(model, write, compress), DocumentOf(model, body(compress, true), compress));
    }

    const ByteVector intact = body(true, true).Get();
    const auto read = [&](const ByteVector& bytes) {
        LoadBare(
            bytes, [&](OzmArchive& ar) { ar >> *holder; }, true);
    };
    for (std::size_t i = 0; i < intact.size(); ++i) {
        // Loading the intact bytes first gives the holder known contents for the two damaged reads
        // that follow.
        read(intact);
        // Every proper prefix, from no bytes at all to all but the last, must be refused.
        EXPECT_THROW(read(ByteVector(intact.begin(), intact.begin() + i)), OzuException);
        ByteVector damaged = intact;
        // Odd positions have all bits inverted and even ones are raised by one, where 255 wraps to
        // 0, so the byte differs in either case.
        damaged[i] = static_cast<std::uint8_t>(i % 2 ? ~damaged[i] : damaged[i] + 1);
        try {
            // Some damage still reads as valid, and then nothing is checked. If the read throws,
            // the holder must still have the keys of the intact load.
            read(damaged);
        } catch (const OzuException&) {
            EXPECT_THAT(holder->Keys(), ElementsAre("T", "a", "b", "c", "p", "z")) << i;
        }
    }
}

TEST_F(PropertyContainer, AnOlderDocumentLeavesOutTheColoursThatItCannotName) {
    const OzmElementPtr owner = model->GetPropertyOwner();
    owner->SetMaterialColorProperty("$Color", model->GetMaterialColorInstanceForAlpha(0.5));
    owner->SetTextProperty("$Name", "kept");
    const OzmHatchingPatternPtr pattern = model->ModifyHatchingPatternContainer()->CreatePattern("tinted");
    pattern->AddSolidLine(pattern->AddSubpattern(0, 1, 0, model->GetMaterialColorInstanceForAlpha(0.5)), 0);
    owner->SetHatchingPatternProperty("$Hatch", pattern);
    OzuMemFile file;
    // Version 1 has no way to name a colour with this alpha, so the property is left out while the
    // text beside it stays.
    StoreDocument(file, model.Family(), {model.Model()}, {.libVersion = 1});

    const TestModel loaded;
    LoadModel(loaded, BytesOf(file));
    const OzmElementPtr reloaded = loaded->GetPropertyOwner();
    std::string name;
    const OzmMaterialColor* colour = nullptr;
    EXPECT_TRUE(reloaded->GetTextProperty("$Name", &name) && name == "kept");
    EXPECT_FALSE(reloaded->GetMaterialColorProperty("$Color", &colour));
    // A pattern keeps its lines and loses only its colour.
    OzmHatchingPatternPtr hatch;
    ASSERT_TRUE(reloaded->GetHatchingPatternProperty("$Hatch", &hatch));
    ASSERT_EQ(hatch->GetSubpatternCount(), 1);
    EXPECT_EQ(hatch->GetSubpatternColor(0), nullptr);
    EXPECT_EQ(hatch->GetLinePatternCount(0), 1);
}

TEST_F(PropertyContainer, LongListsComeBackSortedByKey) {
    // Stored in falling order, so the sorted result can only come from saving and loading. All
    // keys have two digits, which makes their order as text the same as by number.
    for (int i = 99; i >= 10; --i) holder->SetProperty(std::to_string(i), Value(i));
    Load(StoreInDocument(model, [&](OzmArchive& ar) { ar << *holder; }));
    const std::vector<std::string> keys = holder->Keys();
    EXPECT_EQ(keys.size(), 90u);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    for (const std::string& key : keys) EXPECT_EQ(holder->GetProperty(key).GetIntegerValue(), std::stoi(key));
}

TEST_F(PropertyContainer, ReaderSkipsUnknownKindsAndRepeatedKeys) {
    holder->TakeCalls();
    // A short and a long list must treat repeated keys alike.
    for (const int repeats : {2, 40}) {
        // Type 17 is unknown to the reader. Its contents are in a block, so they can be skipped
        // without being understood, and the key stays without a value.
        Bytes b = Bytes().I32(repeats + 1).String("new").I32(17).Block(Bytes().Xyz(1, 2, 3));
        for (int i = 1; i <= repeats; ++i) b.String("again").I32(2).I32(i);
        Load(DocumentOf(model, b));
        EXPECT_THAT(holder->Keys(), ElementsAre("new", "again"));
        EXPECT_EQ(holder->GetPropertyType("new"), OZM_PROPTYPE_NONE);
        // The repeated entries hold 1, 2 and so on, so a value of 1 shows that the first one wins.
        EXPECT_EQ(holder->GetProperty("again").GetIntegerValue(), 1);
    }
    // Loading makes none of the calls that edits make.
    EXPECT_EQ(holder->TakeCalls(), "");
    EXPECT_EQ(ArchiveFailureOf([&] { Load(DocumentOf(model, Bytes().I32(-1))); }), OzmArchiveException::generic);
    // The huge count must end in running out of data, so the reader cannot rely on it to reserve
    // memory beforehand.
    EXPECT_EQ(ArchiveFailureOf([&] { Load(DocumentOf(model, Bytes().I32(0x7FFFFFFF))); }),
              OzmArchiveException::endOfFile);
}

TEST_F(PropertyContainer, UndoKeepsTheStoredOrder) {
    holder->SetProperty("z", Value(1));
    holder->SetProperty("empty", Value());
    holder->SetProperty("a", Value::MakeCancelled());
    model.Undo().AddNullOperation();  // Making and filling an object opens no step by itself.
    model.Undo().Check();
    // The last key takes the place of z, which leaves a, empty. Undo must put z back in front and
    // a at the end, not simply append z.
    holder->RemoveProperty("z");
    model.Undo().Check();

    ASSERT_TRUE(model.Undo().Undo());
    EXPECT_THAT(holder->Keys(), ElementsAre("z", "empty", "a"));
    EXPECT_EQ(holder->GetPropertyType("a"), OZM_PROPTYPE_CANCELLED);
    ASSERT_TRUE(model.Undo().Redo());
    EXPECT_THAT(holder->Keys(), ElementsAre("a", "empty"));
}

// One changed byte makes a value of the invalid kind out of an integer whose value is 0 or small.
TEST_F(PropertyContainer, AStoredValueOfTheInvalidKindLoadsAsNothingThatSavesAndUndoes) {
    Load(DocumentOf(model, Bytes().I32(2).String("bad").I32(5).Block(Bytes().I32(1)).String("good").I32(2).I32(3)));
    EXPECT_EQ(holder->GetPropertyType("bad"), OZM_PROPTYPE_NONE);
    const auto save = [&] { return StoreInDocument(model, [&](OzmArchive& ar) { ar << *holder; }); };
    // The bad entry is left out when saving, so the count drops from 2 to 1.
    EXPECT_EQ(save(), DocumentOf(model, Bytes().I32(1).String("good").I32(2).I32(3)));

    model.Undo().AddNullOperation();
    model.Undo().Check();
    // Undo and Redo of this edit restore the list with the bad entry in it, which must neither
    // fail nor gain a value.
    holder->SetProperty("good", Value(4));
    model.Undo().Check();
    ASSERT_TRUE(model.Undo().Undo());
    EXPECT_EQ(holder->GetProperty("good").GetIntegerValue(), 3);
    EXPECT_EQ(holder->GetPropertyType("bad"), OZM_PROPTYPE_NONE);
    ASSERT_TRUE(model.Undo().Redo());
    EXPECT_EQ(holder->GetProperty("good").GetIntegerValue(), 4);
    EXPECT_EQ(save(), DocumentOf(model, Bytes().I32(1).String("good").I32(2).I32(4)));
}

}  // namespace
}  // namespace ozn::test
