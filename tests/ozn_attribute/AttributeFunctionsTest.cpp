/*
 * Tests the calls that write notes, properties and user attributes to model elements and read them
 * back through C-style buffers. One table pairs the setters and getters of the one-line part
 * properties, and two small readers turn the buffers into strings for comparison. Output flags and
 * counts usually start with the opposite of the expected value, so a call that leaves them
 * unwritten fails the test. Later tests cover which element carries a note, refused calls, cut-off
 * values, the representation common to several elements, and linking across owners.
 */
#include <gmock/gmock.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ozn/attribute/functions/OzaAttributeProperty.h"
#include "ozn/attribute/functions/OzaCreateAttribute.h"
#include "ozn/attribute/functions/OzaElementNote.h"
#include "ozn/attribute/functions/OzaPartProperty.h"
#include "ozn/attribute/functions/OzaRelatedAttribute.h"
#include "ozn/attribute/functions/OzaUserAttribute.h"
#include "ozn/model/brep/topology/OzmBrepFace.h"
#include "ozn/model/brep/topology/OzmBrepLoop.h"
#include "ozn/model/brep/topology/OzmBrepShell.h"
#include "ozn/model/brep/topology/OzmBrepTEdge.h"
#include "ozn/model/brep/topology/OzmBrepTFace.h"
#include "ozn/model/representation/OzmCompRepBackNet.h"
#include "support/ErrorLog.h"
#include "support/References.h"
#include "support/TestSolid.h"

namespace ozn::test {
namespace {

using GetOne = void (*)(OzmElementPtr, char*, bool*);
using SetOne = void (*)(OzmElementPtr, const char*, bool*, OzmAttributePtr*);
using GetLines = void (*)(OzmElementPtr, char**, bool*);

// The last field tells whether the setter also accepts the model's own component. Ordinary
// components are accepted by each pair in the table.
struct OneLineProperty {
    GetOne get;
    SetOne set;
    bool onModelComponent;
};

// The position matters: the tests write "value " plus the index, so the material property in
// position 11 is expected to read "value 11".
const OneLineProperty kOneLine[] = {
    {&OzaGetConfigName, &OzaSetConfigName, false},
    {&OzaGetNativeFileName, &OzaSetNativeFileName, true},
    {&OzaGetPartComment, &OzaSetPartComment, false},
    {&OzaGetPartDefinition, &OzaSetPartDefinition, false},
    {&OzaGetPartNameProperty, &OzaSetPartNameProperty, false},
    {&OzaGetPartNumberProperty, &OzaSetPartNumberProperty, false},
    {&OzaGetPartRevisionProperty, &OzaSetPartRevisionProperty, false},
    {&OzaGetPartSource, &OzaSetPartSource, false},
    {&OzaGetPartVersionProperty, &OzaSetPartVersionProperty, false},
    {&OzaGetTargetFileName, &OzaSetTargetFileName, true},
    {&OzaGetPartLayer, &OzaSetPartLayer, false},
    {&OzaGetMaterialProperty, &OzaSetMaterialProperty, false},
    {&OzaGetBinName, &OzaSetBinName, false},
};

// The getter is given no length, so the buffer must have the full property size. It is not cleared
// beforehand, so the getter has to end the text even when the property is missing.
std::string ReadOne(GetOne get, const OzmElementPtr& element, bool* exists) {
    char buffer[OZM_ELEMENT_PROPERTY_BUFFER_SIZE];
    get(element, buffer, exists);
    return buffer;
}

// The getter allocates the text and the caller has to free it. Null becomes "(none)", which keeps
// a missing text apart from an empty one.
std::string ReadLines(GetLines get, const OzmElementPtr& element) {
    char* text = nullptr;
    bool exists = false;
    get(element, &text, &exists);
    // Copied before the memory is released on the next line.
    std::string value = text ? text : "(none)";
    OzaFreeMemory(&text);
    return value;
}

TEST(PartProperties, EachKeepsItsValueThroughALoadAndIsNeverOverwritten) {
    const TestModel model;
    const OzmComponentPtr part = Named(model->CreateComponent(kPartType), "part");
    for (std::size_t i = 0; i < std::size(kOneLine); ++i) {
        bool alreadySet = true;
        OzmAttributePtr note;
        // The three trailing blanks are missing from the value expected below: "value 0" followed
        // by blanks reads back as "value 0".
        kOneLine[i].set(part, ("value " + std::to_string(i) + "   ").c_str(), &alreadySet, &note);
        EXPECT_FALSE(alreadySet);
        ASSERT_TRUE(note);
        // The note is kept by the model's attribute owner, not by the component it describes.
        EXPECT_EQ(note->GetElementOwner(), model->GetAttributeOwner());
    }
    bool alreadySet = true;
    // Unlike the one-line values, these keep their line breaks, including one at the very end.
    OzaSetDescription(part, "first\nsecond", &alreadySet, nullptr);
    OzaSetChangeHistory(part, "made\n", &alreadySet, nullptr);

    const TestModel loaded = Reloaded(model);
    // The live model and the loaded copy go through the same checks, the element being looked up
    // by name because the copy has its own objects.
    for (const TestModel* session : {&model, &loaded}) {
        const OzmComponentPtr element = FindNamed<OzmComponent>(*session, "part");
        for (std::size_t i = 0; i < std::size(kOneLine); ++i) {
            bool exists = false;
            EXPECT_EQ(ReadOne(kOneLine[i].get, element, &exists), "value " + std::to_string(i)) << i;
            EXPECT_TRUE(exists);
        }
        EXPECT_EQ(ReadLines(&OzaGetDescription, element), "first\nsecond");
        EXPECT_EQ(ReadLines(&OzaGetChangeHistory, element), "made\n");
    }

    OzmAttributePtr holder;
    // A second value is not written. The call reports that one is already set, and the old "value
    // 11" stays.
    OzaSetMaterialProperty(part, "other", &alreadySet, &holder);
    EXPECT_TRUE(alreadySet);
    bool exists = false;
    EXPECT_EQ(ReadOne(&OzaGetMaterialProperty, part, &exists), "value 11");
    std::vector<OzmAttributePtr> notes;
    OzaGetElmRelatedAttribute2(part, TQ_NOTE, &notes);
    EXPECT_THAT(notes, testing::Contains(holder));
    // 13 one-line properties plus the description and the change history make 15 notes, so the
    // refused second value has left no extra one.
    EXPECT_EQ(notes.size(), std::size(kOneLine) + 2);
}

// Faces, representations and null are refused with the same message. The model's own component
// takes only the table entries marked for it, plus the description.
TEST(PartProperties, OnlyComponentsCarryThemAndTheModelsOwnOnlySome) {
    const TestModel model;
    const OzmComponentPtr modelComponent = model->GetModelComponentForNoxInternalUse();
    const OzmCompRepPtr rep = AddRep(model);
    const OzmElementPtr face = AddCube(rep)->GetShellList().front()->GetTFaceList().front()->GetFace();
    bool flag = false;
    for (const OneLineProperty& property : kOneLine) {
        for (const OzmElementPtr& element : {OzmElementPtr(face), OzmElementPtr(rep), OzmElementPtr()}) {
            EXPECT_EQ(FailureOf([&] { ReadOne(property.get, element, &flag); }),
                      "Illegal element to attach part_property");
        }
        const std::string failure = FailureOf([&] { property.set(modelComponent, "x", &flag, nullptr); });
        EXPECT_EQ(failure, property.onModelComponent ? "(did not fail)" : "Illegal element to attach part_property");
    }
    OzaSetDescription(modelComponent, "model", &flag, nullptr);
    EXPECT_EQ(ReadLines(&OzaGetDescription, modelComponent), "model");
    // The face is an illegal element as well, but the message is about the missing flag, so the
    // arguments are checked before the kind of element.
    EXPECT_EQ(FailureOf([&] { OzaSetPartNameProperty(face, "x", nullptr, nullptr); }),
              "!pzElement.IsNull() && pbAlreadySet != NULL");
    // A missing property is no failure: the text is empty and the flag false.
    EXPECT_EQ(ReadOne(&OzaGetPartNameProperty, model->CreateComponent(kPartType), &flag), "");
    EXPECT_FALSE(flag);
}

// A note set on a TEdge, loop, TFace or shell lands on the element that stands for it, and is found from both.
TEST(ElementProperties, ArePutOnTheCarrierAndFoundFromTheElement) {
    const TestModel model;
    const OzmCompRepPtr rep = AddRep(model);
    const OzmBrepVolumePtr volume = AddCube(rep);
    const OzmBrepShellPtr shell = volume->GetShellList().front();
    const OzmBrepTFacePtr tface = shell->GetTFaceList().front();
    const OzmBrepFacePtr face = tface->GetFace();
    const OzmBrepLoopPtr loop = face->GetLoopList().front();
    const OzmBrepTEdgePtr tedge = loop->GetTEdgeList().front();
    // The face stands for itself, its loop and its TFace, the edge for the TEdge, and the volume
    // for the shell.
    const std::vector<OzmElementPtr> elements{face, loop, tedge, tface, shell};
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const std::string key = "KEY" + std::to_string(i);
        // The second round writes the same key and value again. Unlike a part property, this does
        // not count as already set.
        for (int round = 0; round < 2; ++round) {
            bool alreadySet = true;
            OzaSetElementProperty(elements[i], key.c_str(), "value", &alreadySet, nullptr);
            EXPECT_FALSE(alreadySet) << i;
        }
        bool exists = false;
        char buffer[OZM_ELEMENT_PROPERTY_BUFFER_SIZE];
        OzaGetElementProperty(elements[i], key.c_str(), buffer, &exists);
        EXPECT_TRUE(exists) << i;
        EXPECT_STREQ(buffer, "value");
    }
    std::vector<OzmAttributePtr> notes;
    // The call adds to the list without clearing it, so the notes of the three carriers add up:
    // five keys, five notes.
    for (const OzmElementPtr& element : {OzmElementPtr(face), OzmElementPtr(tedge->GetEdge()), OzmElementPtr(volume)}) {
        OzaGetElmRelatedAttribute2(element, TQ_NOTE, &notes);
    }
    EXPECT_EQ(notes.size(), elements.size());  // Setting again added no note.
}

// A TEdge off its edge finds no representation, so the note is refused before it is made. A loop off its face has a
// representation, which keeps the note made for it, but nothing to attach it to.
TEST(ElementProperties, AStandInWithoutItsParentIsRefused) {
    const TestModel model;
    const OzmCompRepPtr rep = AddRep(model);
    const OzmBrepFacePtr face = AddCube(rep)->GetShellList().front()->GetTFaceList().front()->GetFace();
    const OzmBrepLoopPtr loop = face->GetLoopList().front();
    const OzmBrepTEdgePtr tedge = loop->GetTEdgeList().front();
    tedge->RemoveFromEdge();
    face->RemoveAllLoop();
    // Counts the notes held by the representation, whether or not they are attached to anything.
    const auto notesInRep = [&] {
        std::vector<OzmAttributePtr> notes;
        rep->GetAllAttributeOfType(TQ_NOTE, &notes);
        return notes.size();
    };
    struct Case {
        OzmElementPtr element;
        const char* failure;
        std::size_t notesMade;
    };
    // The failure text shows how far the call got: the first stops before a note exists, the
    // second after one was made.
    const Case cases[] = {{tedge, "!pzCompRep.IsNull()", 0}, {loop, "!bAttachedElemNotExist && !bAttrIsLinked", 1}};
    for (const Case& c : cases) {
        const std::size_t before = notesInRep();
        bool alreadySet = true;
        EXPECT_EQ(FailureOf([&] { OzaSetElementProperty(c.element, "KEY", "value", &alreadySet, nullptr); }),
                  c.failure);
        // Only the difference is compared, because the cube's representation may hold notes from
        // before the call.
        EXPECT_EQ(notesInRep() - before, c.notesMade) << c.failure;
        bool exists = true;
        char buffer[OZM_ELEMENT_PROPERTY_BUFFER_SIZE];
        // Reading from the same detached element is not refused. It just finds nothing.
        OzaGetElementProperty(c.element, "KEY", buffer, &exists);
        EXPECT_FALSE(exists) << c.failure;
    }
}

// The value of 10000 characters is written through both kinds of setter, so both getters have to
// respect the buffer size.
TEST(ElementProperties, ALongValueIsCutToTheBuffer) {
    const TestModel model;
    const OzmComponentPtr part = model->CreateComponent(kPartType);
    const std::string value(10000, 'v');
    bool flag = false;
    OzaSetElementProperty(part, "LONG", value.c_str(), &flag, nullptr);
    OzaSetPartNameProperty(part, value.c_str(), &flag, nullptr);
    for (const auto& read : std::vector<std::function<void(char*)>>{
             [&](char* buffer) { OzaGetElementProperty(part, "LONG", buffer, &flag); },
             [&](char* buffer) { OzaGetPartNameProperty(part, buffer, &flag); }}) {
        // The 64 marks behind the buffer show whether a getter writes past its end.
        std::vector<char> guarded(OZM_ELEMENT_PROPERTY_BUFFER_SIZE + 64, '#');
        read(guarded.data());
        // One character less than the buffer size, as the last place is needed for the terminating
        // zero.
        EXPECT_EQ(std::string(guarded.data()), value.substr(0, OZM_ELEMENT_PROPERTY_BUFFER_SIZE - 1));
        EXPECT_EQ(std::string(guarded.begin() + OZM_ELEMENT_PROPERTY_BUFFER_SIZE, guarded.end()), std::string(64, '#'));
    }
}

TEST(AttributeProperties, AnAttributeWithoutLinesGivesNoValues) {
    const TestModel model;
    OzmAttributePtr attribute;
    OzaCreateAttribute(TQ_NOTE, model->GetAttributeOwner(), &attribute);
    std::int32_t count = -1;
    // The pointer is never followed. It only has to differ from null, so that the null expected
    // below must come from the call.
    char** values = reinterpret_cast<char**>(&count);  // anything but null
    OzaGetAttributeOneProperty2(attribute, "KEY", 0, &count, &values);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(values, nullptr);
}

// The expected text is kept separately because it can differ from what was passed in: a null value
// is expected as "(none)".
struct UserDatum {
    std::int32_t type;
    const char* value;
    const char* subtype;
    std::string expected;
};

TEST(UserAttributes, RoundTripEveryTypeAndValueForm) {
    const TestModel model;
    // Type 3 is normalised, so "yes" comes back as "1" and "0" stays "0". An empty value stays
    // empty and differs from null, and types 4 and 5 keep inner and trailing line breaks.
    const std::vector<UserDatum> data{
        {0, "plain", nullptr, "plain"},   {1, nullptr, "sub", "(none)"}, {2, "", nullptr, ""},
        {3, "yes", nullptr, "1"},         {3, "0", nullptr, "0"},        {4, "a\nb", "s", "a\nb"},
        {5, "tail\n", nullptr, "tail\n"},
    };
    for (const UserDatum& datum : data) {
        OzmAttributePtr attribute;
        OzaCreateAttribute(TQ_USER_ATTR, model->GetAttributeOwner(), &attribute);
        OzaSetUserAttributeData(attribute, datum.type, "key", datum.value, datum.subtype);
        _tag_TQ_USER_ATTRIBUTE_TYPE type{};
        char *key = nullptr, *value = nullptr, *subtype = nullptr;
        OzaGetUserAttributeData2(attribute, &type, &key, &value, &subtype);
        EXPECT_EQ(type, datum.type);
        EXPECT_STREQ(key, "key");
        EXPECT_EQ(value ? std::string(value) : "(none)", datum.expected);
        // A missing subtype may come back as null or as empty text, and both are accepted.
        EXPECT_EQ(subtype ? std::string(subtype) : "", datum.subtype ? datum.subtype : "");
        // The loop variable is a copy of each pointer, so the three originals keep their old
        // addresses and must not be used after this.
        for (char* text : {key, value, subtype}) OzaFreeMemory(&text);
    }
}

TEST(UserAttributes, AStoredTypeThatIsNoNumberReadsAsUnreadable) {
    const TestModel model;
    OzmAttributePtr attribute;
    OzaCreateAttribute(TQ_USER_ATTR, model->GetAttributeOwner(), &attribute);
    // The lines are added one by one because the regular setter takes the type as a number and
    // could not store this text.
    OzaAddAttributeProperty(attribute, "USER_VALUE_TYPE", "none", 0);
    OzaAddAttributeProperty(attribute, "USER_KEY", "key", 1);
    OzaAddAttributeProperty(attribute, "USER_VALUE", "value", 1);
    // Starts from another value, so the unreadable type must have been written by the call.
    auto type = static_cast<_tag_TQ_USER_ATTRIBUTE_TYPE>(7);
    char *key = nullptr, *value = nullptr;
    OzaGetUserAttributeData2(attribute, &type, &key, &value, nullptr);
    // Only the type is affected. The key and the value are still returned.
    EXPECT_EQ(type, TQ_USER_ATTRIBUTE_UNREADABLE);
    EXPECT_STREQ(key, "key");
    EXPECT_STREQ(value, "value");
    OzaFreeMemory(&key);
    OzaFreeMemory(&value);
}

TEST(ElementBodies, TheCommonBodyDoesNotDependOnTheOrder) {
    const TestModel model;
    const OzmCompRepPtr rep = AddRep(model), other = AddRep(model);
    const OzmElementPtr face = AddCube(rep)->GetShellList().front()->GetTFaceList().front()->GetFace();
    // The last face in the representation's list serves as a second face of the same cube.
    const OzmElementPtr sibling = rep->GetBackNet()->GetBrepFaceList().back();
    const OzmElementPtr elsewhere = AddCube(other)->GetShellList().front()->GetTFaceList().front()->GetFace();
    const OzmElementPtr modelNote = model->GetAttributeOwner()->CreateAttribute();
    struct Case {
        std::vector<OzmElementPtr> elements;
        OzmCompRepPtr rep;
        bool common;
    };
    // The mixed pair is listed in both orders, because an answer based on the first element alone
    // would pass one of them. Two elements with the same owner outside any representation have a
    // common body but no representation, so null does not mean that nothing is shared.
    const std::vector<Case> cases{
        {{face, sibling}, rep, true},
        {{modelNote, face}, nullptr, false},
        {{face, modelNote}, nullptr, false},
        {{face, elsewhere}, nullptr, false},
        {{modelNote, modelNote}, nullptr, true},
    };
    for (const Case& c : cases) {
        OzmCompRepPtr common;
        bool exists = false, brep = false;
        OzaGetElementCommonBody(std::ssize(c.elements), c.elements.data(), &common, &exists, &brep);
        EXPECT_EQ(common, c.rep);
        // Checked apart from the representation, which is null in the last case although the
        // result is true.
        EXPECT_EQ(exists, c.common);
    }
}

TEST(Attaching, TheDefaultPluginLinksAComponentAndAVetoIsAFailure) {
    const TestModel model;
    const OzmComponentPtr part = model->CreateComponent(kPartType);
    OzmAttributePtr note;
    // The temporary vector lives until the call returns, which is long enough for the array it
    // passes.
    OzaCreateAttributeWithRelElm(TQ_NOTE, 1, std::vector<OzmElementPtr>{part}.data(), model.Session(), &note);
    std::vector<OzmAttributePtr> related;
    OzaGetElmRelatedAttribute2(part, TQ_NOTE, &related);
    EXPECT_THAT(related, testing::ElementsAre(note));

    // Two representations' faces need a plug-in that allows links between owners; the default one refuses.
    const OzmElementPtr faces[] = {AddCube(AddRep(model))->GetShellList().front()->GetTFaceList().front()->GetFace(),
                                   AddCube(AddRep(model))->GetShellList().front()->GetTFaceList().front()->GetFace()};
    std::int32_t missing = 0, linked = 0;
    // The note belongs to the first face's representation and starts without a subject. Attaching
    // a face of the other one is no failure here: the call counts it as missing and returns.
    OzaAttachAttribute(faces[1], AddNote(faces[0]->GetElementOwner(), {}), &missing, &linked);
    EXPECT_EQ(missing, 1);
    // The same forbidden link does fail when it is asked for while the attribute is being created,
    // as one of the two faces is always outside the given owner.
    EXPECT_NE(
        FailureOf([&] { OzaCreateAttributeWithRelElm2(TQ_NOTE, faces[0]->GetElementOwner(), 2, faces, nullptr); }),
        "(did not fail)");
}

}  // namespace
}  // namespace ozn::test
