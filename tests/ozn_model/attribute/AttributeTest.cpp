/*
 * Exercises an attribute's numbered data lines, each of which is a text, a binary record or empty,
 * and its list of key and value properties. DataOf and PropertiesOf turn both into plain strings,
 * so that a test can compare the whole state after edits, copies, saves and undo. Text lines live
 * in the property container and records in slots of their own, which is why documents, undo
 * archives and copies are tested with the two kinds mixed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "ozn/model/attribute/OzmAnnotationWrapper.h"
#include "ozn/model/attribute/OzmAttribute.h"
#include "ozn/model/object/OzmObjectPlugin.h"
#include "ozn/model/undo/OzmUndoArchiveMapper.h"
#include "ozn/utility/core/OzuMemory.h"
#include "support/CodePage.h"
#include "support/Documents.h"
#include "support/ErrorLog.h"

namespace ozn::test {
namespace {

using testing::ElementsAre;
using Lines = std::vector<std::string>;

/// Each data line as "t:<text>", "b:<record>" or "".
Lines DataOf(const OzmAttributePtr& attribute) {
    Lines lines;
    for (int i = 0; i < attribute->GetRyl2DataLength(); ++i) {
        std::string& line = lines.emplace_back();
        // Both kinds are looked up for each line, so a slot that wrongly held a record and a text
        // would show up as "b:...t:...".
        if (const char* record = attribute->GetRyl2DataBinaryAt(i)) line += std::string("b:") + record;
        // The text is a property named after the line's number. It is looked up first because
        // GetRyl2DataAt fails on a line without text.
        if (attribute->HasProperty("$RYL2Data/$" + std::to_string(i))) line += "t:" + attribute->GetRyl2DataAt(i);
        EXPECT_EQ(attribute->HasRyl2DataAt(i), !line.empty());
    }
    return lines;
}

Lines PropertiesOf(const OzmAttributePtr& attribute) {
    Lines lines;
    for (int i = 0; i < attribute->GetRyl2PropertyLength(); ++i) {
        OzuString name, value;
        // The raw value shows line breaks as they are held in memory, which the other getters may
        // expand or join.
        attribute->GetRyl2PropertyRawDataAtForNoxInternalUse(i, &name, &value);
        lines.push_back(name.GetUTF8String() + '=' + value.GetUTF8String());
    }
    return lines;
}

class Attribute : public testing::Test {
protected:
    OzmAttributePtr Make(const Lines& data = {}) {
        const OzmAttributePtr made = model.Create<OzmAttribute>();
        // The slots must be reserved first: ResizeRyl2Data refuses a length above the allocation.
        made->ReserveRyl2Data(static_cast<int>(data.size()));
        made->ResizeRyl2Data(static_cast<int>(data.size()));
        for (int i = 0; i < std::ssize(data); ++i) Write(made, i, data[i]);
        return made;
    }

    static void Write(const OzmAttributePtr& target, int i, const std::string& line) {
        // A line with neither prefix writes nothing and leaves its slot as it was.
        if (line.starts_with("t:")) target->SetRyl2DataAt(i, line.substr(2));
        if (line.starts_with("b:")) target->SetRyl2DataBinaryAt(i, &line[2], static_cast<int>(line.size()) - 2);
    }

    OzmElementPtr SavedAndLoaded(const OzmElementPtr& element) {
        return LoadObject<OzmElement>(model, SaveObject(element));
    }

    /// The contents of an attribute without properties, alias and id, which an archive without a class table omits.
    static Bytes Contents(int type) { return Bytes().I32(0).I64(0).I32(type); }

    TestModel model;
};

TEST_F(Attribute, DataLinesMatchAPlainListUnderRandomEdits) {
    const OzmAttributePtr attribute = Make();
    Lines expected;
    // Followed apart from the length, since slots stay allocated when the data gets shorter and go
    // away just with FreeRyl2Data.
    int allocation = 0;
    std::mt19937 random(1);
    for (int round = 0; round < 500; ++round) {
        const std::string text = std::to_string(round);
        const int length = static_cast<int>(random() % 8);
        if (const auto kind = random() % 16; kind == 0) {
            attribute->FreeRyl2Data();
            expected.clear();
            allocation = 0;
        } else if (kind < 4) {
            // An added empty string is a text line, "t:", and not an empty slot.
            attribute->AddRyl2Data({text, ""});
            expected.insert(expected.end(), {"t:" + text, "t:"});
        } else if (kind < 7) {
            attribute->ReserveRyl2Data(length);
            attribute->ResizeRyl2Data(length);
            // Lines cut off must not return when the length grows again; the new ones are empty.
            expected.resize(length);
        } else if (length < std::ssize(expected)) {
            // The prefix may change a line from text to record or back, and the old kind has to
            // vanish. In rounds 0 to 9, dropping the first character leaves an empty text or
            // record.
            expected[length] = (kind % 2 ? "t:" : "b:") + text.substr(random() % 2);
            Write(attribute, length, expected[length]);
        }
        allocation = std::max(allocation, static_cast<int>(expected.size()));
        ASSERT_EQ(DataOf(attribute), expected);
        ASSERT_EQ(attribute->GetRyl2DataAllocationLength(), allocation);
        const auto isText = [](const std::string& line) { return line.starts_with("t:"); };
        // Each text line takes one stored property, while records and empty slots take none.
        ASSERT_EQ(attribute->GetPropertyContainer()->GetStoredPropertyNumber(),
                  std::count_if(expected.begin(), expected.end(), isText));
    }
}

TEST_F(Attribute, RefusesLinesOutsideItsSlotsAndOversizedRecords) {
    // 88 characters is the longest record, as its slot of 89 bytes keeps room for the terminator.
    const std::string longest(88, 'r');
    const OzmAttributePtr a = Make({"t:one", "b:" + longest});
    const std::string beyond = "i < GetRyl2DataAllocationLength()";
    // Access is limited by the allocation, not by the data length, and both happen to be 2 here.
    EXPECT_EQ(FailureOf([&] { a->SetRyl2DataAt(2, "x"); }), beyond);
    EXPECT_EQ(FailureOf([&] { a->HasRyl2DataAt(2); }), beyond);
    EXPECT_EQ(FailureOf([&] { a->GetRyl2DataBinaryAt(-1); }), "0 <= i");
    EXPECT_EQ(FailureOf([&] { a->GetRyl2DataAt(1); }), "bFound");
    EXPECT_EQ(FailureOf([&] { a->SetRyl2DataBinaryAt(0, longest.c_str(), 89); }), "nChar < OZM_LEN_EACH_RECORD_ALLOC");
    EXPECT_EQ(FailureOf([&] { a->SetRyl2DataBinaryAt(0, "x", -1); }), "0 <= nChar");
    EXPECT_EQ(FailureOf([&] { a->ResizeRyl2Data(-1); }), "0 <= iNewDataLength");
    EXPECT_EQ(FailureOf([&] { a->ResizeRyl2Data(3); }), "iNewDataLength <= GetRyl2DataAllocationLength()");
    EXPECT_EQ(FailureOf([&] { a->GetRyl2DataLenBase(); }), "invalid attribute type");
    // The refused calls must have changed nothing.
    EXPECT_THAT(DataOf(a), ElementsAre("t:one", "b:" + longest));

    // A record keeps its address while the slots grow, and one beyond the data length is freed with the rest.
    const char* record = a->GetRyl2DataBinaryAt(1);
    a->ReserveRyl2Data(1000);
    a->SetRyl2DataBinaryAt(999, record, 3);
    EXPECT_EQ(a->GetRyl2DataBinaryAt(1), record);
    a->FreeRyl2Data();
    a->ReserveRyl2Data(1000);
    EXPECT_FALSE(a->HasRyl2DataAt(999));
}

TEST_F(Attribute, CopyingOntoAFilledAttributeGivesTheSourcesLines) {
    const Lines data{"t:a", "t:b", "b:c", "b:d", ""};
    const OzmAttributePtr source = Make(data);
    source->AddRyl2Property("KEY", "value", 0);
    // The longer target has seven lines, most of another kind than the source's at that index, so
    // anything left over from before would show.
    for (const Lines& before : {Lines{}, Lines{"t:1", "b:2", "t:3", "b:4", "t:5", "t:6", "b:7"}}) {
        const OzmAttributePtr target = Make(before);
        target->AddRyl2Property("OLD", "gone", 0);
        EXPECT_EQ(target->CopyPropertiesFrom(source), 5);
        // Copying from itself, or from an element that is not an attribute, must leave the lines
        // and properties alone.
        target->CopyPropertiesFrom(target);
        target->CopyPropertiesFrom(model.Create<OzmAnnotationWrapper>());
        EXPECT_EQ(DataOf(target), data);
        EXPECT_THAT(PropertiesOf(target), ElementsAre("KEY=value"));
        // The two are the text lines "t:a" and "t:b". KEY is kept elsewhere and does not count.
        EXPECT_EQ(target->GetPropertyContainer()->GetStoredPropertyNumber(), 2);
    }
}

TEST_F(Attribute, StoresTypeLinesAndLengthBehindTheElement) {
    // A plain archive leaves the record out, yet the stored length still counts its slot and the
    // empty one, which gives 2.
    const OzmAttributePtr attribute = Make({"b:not stored", ""});
    attribute->SetAttributeType(_tag_TQ_ATTR_TYPE{400});
    attribute->AddRyl2PropertyRawDataForNoxInternalUse("K", "a\nb");
    EXPECT_EQ(StoreBare([&](OzmArchive& ar) { attribute->SerializeContents(ar); }),
              Contents(400).I32(1).String("K").String("a\nb").I32(2).Get());
}

TEST_F(Attribute, CountsFromAFileAllocateNothing) {
    constexpr int kHuge = std::numeric_limits<int>::max();
    const OzmAttributePtr attribute = Make();
    const auto load = [&](const Bytes& bytes) {
        return ArchiveFailureOf(
            [&] { LoadBare(bytes.Get(), [&](OzmArchive& ar) { attribute->SerializeContents(ar); }); });
    };
    // The first count is that of the property lines, which must follow in the file, so a huge one
    // runs into the end of it.
    EXPECT_EQ(load(Contents(1).I32(-1)), OzmArchiveException::generic);
    EXPECT_EQ(load(Contents(1).I32(kHuge)), OzmArchiveException::endOfFile);
    EXPECT_EQ(load(Contents(1).I32(0).I32(-1)), OzmArchiveException::generic);
    // The second is the data length, which no lines follow. A huge value is therefore accepted,
    // but slots may not be allocated for it.
    EXPECT_EQ(load(Contents(1).I32(0).I32(kHuge)), OzmArchiveException::none);
    // The index passes the range check, as the length was taken over, and must be answered without
    // touching memory for it.
    EXPECT_FALSE(attribute->HasRyl2DataAt(kHuge - 1));
}

TEST_F(Attribute, DocumentsKeepTheTextAndUndoTheRecordsToo) {
    const OzmAttributePtr attribute = Make({"t:a", "b:b", "t:c"});
    attribute->ReserveRyl2Data(10);
    const OzmAttributePtr loaded = SavedAndLoaded(attribute).DynamicCast<OzmAttribute>();
    // Text comes back at its own index and the record's slot comes back empty. The allocation is
    // the data length, 3, not the 10 reserved before.
    EXPECT_THAT(DataOf(loaded), ElementsAre("t:a", "", "t:c"));
    EXPECT_EQ(loaded->GetRyl2DataAllocationLength(), 3);

    // Undo is switched on after the save, so freeing the data is the one step to take back. The
    // record returns too, since an undo archive carries it.
    model.Undo().Enable(true);
    attribute->FreeRyl2Data();
    ASSERT_TRUE(model.Undo().Undo());
    EXPECT_THAT(DataOf(attribute), ElementsAre("t:a", "b:b", "t:c"));
}

TEST_F(Attribute, AnUndoRecordIsReadAsTheSetterWouldStoreIt) {
    const std::string longest(88, 'r');
    const OzmAttributePtr attribute = Make({"b:" + longest});
    OzuMemFile file;
    OzmUndoArchiveMapper outMapper;
    // The UNDO flag makes the archive include the records, which a document leaves out.
    OzmArchive out(&file, OzmArchive::STORE | OzmArchive::UNDO, &outMapper, model.Family());
    attribute->SerializeContents(out);
    out.Close();
    // The contents end with the record's index, its 89 bytes and the end marker.
    const std::string stored = ContentOf(file);
    // Four bytes of index, 89 of record and four of end marker make 97. The check also keeps the
    // subtraction below from wrapping around.
    ASSERT_GE(stored.size(), 97u);
    const std::size_t record = stored.size() - 93;
    ASSERT_EQ(stored.substr(record, 89), longest + '\0');

    const auto load = [&](std::string bytes) {
        BytesFile damaged(bytes);
        OzmUndoArchiveMapper inMapper;
        OzmArchive in(&damaged, OzmArchive::LOAD | OzmArchive::UNDO, &inMapper, model.Family());
        const OzmAttributePtr loaded = model.Create<OzmAttribute>();
        loaded->SerializeContents(in);
        return loaded;
    };
    std::string lastByteSet = stored;
    // Byte 88 is the terminator. With it overwritten, the record in the file has no end, and
    // loading has to put the zero back.
    lastByteSet[record + 88] = 'x';
    const OzmAttributePtr loaded = load(lastByteSet);
    const char* bytes = loaded->GetRyl2DataBinaryAt(0);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(bytes, 89), longest + '\0');

    std::string negativeIndex = stored;
    // Four bytes of 0xFF just before the record make its index -1, which must meet the same range
    // check as in the setter.
    std::fill_n(negativeIndex.begin() + static_cast<std::ptrdiff_t>(record) - 4, 4, '\xff');
    EXPECT_EQ(FailureOf([&] { load(negativeIndex); }), "0 <= i");
}

TEST_F(Attribute, UndoingACutBringsBackRecordsBesideTheTextLines) {
    const OzmAttributePtr attribute = Make({"t:a", "b:b", "t:c", "b:d", "t:e"});
    model.Undo().Enable(true);
    // The cut removes two texts and two records, which are kept in different places; undo has to
    // return each to its own index.
    attribute->ResizeRyl2Data(1);
    EXPECT_THAT(DataOf(attribute), ElementsAre("t:a"));
    ASSERT_TRUE(model.Undo().Undo());
    EXPECT_THAT(DataOf(attribute), ElementsAre("t:a", "b:b", "t:c", "b:d", "t:e"));
}

TEST_F(Attribute, ThePlugInHearsOfTheTypeWhenSetStoredAndLoaded) {
    struct Plugin : OzmObjectPlugin {
        void OnPostChangeAttributeType(OzmAttribute* a) override { types.push_back(a->GetAttributeType()); }
        std::vector<int> types;
    };
    const OzuRefCountPtr<Plugin> plugin = new Plugin;
    // The plug-in is set before the attribute is created, and the local pointer keeps it alive
    // until its list is checked.
    model.Family()->SetDefaultObjectPlugin(plugin.Get());
    const OzmAttributePtr attribute = Make();
    attribute->SetAttributeType(_tag_TQ_ATTR_TYPE{26});
    EXPECT_EQ(SavedAndLoaded(attribute).DynamicCast<OzmAttribute>()->GetRyl2DataLenBase(), 5);
    // One call each for setting, storing and loading, with the type already in place each time.
    EXPECT_THAT(plugin->types, ElementsAre(26, 26, 26));
}

TEST_F(Attribute, PropertyLinesAreKeptInMemoryFormAndReadInOneLine) {
    const OzmAttributePtr a = Make();
    // Padded to 80 columns, so that "second" starts a new line. In memory the padding is dropped
    // and a line break takes its place.
    const std::string first = "first" + std::string(75, ' ');
    a->AddRyl2Property("KEY", (first + "second").c_str(), 0);
    a->AddRyl2Property("KEY", "again", 0);
    // With the last argument 1, the break becomes a space and the trailing space goes, which
    // leaves "x y".
    a->SetRyl2PropertyAt(1, "KEY", "x\ny ", 1);
    EXPECT_EQ(FailureOf([&] { a->SetRyl2PropertyAt(1, "OTHER", "", 1); }), "zProp.first == strKey");
    EXPECT_EQ(FailureOf([&] { a->AddRyl2Property("A_KEY_OF_21_LETTERS__", "", 0); }), "Too long key");
    EXPECT_EQ(FailureOf([&] { a->GetRyl2PropertyAt(2, true, nullptr, nullptr); }), "vector");
    EXPECT_THAT(PropertiesOf(a), ElementsAre("KEY=first\nsecond", "KEY=x y"));

    OzuString value;
    a->GetRyl2PropertyAt(0, true, nullptr, &value);
    // Expanded again, each line is filled up to 80 columns: "second" has 6 letters and gets 74
    // spaces.
    EXPECT_EQ(value.GetString(), first + "second" + std::string(74, ' '));
    std::int32_t count = 0;
    char** values = nullptr;
    a->GetAllRyl2Property(0, &count, nullptr, &values);
    // Here the lines are joined with neither padding nor break between them.
    EXPECT_THAT(Lines(values, values + count), ElementsAre("firstsecond", "x y"));
    // The caller owns the array of strings and frees it together with its count.
    OzaFreeDoubleArray(count, reinterpret_cast<void***>(&values));

    char* stale = nullptr;
    // Without properties, the output pointer must be set to null; a stale one left in place could
    // be freed by the caller.
    values = &stale;
    a->ClearRyl2Property();
    a->GetAllRyl2Property(0, &count, &values, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(values, nullptr);
}

TEST_F(Attribute, CardRecordsAreJoinedAsTheTypeSays) {
    // The number at the end of a key record tells how many lines belong to it: two for A, and one
    // empty line for B.
    const Lines records{"A                          2", "L1", "L2", "B                          1", ""};
    const OzmAttributePtr a = Make();
    a->SetAllRyl2PropertyByRyl2DataFormat(records);
    EXPECT_THAT(PropertiesOf(a), ElementsAre("A=L1L2", "B="));

    // Type 7 keeps the lines apart with breaks, so the records can be written back unchanged,
    // while the unset type above ran them together as "L1L2".
    a->SetAttributeType(_tag_TQ_ATTR_TYPE{7});
    a->SetAllRyl2PropertyByRyl2DataFormat(records);
    Lines written{"stale"};
    a->GetAllRyl2PropertyAsRyl2DataFormat(&written);
    EXPECT_EQ(written, records);

    EXPECT_EQ(FailureOf([&] {
                  // The last record is missing, so the line that B announces is not there.
                  a->SetAllRyl2PropertyByRyl2DataFormat({records.begin(), records.end() - 1});
              }),
              "it != itEnd");
    // A was complete before the failure and stays, whereas B is not added.
    EXPECT_THAT(PropertiesOf(a), ElementsAre("A=L1\nL2"));
}

TEST_F(Attribute, ReadingALineInTheCodePageLosesNoForeignCharacter) {
    // The code page is changed for as long as this object lives, so it has to exist before the
    // text is read.
    const CodePage page(platform::kWesternCodePage);
    const OzmAttributePtr attribute = Make();
    attribute->AddRyl2PropertyRawDataForNoxInternalUse("K", OzuString("\xE3\x81\x82", OZU_CHARSET_UTF8));
    OzuString value;
    attribute->GetRyl2PropertyAt(0, false, nullptr, &value);
    // The Japanese letter has no place in the Western code page and reads as "_". That conversion
    // concerns the returned value and must not reach the stored text, as the save below confirms.
    EXPECT_EQ(value.GetString(), "_");
    EXPECT_THAT(PropertiesOf(SavedAndLoaded(attribute).DynamicCast<OzmAttribute>()), ElementsAre("K=\xE3\x81\x82"));
}

TEST_F(Attribute, AnAnnotationWrapperIsAnElementWithoutAnOwner) {
    const OzmAnnotationWrapperPtr wrapper = model.Create<OzmAnnotationWrapper>();
    wrapper->SetIntegerProperty("N", 3);
    const OzmAttributePtr attribute = Make();
    ASSERT_TRUE(attribute->AddElementProperty("Shown", wrapper));
    const OzmElementPtr loaded = SavedAndLoaded(wrapper);
    EXPECT_TRUE(loaded.DynamicCast<OzmAnnotationWrapper>() && loaded->HasProperty("N") && !loaded->GetElementOwner());
    // The attribute refers to the wrapper without keeping it alive: once the wrapper is deleted,
    // the property that named it is gone too.
    wrapper->DeleteElement();
    EXPECT_FALSE(attribute->HasProperty("Shown"));
}

}  // namespace
}  // namespace ozn::test
