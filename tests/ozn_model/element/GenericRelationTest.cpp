#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <tuple>

#include "ozn/model/attribute/OzmAttribute.h"
#include "ozn/model/element/OzmObjectWrapper.h"
#include "ozn/model/relation/OzmGenericRUHList.h"
#include "ozn/utility/file/OzuMemFile.h"
#include "ozn_model/element/ElementTestSupport.h"
#include "ozn_model/property/PropertyHolder.h"
#include "support/Documents.h"
#include "support/ErrorLog.h"
#include "support/EventRecorder.h"
#include "support/ModelDump.h"
#include "support/TestGraph.h"

namespace ozn::test {
namespace {

using ::testing::ElementsAre;
using Iterator = OzmGenericRUHListIterator;
using Elements = std::vector<OzmElementPtr>;
/// Code, whether the walked element is the master, and the number of the far end.
using Walk = std::vector<std::tuple<int, bool, int>>;

int NumberOf(const OzmElementPtr& element) {
    std::int32_t number = -1;
    element->GetIntegerProperty("Number", &number);
    return number;
}

Elements NewElements(const TestModel& model, int count) {
    Elements elements;
    for (int i = 0; i < count; ++i) elements.emplace_back(NewElement(model))->SetIntegerProperty("Number", i);
    return elements;
}

std::vector<int> CodesOf(const OzmElementPtr& element) {
    std::vector<int> codes;
    element->CollectAllMeaningCode(&codes);
    return codes;
}

/// Also checks that walking back from the end gives the same in reverse.
Walk WalkOf(Iterator begin, Iterator end) {
    const auto entry = [](Iterator it) {
        return std::tuple(it.GetCurrentMeaningCode(), it.IsIteratingMaster(), NumberOf(*it));
    };
    Walk forward, backward;
    for (Iterator it = begin; it != end; it++) forward.push_back(entry(it));
    if (forward.empty()) return forward;
    for (Iterator it = end; --it != end;) backward.insert(backward.begin(), entry(it));
    EXPECT_EQ(backward, forward);
    return forward;
}

/// Random edits of a few elements' relations, beside plain lists that say what they should give.
class RandomRelations {
public:
    static constexpr int kCount = 5;
    /// The far ends, by element, code, and whether the element is the slave.
    using Lists = std::map<std::tuple<int, int, bool>, std::vector<int>>;

    explicit RandomRelations(const TestModel& model) : elements(NewElements(model, kCount)) {
        for (const char* key : {"A", "B", "C"}) m_codes.push_back(elements[0]->PrepareGruhMeaningCode(key));
    }

    void Edit() {
        const int a = Below(kCount), b = Below(kCount), position = Below(kCount), code = m_codes[Below(3)];
        std::vector<int>& slaves = lists[{a, code, false}];
        const int choice = Below(40);
        if (choice < 26) {
            elements[a]->InsertGruhPair(elements[b], code, false, a < b && choice % 2, elements[position]);
            if (position != b || std::ranges::count(slaves, b) == 0) {
                std::erase(slaves, b);
                slaves.insert(std::ranges::find(slaves, position), b);
            }
            std::erase(lists[{b, code, true}], a);
            lists[{b, code, true}].push_back(a);
        } else if (choice < 32) {
            EXPECT_EQ(elements[a]->RemoveGruhPair(elements[b], code), std::ranges::count(slaves, b) == 1);
            Unlink(a, b, code);
        } else if (choice < 34) {
            elements[a]->RemoveAllMasterGruhPairByMeaningCode(code);
            for (int i = 0; i < kCount; ++i) Unlink(a, i, code);
        } else if (choice < 36) {
            elements[a]->RemoveAllSlaveGruhPairByMeaningCode(code);
            for (int i = 0; i < kCount; ++i) Unlink(i, a, code);
        } else if (choice < 37) {
            elements[a]->DeleteElement();
            for (int i = 0; i < kCount * 3; ++i) {
                Unlink(a, i / 3, m_codes[i % 3]);
                Unlink(i / 3, a, m_codes[i % 3]);
            }
        } else {
            // Undo then restores this element without its partners.
            elements[a]->SetIntegerProperty("Touched", choice);
        }
    }

    void Check(const Elements& actual) {
        for (int i = 0; i < kCount; ++i) {
            const OzmElement& e = *actual[i];
            EXPECT_EQ(WalkOf(e.GetGruhWholeListBegin(), e.GetGruhWholeListEnd()), Expected(i, 0, true, true));
            EXPECT_EQ(WalkOf(e.GetGruhMasterWholeListBegin(), e.GetGruhMasterWholeListEnd()),
                      Expected(i, 0, true, false));
            EXPECT_EQ(WalkOf(e.GetGruhSlaveWholeListBegin(), e.GetGruhSlaveWholeListEnd()),
                      Expected(i, 0, false, true));
            EXPECT_EQ(e.GetGruhWholeListSize(false, true), Expected(i, 0, false, true).size());

            const int code = m_codes[Below(3)], other = Below(kCount);
            EXPECT_EQ(WalkOf(e.GetGruhMasterListBegin(code), e.GetGruhMasterListEnd(code)),
                      Expected(i, code, true, false));
            EXPECT_EQ(WalkOf(e.GetGruhSlaveList(code).begin(), e.GetGruhSlaveList(code).end()),
                      Expected(i, code, false, true));
            EXPECT_EQ(e.GetGruhListSize(code, true, true), Expected(i, code, true, true).size());
            EXPECT_EQ(e.FindConnectingRelation(code, actual[other]) != nullptr,
                      std::ranges::count(lists[{i, code, false}], other) == 1);
        }
    }

    Elements elements;
    Lists lists;

private:
    int Below(int n) { return static_cast<int>(m_random() % n); }

    void Unlink(int master, int slave, int code) {
        std::erase(lists[{master, code, false}], slave);
        std::erase(lists[{slave, code, true}], master);
    }

    Walk Expected(int element, int onlyCode, bool asMaster, bool asSlave) const {
        Walk walk;
        for (const auto& [key, farEnds] : lists) {
            const auto [owner, code, isSlave] = key;
            if (owner != element || (onlyCode && code != onlyCode) || !(isSlave ? asSlave : asMaster)) continue;
            for (int farEnd : farEnds) walk.emplace_back(code, !isSlave, farEnd);
        }
        return walk;
    }

    std::vector<int> m_codes;
    std::mt19937 m_random{1};
};

TEST(GenericRelation, RandomEditsKeepTheOrderOfBothEndsThroughSaveAndLoad) {
    const TestModel model;
    RandomRelations relations(model);
    for (int round = 0; round < 20 && !HasFailure(); ++round) {
        for (int i = 0; i < 15; ++i) relations.Edit();
        relations.Check(relations.elements);

        const OzmElementPtr top = NewElement(model);
        const int holds = top->PrepareGruhMeaningCode("Holds");
        for (const OzmElementPtr& element : relations.elements) top->AddGruhPair(element, holds, false, true);
        const OzmElementPtr loadedTop = LoadElement(model, SaveElement(top));
        const Elements loaded(loadedTop->GetGruhMasterListBegin(holds), loadedTop->GetGruhMasterListEnd(holds));
        loadedTop->RemoveAllGruhPair();
        ASSERT_EQ(loaded.size(), relations.elements.size());
        relations.Check(loaded);
    }
}

/// The far ends of a hub's relations, of one code, by number.
std::vector<int> NumbersOf(const OzmElement& hub, int code, bool asMaster) {
    const OzmReadableGruhList list = asMaster ? hub.GetGruhMasterList(code) : hub.GetGruhSlaveList(code);
    std::vector<int> numbers;
    for (auto it = list.begin(); it != list.end(); ++it) numbers.push_back(NumberOf(*it));
    return numbers;
}

// A hub's relations hold their far ends, except those of the late ones, which are top objects of their own, stored
// after the hub: each late one gives its relation to the hub in a later part of the document.
TEST(GenericRelation, BothEndsKeepTheirOrderWhenAFarEndIsStoredAsALaterTopObject) {
    struct Case {
        const char* late;  ///< The late far ends, in the order of their top objects.
        bool hubIsMaster;
    };
    const Case cases[] = {{"1", true},   {"0", false},  {"2", true},  {"02", true},
                          {"20", false}, {"120", true}, {"21", false}};
    std::map<std::string, std::size_t> sizes;
    for (const auto& [late, hubIsMaster] : cases) {
        SCOPED_TRACE(testing::Message() << "late " << late << (hubIsMaster ? " master" : " slave"));
        const TestModel model;
        const Elements e = NewElements(model, 4);
        const OzmElementPtr& hub = e[3];
        const int code = hub->PrepareGruhMeaningCode("A");
        const std::string lateOnes = late;
        for (int i = 0; i < 3; ++i) {
            const bool held = lateOnes.find(char('0' + i)) == std::string::npos;
            hubIsMaster ? hub->AddGruhPair(e[i], code, false, held) : e[i]->AddGruhPair(hub, code, held, false);
        }
        std::vector<OzmObjectPtr> roots{hub};
        for (char at : lateOnes) roots.push_back(e[at - '0']);
        OzuMemFile file;
        StoreDocument(file, model.Family(), roots);
        sizes[lateOnes + (hubIsMaster ? "m" : "s")] = BytesOf(file).size();

        const TestModel loaded;
        BytesFile bytes(BytesOf(file));
        OzmDocArchiveMapper mapper;
        OzmArchive ar(&bytes, OzmArchive::LOAD, &mapper, loaded.Family());
        std::vector<OzmElementPtr> loadedRoots(roots.size());
        for (OzmElementPtr& root : loadedRoots) ar >> root;
        EXPECT_EQ(NumbersOf(*loadedRoots[0], code, hubIsMaster), (std::vector<int>{0, 1, 2}));
        for (std::size_t i = 1; i < loadedRoots.size(); ++i) {
            EXPECT_EQ(NumbersOf(*loadedRoots[i], code, !hubIsMaster), std::vector<int>{3});
        }
        for (const OzmElementPtr& root : loadedRoots) root->RemoveAllGruhPair();
        hub->RemoveAllGruhPair();
    }
    // Only a document that would lose the order says it again, after the late one's own relations.
    EXPECT_LT(sizes["2m"], sizes["1m"]);
}

TEST(GenericRelation, UndoAndRedoRestoreTheOrderOfBothEnds) {
    const TestModel model(/*undoCount=*/100);
    RandomRelations relations(model);
    model.Undo().AddNullOperation();
    model.Undo().Check();
    std::vector<RandomRelations::Lists> states{relations.lists};
    for (int step = 0; step < 60; ++step) {
        for (int i = 0; i <= step % 4; ++i) relations.Edit();
        if (model.Undo().Check()) states.push_back(relations.lists);
    }
    for (std::size_t i = states.size() - 1; i-- > 0 && !HasFailure();) {
        ASSERT_TRUE(model.Undo().Undo());
        relations.lists = states[i];
        relations.Check(relations.elements);
    }
    for (std::size_t i = 1; i < states.size() && !HasFailure(); ++i) {
        ASSERT_TRUE(model.Undo().Redo());
        relations.lists = states[i];
        relations.Check(relations.elements);
    }
}

TEST(GenericRelation, UndoBringsBackAnElementThatOnlyARelationHeld) {
    const TestModel model(/*undoCount=*/8);
    Elements e = NewElements(model, 4);
    const int code = e[0]->PrepareGruhMeaningCode("A");
    e[2]->SetId(7);  // in no scope, so it counts as deleted
    for (int i : {1, 2, 3}) e[0]->AddGruhPair(e[i], code, false, true);
    e.resize(1);
    model.Undo().AddNullOperation();
    model.Undo().Check();
    model.Undo().Clear();

    e[0]->RemoveAllGruhPair();
    model.Undo().Check();
    ASSERT_TRUE(model.Undo().Undo());
    EXPECT_EQ(WalkOf(e[0]->GetGruhWholeListBegin(), e[0]->GetGruhWholeListEnd()),
              (Walk{{code, true, 1}, {code, true, 2}, {code, true, 3}}));
    ASSERT_TRUE(model.Undo().Redo());
    EXPECT_EQ(e[0]->GetGruhWholeListSize(true, true), 0u);
}

TEST(GenericRelation, ALongChainGoesWithItsFirstLinkAndComesBackByUndo) {
    constexpr int kLength = 500;
    const TestModel model(/*undoCount=*/8);
    Elements e = NewElements(model, 1 + kLength);
    const int code = e[0]->PrepareGruhMeaningCode("A");
    for (int i = 0; i < kLength; ++i) e[i]->AddGruhPair(e[i + 1], code, false, true);
    e.resize(1);
    model.Undo().AddNullOperation();
    model.Undo().Check();
    model.Undo().Clear();

    int deleted = 0;
    EventRecorder events(model.Session());
    events.onEvent = [&](const OzmModelEvent& event) { deleted += event.m_eEventId == OzmModelEvent::EVENT_DELETE; };
    e[0]->RemoveAllGruhPair();
    EXPECT_EQ(deleted, kLength);

    model.Undo().Check();
    ASSERT_TRUE(model.Undo().Undo());
    OzmElementPtr link = e[0];
    for (int i = 1; i <= kLength; ++i) {
        link = *link->GetGruhWholeListBegin();
        ASSERT_EQ(NumberOf(link), i);
    }
}

TEST(GenericRelation, HooksAreSortedAndOnlySomeRemovalsDropTheFarOne) {
    const TestModel model;
    const Elements e = NewElements(model, 2);
    e[0]->RemoveAllGruhPair();
    EXPECT_FALSE(e[0]->HasGenericRUHList());
    EXPECT_FALSE(e[0]->RemoveGruhPair(e[1], 5));
    EXPECT_TRUE(e[0]->HasGenericRUHList());

    for (int code : {5, 2, 9}) e[0]->AddGruhPair(e[1], code, false, false);
    EXPECT_THAT(CodesOf(e[0]), ElementsAre(2, 5, 9));
    e[0]->RemoveGruhPair(e[1], 2);
    e[0]->RemoveAllMasterGruhPairByMeaningCode(5);
    EXPECT_THAT(CodesOf(e[0]), ElementsAre(9));
    EXPECT_THAT(CodesOf(e[1]), ElementsAre(5, 9));
}

TEST(GenericRelation, KeysAndRingStepsSeeOneSideOnly) {
    const TestModel model;
    const Elements e = NewElements(model, 3);
    const int code = e[0]->PrepareGruhMeaningCode("A");
    EXPECT_EQ(e[0]->PrepareGruhMeaningCode(OzuString("A")), code);
    for (int i : {1, 2}) e[0]->AddGruhPair(e[i], code, false, false);
    e[1]->AddGruhPair(e[0], e[0]->PrepareGruhMeaningCode("B"), false, false);
    EXPECT_TRUE(e[1]->FindConnectingRelation("B", e[0]));
    EXPECT_FALSE(e[0]->FindConnectingRelation("B", e[1]));

    std::set<OzmPropertyKey> asMaster, asSlave;
    e[0]->CollectAllMasterListKey(&asMaster);
    e[0]->CollectAllSlaveListKey(&asSlave);
    EXPECT_THAT(asMaster, ElementsAre("A"));
    EXPECT_THAT(asSlave, ElementsAre("B"));

    const Iterator last = e[0]->GetGruhWholeListBegin().GetPrevInSameSideInSameMeaningCodeAsRing();
    EXPECT_EQ(*last, e[2]);
    EXPECT_EQ(*last.GetNextInSameSideInSameMeaningCodeAsRing(), e[1]);
    EXPECT_EQ(FailureOf([&] { *e[0]->GetGruhWholeListEnd(); }), "m_pzCurrent != NULL");
    EXPECT_EQ(FailureOf([&] { ++e[0]->GetGruhWholeListEnd(); }), "m_pzCurrent != NULL");
}

TEST(GenericRelation, ARemovalMayDeleteTheVeryElementItWasAskedOf) {
    const TestModel model;
    EventRecorder events(model.Session());
    int deleted = 0;
    events.onEvent = [&](const OzmModelEvent& event) { deleted += event.m_eEventId == OzmModelEvent::EVENT_DELETE; };
    const std::function<void(OzmElement*)> removals[] = {
        [](OzmElement* e) { e->RemoveAllGruhPair(); },
        [](OzmElement* e) { e->RemoveAllMasterGruhPairByMeaningCode(1); },
        [](OzmElement* e) { e->GetGruhWholeListBegin().GetCurrentRelation()->DeleteRelation(); },
    };
    for (const auto& remove : removals) {
        Elements e = NewElements(model, 3);
        OzmGenericRUHListRelation* first = e[0]->AddGruhPair(e[1], 1, true, true);
        EXPECT_EQ(e[0]->AddGruhPair(e[1], 1, false, false), first);
        e[0]->AddGruhPair(e[2], 1, false, true);
        OzmElement* master = e[0].Get();
        deleted = 0;
        e.clear();
        EXPECT_EQ(deleted, 0);
        remove(master);
        EXPECT_EQ(deleted, 3);
    }
}

TEST(GenericRelation, AThrowingListenerLeavesNoHalfRelationAndNoReference) {
    const TestModel model;
    const Elements e = NewElements(model, 2);
    EventRecorder events(model.Session());
    const auto failForSlave = [&](const OzmModelEvent& event) { OZN_ASSERT(e[1] != event.m_pObject); };

    events.onEvent = failForSlave;
    EXPECT_THROW(e[0]->AddGruhPair(e[1], 1, true, true), OzuRuntimeError);
    events.onEvent = nullptr;
    e[0]->AddGruhPair(e[1], 2, true, true);
    events.onEvent = failForSlave;
    EXPECT_TRUE(e[0]->RemoveGruhPair(e[1], 2));
    events.onEvent = nullptr;
    for (const OzmElementPtr& element : e) {
        EXPECT_EQ(element->GetGruhWholeListSize(true, true), 0u);
        EXPECT_EQ(element->GetObjectHeader()->GetRefCount(), 1);
    }
}

class RefusingPlugin : public OzmObjectPlugin {
    bool OnCanLinkToGenericRUHList(const OzmElementPtr&, const OzmElementPtr& slave) override {
        return NumberOf(slave) != 3;
    }
};

// A relation to a deleted or refused element is not in the document at all, nor is a group left without relations: a
// reader could only drop them, and its next save would differ. One whose far end the document has not reached keeps
// its place as a null entry, since a later top object may give it.
TEST(GenericRelation, ADocumentLeavesOutDeletedAndRefusedElementsAndKeepsThePlaceOfUnreachedOnes) {
    const TestModel model;
    const Elements e = NewElements(model, 5);
    const int code = e[0]->PrepareGruhMeaningCode("A");
    const int other = e[0]->PrepareGruhMeaningCode("B");
    e[0]->AddGruhPair(e[1], code, false, true);
    e[0]->AddGruhPair(e[2], code, true, false);
    e[0]->AddGruhPair(e[3], code, true, false);
    e[0]->AddGruhPair(e[4], code, true, false);
    e[0]->AddGruhPair(e[2], other, true, true);
    e[2]->SetId(0);
    model.Family()->SetDefaultObjectPlugin(new RefusingPlugin);
    EXPECT_EQ(e[1]->AddGruhPair(e[3], code, false, false), nullptr);
    const ByteVector bytes = SaveElement(e[0]);

    // Present; one hook; its code; two master entries, of which the first has a reference; no slave entries.
    const ByteVector head = Bytes().U8(1).I32(1).I32(1).I32(2).U8(2).Get();
    const ByteVector tail = Bytes().U8(1).I32(0).I32(0).Get();
    const auto itHead = std::search(bytes.begin(), bytes.end(), head.begin(), head.end());
    ASSERT_NE(itHead, bytes.end());
    const auto itTail = itHead + std::ssize(head) + 4;
    ASSERT_GE(bytes.end() - itTail, std::ssize(tail));
    EXPECT_EQ(ByteVector(itTail, itTail + std::ssize(tail)), tail)
        << testing::PrintToString(ByteVector(itHead, bytes.end()));

    const OzmElementPtr loaded = LoadElement(model, bytes);
    EXPECT_EQ(WalkOf(loaded->GetGruhWholeListBegin(), loaded->GetGruhWholeListEnd()), (Walk{{code, true, 1}}));
    loaded->RemoveAllGruhPair();

    // A reader asks the plug-in too.
    model.Family()->SetDefaultObjectPlugin(new OzmObjectPlugin);
    e[0]->RemoveGruhPair(e[3], code);
    e[0]->AddGruhPair(e[3], code, false, true);
    const ByteVector withRefused = SaveElement(e[0]);
    model.Family()->SetDefaultObjectPlugin(new RefusingPlugin);
    const OzmElementPtr checked = LoadElement(model, withRefused);
    EXPECT_EQ(WalkOf(checked->GetGruhWholeListBegin(), checked->GetGruhWholeListEnd()), (Walk{{code, true, 1}}));
    checked->RemoveAllGruhPair();
    e[0]->RemoveGruhPair(e[3], code);

    // Without the unreached one, what loads saves as it was.
    e[0]->RemoveGruhPair(e[4], code);
    const ByteVector reached = SaveElement(e[0]);
    const OzmElementPtr again = LoadElement(model, reached);
    EXPECT_EQ(SaveElement(again), reached);
    again->RemoveAllGruhPair();
    e[0]->RemoveAllGruhPair();
}

TEST(GenericRelation, AFileThatLinksToSomethingOtherThanAnElementIsRefused) {
    const TestModel model;
    const OzmElementPtr element = NewElement(model);
    // Present; one hook; its code; one master entry, which names index 1.
    const ByteVector bytes = DocumentOf(model, Bytes().U8(1).I32(1).I32(1).I32(1).U8(0).I32(1).I32(0));
    const auto read = [&](OzmArchive& ar) {
        ar.MapXmObject(model.Create<OzmObjectWrapper>());
        ar.SerializeRelationsAtOnce(element.Get());
    };
    EXPECT_EQ(ArchiveFailureOf([&] { LoadFromDocument(model, bytes, read); }), OzmArchiveException::badClass);
}

// Stray bits in a relation's flags, or a presence byte other than 0 and 1, mean that the reader has lost its place. A
// relation read from such bytes could hold its elements alive for good, so none is made.
TEST(GenericRelation, AFileWithStrayBitsIsRefusedBeforeARelationIsMade) {
    const TestModel model;
    const OzmElementPtr element = NewElement(model);
    const OzmElementPtr farEnd = NewElement(model);
    struct Case {
        const char* what;
        Bytes body;
    };
    // A list follows (or not); one hook; its code; one master entry of the given flags, which names index 1.
    const Case cases[] = {
        {"presence 2", Bytes().U8(2).I32(1).I32(1).I32(1).U8(3).I32(1).I32(0)},
        {"presence 255", Bytes().U8(255).I32(0)},
        {"flag bit 2", Bytes().U8(1).I32(1).I32(1).I32(1).U8(4 | 3).I32(1).I32(0)},
        {"flag bit 7", Bytes().U8(1).I32(1).I32(1).I32(1).U8(0x80 | 1).I32(1).I32(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ByteVector bytes = DocumentOf(model, c.body);
        const auto read = [&](OzmArchive& ar) {
            ar.MapXmObject(farEnd);
            ar.SerializeRelationsAtOnce(element.Get());
        };
        EXPECT_EQ(ArchiveFailureOf([&] { LoadFromDocument(model, bytes, read); }), OzmArchiveException::generic);
        EXPECT_EQ(element->GetGruhWholeListSize(true, true), 0u);
        EXPECT_EQ(farEnd->GetGruhWholeListSize(true, true), 0u);
        EXPECT_EQ(farEnd->GetObjectHeader()->GetRefCount(), 1);
    }

    // The same entry with clean flags is taken, and holds both ends as it says.
    const ByteVector bytes = DocumentOf(model, Bytes().U8(1).I32(1).I32(1).I32(1).U8(3).I32(1).I32(0).U8(0));
    LoadFromDocument(model, bytes, [&](OzmArchive& ar) {
        ar.MapXmObject(farEnd);
        ar.SerializeRelationsAtOnce(element.Get());
    });
    EXPECT_EQ(element->GetGruhWholeListSize(true, false), 1u);
    EXPECT_EQ(farEnd->GetObjectHeader()->GetRefCount(), 2);
    element->RemoveAllGruhPair();
}

/// A caller's element that writes a note of its own after its generic relations, as the hook allows.
class Noted : public OzmElementWrapper {
    OZM_DECLARE_CLASS(Noted, OzmElementWrapper);

public:
    std::int32_t GetNote() const { return m_note; }
    void SetNote(std::int32_t note) {
        PreChange();
        m_note = note;
    }

    void SerializeGenericRelations(OzmArchive& ar) override {
        OzmElementWrapper::SerializeGenericRelations(ar);
        if (ar.IsStoring() && ar.IsSerializeContentsPhase()) return;
        ar.IsStoring() ? ar << m_note : ar >> m_note;
    }

private:
    std::int32_t m_note = -1;
};
OZN_DEFINE_TEST_CLASS(Noted);

// The note comes after the records that keep the order of a list whose far end is a later top object, so those
// records have to end where they end. A note of 0 looks like a null reference, one of 1 like the first object.
TEST(GenericRelation, ACallersClassReadsBackWhatItWritesAfterItsRelations) {
    for (const auto& [late, compress] : {std::pair<std::string, bool>{"", false},
                                         {"1", false},
                                         {"21", false},
                                         {"0", false},
                                         {"", true},
                                         {"21", true}}) {
        SCOPED_TRACE("late " + late + (compress ? ", compressed" : ""));
        const TestModel model({Noted::_GetOzmClass()});
        std::vector<OzmSmartPtr<Noted>> e;
        for (int i = 0; i < 4; ++i) {
            e.push_back(model.Create<Noted>());
            e.back()->SetIntegerProperty("Number", i);
            e.back()->SetNote(i % 2 ? 1 : 0);
        }
        const OzmSmartPtr<Noted>& hub = e[3];
        hub->SetNote(77);
        const int code = hub->PrepareGruhMeaningCode("A");
        for (int i = 0; i < 3; ++i) hub->AddGruhPair(e[i], code, false, late.find(char('0' + i)) == std::string::npos);
        std::vector<OzmObjectPtr> roots{hub};
        for (char at : late) roots.push_back(e[at - '0']);
        OzuMemFile file;
        StoreDocument(file, model.Family(), roots, {.compress = compress});

        const TestModel loaded({Noted::_GetOzmClass()});
        BytesFile bytes(BytesOf(file));
        OzmDocArchiveMapper mapper;
        OzmArchive ar(&bytes, OzmArchive::LOAD, &mapper, loaded.Family());
        std::vector<OzmSmartPtr<Noted>> loadedRoots(roots.size());
        for (auto& root : loadedRoots) ar >> root;
        ASSERT_TRUE(loadedRoots[0]);
        EXPECT_EQ(loadedRoots[0]->GetNote(), 77);
        EXPECT_EQ(NumbersOf(*loadedRoots[0], code, true), (std::vector<int>{0, 1, 2}));
        for (auto it = loadedRoots[0]->GetGruhMasterListBegin(code); it != loadedRoots[0]->GetGruhMasterListEnd(code);
             ++it) {
            const auto farEnd = OzmElementPtr(*it).DynamicCast<Noted>();
            ASSERT_TRUE(farEnd);
            EXPECT_EQ(farEnd->GetNote(), NumberOf(farEnd) % 2 ? 1 : 0);
        }
        for (const auto& root : loadedRoots) root->RemoveAllGruhPair();
        hub->RemoveAllGruhPair();
    }
}

/// A caller's element written as the guide has it: its note follows the base's part, whatever the save is doing.
class PlainlyNoted : public OzmElementWrapper {
    OZM_DECLARE_CLASS(PlainlyNoted, OzmElementWrapper);

public:
    void SerializeGenericRelations(OzmArchive& ar) override {
        OzmElementWrapper::SerializeGenericRelations(ar);
        ar.IsStoring() ? ar << note : ar >> note;
    }

    std::int32_t note = -1;
};
OZN_DEFINE_TEST_CLASS(PlainlyNoted);

TEST(GenericRelation, ACallersClassMayWriteAfterItsRelationsWithoutAskingThePhase) {
    for (const bool related : {false, true}) {
        for (const auto mode : {OzmArchive::OZN_COMPATIBLE_MODE, OzmArchive::DERIVED_CLASS_MODE}) {
            for (const bool compress : {false, true}) {
                SCOPED_TRACE(std::to_string(related) + std::to_string(mode) + std::to_string(compress));
                const DocumentForm form{.compress = compress, .mode = mode};
                const TestModel model({PlainlyNoted::_GetOzmClass()});
                const auto hub = model.Create<PlainlyNoted>(), farEnd = model.Create<PlainlyNoted>();
                hub->note = 77;
                farEnd->note = 5;
                const int code = hub->PrepareGruhMeaningCode("A");
                if (related) hub->AddGruhPair(farEnd, code, false, true);
                OzuMemFile file;
                StoreDocument(file, model.Family(), {hub}, form);

                file.Seek(0, OzuFile::FROM_BEGIN);
                const TestModel loaded({PlainlyNoted::_GetOzmClass()});
                OzmDocArchiveMapper mapper;
                OzmArchive ar(&file, OzmArchive::LOAD, &mapper, loaded.Family(), mode);
                const auto root = ar.ReadValue<OzmSmartPtr<PlainlyNoted>>();
                ASSERT_TRUE(root);
                EXPECT_EQ(root->note, 77);
                ASSERT_EQ(root->GetGruhWholeListSize(true, false), related ? 1u : 0u);
                if (related) {
                    const auto loadedFarEnd =
                        OzmElementPtr(*root->GetGruhMasterListBegin(code)).DynamicCast<PlainlyNoted>();
                    ASSERT_TRUE(loadedFarEnd);
                    EXPECT_EQ(loadedFarEnd->note, 5);
                }
                root->RemoveAllGruhPair();
                hub->RemoveAllGruhPair();
            }
        }
    }
}

TEST(GenericRelation, UndoRestoresWhatACallersClassWritesAfterItsRelations) {
    const TestModel model(/*undoCount=*/8);
    const auto noted = model.Create<Noted>();
    const OzmElementPtr other = NewElement(model);
    const int code = noted->PrepareGruhMeaningCode("A");
    noted->AddGruhPair(other, code, false, true);
    noted->SetNote(5);
    model.Undo().AddNullOperation();
    model.Undo().Check();
    noted->SetNote(0);
    model.Undo().Check();
    ASSERT_TRUE(model.Undo().Undo());
    EXPECT_EQ(noted->GetNote(), 5);
    EXPECT_EQ(noted->GetGruhListSize(code, true, false), 1u);
    ASSERT_TRUE(model.Undo().Redo());
    EXPECT_EQ(noted->GetNote(), 0);
    noted->RemoveAllGruhPair();
}

// Kinds without a key come from the session, or from a reader that meets a kind index that the file did not define.
TEST(GenericRelation, KindsWithoutAKeyStayApartThroughSaveAndLoad) {
    ByteVector saved;
    {
        const TestModel model;
        const Elements e = NewElements(model, 3);
        for (int i : {1, 2}) {
            const int code = model->MakeNewMeaningCodeForOznInternalUse(OzmSingleton::CODE_CATEGORY_GENERIC_RELATION);
            e[0]->AddGruhPair(e[i], code, false, true);
        }
        saved = SaveElement(e[0]);
        e[0]->RemoveAllGruhPair();
    }
    for (int round = 0; round < 2; ++round) {
        const TestModel model;
        const OzmElementPtr loaded = LoadElement(model, saved);
        const std::vector<int> codes = CodesOf(loaded);
        ASSERT_EQ(codes.size(), 2u);
        EXPECT_NE(codes[0], codes[1]);
        EXPECT_EQ(NumbersOf(*loaded, codes[0], true), std::vector<int>{1});
        EXPECT_EQ(NumbersOf(*loaded, codes[1], true), std::vector<int>{2});
        EXPECT_EQ(SaveElement(loaded), saved);
        loaded->RemoveAllGruhPair();
    }
}

// A refused load leaves no relation kind without a key behind, so that loading a damaged file again and again does not
// make every later save longer. Damage that makes the reader meet kind indices the file never defined makes many such
// kinds, and a cut file makes those of its table again.
TEST(GenericRelation, ARefusedLoadLeavesNoRelationKindBehind) {
    constexpr auto kRelationKinds = OzmSingleton::CODE_CATEGORY_GENERIC_RELATION;
    const TestModel model;
    const auto kinds = [&] { return model->GetSingleton().CountMeaningCodesForOznInternalUse(kRelationKinds); };
    ByteVector saved;
    {
        const Elements e = NewElements(model, 4);
        e[0]->AddGruhPair(e[1], model->MakeNewMeaningCodeForOznInternalUse(kRelationKinds), false, true);
        e[0]->AddGruhPair(e[2], e[0]->PrepareGruhMeaningCode("A"), false, true);
        e[3]->AddGruhPair(e[0], model->MakeNewMeaningCodeForOznInternalUse(kRelationKinds), false, true);
        saved = SaveElement(e[0]);
        for (const OzmElementPtr& element : e) element->RemoveAllGruhPair();
    }
    int refused = 0;
    for (std::size_t at = 0; at < saved.size(); ++at) {
        for (const std::uint8_t value : {0x00, 0x41, 0xFF}) {
            ByteVector damaged = saved;
            damaged[at] = value;
            for (const bool cut : {false, true}) {
                if (cut) damaged.resize(at);
                const std::size_t before = kinds();
                try {
                    LoadElement(model, damaged)->RemoveAllGruhPair();
                    continue;
                } catch (const OzuException&) {
                    ++refused;
                }
                // Only a key that the damage made may stay, the empty one too, and trying again finds it.
                const std::size_t after = kinds();
                if (after != before) {
                    const OzuString key = model->GetKeyStringFromMeaningCode(kRelationKinds, int(after));
                    ASSERT_EQ(model->PrepareMeaningCode(kRelationKinds, key), int(after))
                        << "byte " << at << " set to " << int(value) << (cut ? ", then cut" : "");
                }
                EXPECT_THROW(LoadElement(model, damaged), OzuException);
                ASSERT_EQ(kinds(), after) << "byte " << at << " set to " << int(value) << (cut ? ", then cut" : "");
            }
        }
    }
    EXPECT_GT(refused, 0);
}

/// Writes a kind under an index of its own choosing, which the table of kinds at the head of the document does not
/// define: what a damaged file holds.
class KindUnderIndex : public OzmDocArchiveMapper {
public:
    KindUnderIndex(int code, std::uint32_t index) : m_code(code), m_index(index) {}
    std::uint32_t OnGetMeaningCodeIndex(std::int32_t code) override {
        return code == m_code ? m_index : OzmDocArchiveMapper::OnGetMeaningCodeIndex(code);
    }

private:
    int m_code;
    std::uint32_t m_index;
};

/// The document of one element, written with the given mapper. Library version 1 writes the oldest form, in which
/// nothing stands before the element, so that every kind is an index without a key.
ByteVector SaveElementWith(const OzmElementPtr& element, OzmDocArchiveMapper& mapper, std::uint32_t libVersion = 2) {
    OzuMemFile file;
    OzmArchive ar(&file, OzmArchive::STORE, &mapper, element->GetObjectFamily(), OzmArchive::OZN_COMPATIBLE_MODE,
                  {{OzaGetLibName(), libVersion}});
    ar << element;
    ar.Close();
    return BytesOf(file);
}

OzmElementPtr LoadBareElement(const TestModel& model, const ByteVector& bytes) {
    BytesFile file(bytes);
    OzmDocArchiveMapper mapper;
    OzmArchive ar(&file, OzmArchive::LOAD, &mapper, model.Family());
    return ar.ReadValue<OzmElementPtr>();
}

/// A document of a hub with one relation to element 1, of a kind that `kind` makes, and how to read it.
struct KindCase {
    const char* name;
    std::function<ByteVector(const Elements&)> save;
    /// The key that finds the kind after a load, if there is one.
    const char* key = nullptr;
    bool bare = false;
};

std::vector<KindCase> KindCases(const TestModel& model) {
    constexpr auto kRelationKinds = OzmSingleton::CODE_CATEGORY_GENERIC_RELATION;
    const auto related = [](const Elements& e, int code) {
        e[0]->AddGruhPair(e[1], code, false, true);
        return e[0];
    };
    return {
        {"plain key", [=](const Elements& e) { return SaveElement(related(e, e[0]->PrepareGruhMeaningCode("A"))); },
         "A"},
        {"empty key", [=](const Elements& e) { return SaveElement(related(e, e[0]->PrepareGruhMeaningCode(""))); }, ""},
        {"no key",
         [=, &model](const Elements& e) {
             return SaveElement(related(e, model->MakeNewMeaningCodeForOznInternalUse(kRelationKinds)));
         }},
        {"damaged index",
         [=](const Elements& e) {
             KindUnderIndex mapper(e[0]->PrepareGruhMeaningCode("D"), 500);
             return SaveElementWith(related(e, e[0]->PrepareGruhMeaningCode("D")), mapper);
         }},
        {"older format",
         [=](const Elements& e) {
             OzmDocArchiveMapper mapper;
             return SaveElementWith(related(e, e[0]->PrepareGruhMeaningCode("A")), mapper, 1);
         },
         nullptr, true},
    };
}

/// Loads and saves a document 20 times over: every save must be the first one again, and the relation must be there,
/// of a kind that its key still finds. `session` gives the session of each load.
void LoadAndSaveOver(const KindCase& kind, ByteVector saved, const std::function<const TestModel&()>& session) {
    ByteVector first;
    for (int round = 0; round <= 20; ++round) {
        const TestModel& reader = session();
        const OzmElementPtr loaded =
            round == 0 && kind.bare ? LoadBareElement(reader, saved) : LoadElement(reader, saved);
        const std::vector<int> codes = CodesOf(loaded);
        ASSERT_EQ(codes.size(), 1u) << "round " << round;
        EXPECT_EQ(NumbersOf(*loaded, codes[0], true), std::vector<int>{1}) << "round " << round;
        if (kind.key) EXPECT_EQ(codes[0], loaded->PrepareGruhMeaningCode(kind.key)) << "round " << round;
        saved = SaveElement(loaded);
        loaded->RemoveAllGruhPair();
        if (round == 0) first = saved;
        ASSERT_EQ(saved.size(), first.size()) << "round " << round;
        EXPECT_EQ(saved, first) << "round " << round;
    }
}

// In one process, where another document must keep its bytes as well.
TEST(GenericRelation, SavesKeepTheirLengthThroughLoadsAndSavesInOneProcess) {
    const TestModel model;
    const Elements plain = NewElements(model, 2);
    for (const char* key : {"A", "", "D", "P"}) plain[0]->PrepareGruhMeaningCode(key);
    plain[0]->AddGruhPair(plain[1], plain[0]->PrepareGruhMeaningCode("P"), false, true);
    const ByteVector plainBytes = SaveElement(plain[0]);
    for (const KindCase& kind : KindCases(model)) {
        SCOPED_TRACE(kind.name);
        const Elements e = NewElements(model, 2);
        const ByteVector saved = kind.save(e);
        e[0]->RemoveAllGruhPair();
        LoadAndSaveOver(kind, saved, [&]() -> const TestModel& { return model; });
        EXPECT_EQ(SaveElement(plain[0]), plainBytes);
    }
    plain[0]->RemoveAllGruhPair();
}

// Each load in a process of its own, after the one before has ended.
TEST(GenericRelation, SavesKeepTheirLengthThroughLoadsAndSavesAcrossProcesses) {
    for (std::size_t i = 0;; ++i) {
        std::optional<TestModel> model(std::in_place);
        const std::vector<KindCase> kinds = KindCases(*model);
        if (i == kinds.size()) break;
        SCOPED_TRACE(kinds[i].name);
        ByteVector saved;
        {
            const Elements e = NewElements(*model, 2);
            saved = kinds[i].save(e);
            e[0]->RemoveAllGruhPair();
        }
        const KindCase kind = kinds[i];
        model.reset();
        ASSERT_EQ(OzmSingleton::s_pzSingleton, nullptr);
        LoadAndSaveOver(kind, saved, [&]() -> const TestModel& { return model.emplace(); });
    }
}

// Kinds outside the table are numbered in the order in which the writer meets them, and a reader that skips an
// object of a class it does not know meets them in another. Each index still names one kind.
TEST(GenericRelation, KindsOutsideTheTableAreKeptByTheirIndices) {
    /// Swaps the indices that the first two kinds outside the table would get.
    class Swapping : public OzmDocArchiveMapper {
    public:
        Swapping(int first, int second) : m_codes{first, second} {}
        std::uint32_t OnMapMeaningCode(std::int32_t code) override {
            ++m_listed;
            return OzmDocArchiveMapper::OnMapMeaningCode(code);
        }
        std::uint32_t OnGetMeaningCodeIndex(std::int32_t code) override {
            if (code == m_codes[0]) return m_listed + 2;
            if (code == m_codes[1]) return m_listed + 1;
            return OzmDocArchiveMapper::OnGetMeaningCodeIndex(code);
        }

    private:
        int m_codes[2];
        std::uint32_t m_listed = 0;
    };
    const TestModel model;
    const Elements e = NewElements(model, 3);
    const int first = model->MakeNewMeaningCodeForOznInternalUse(OzmSingleton::CODE_CATEGORY_GENERIC_RELATION);
    const int second = model->MakeNewMeaningCodeForOznInternalUse(OzmSingleton::CODE_CATEGORY_GENERIC_RELATION);
    e[0]->AddGruhPair(e[1], first, false, true);
    e[0]->AddGruhPair(e[2], second, false, true);
    Swapping mapper(first, second);
    const ByteVector saved = SaveElementWith(e[0], mapper);
    e[0]->RemoveAllGruhPair();

    const OzmElementPtr loaded = LoadElement(model, saved);
    const std::vector<int> codes = CodesOf(loaded);
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(NumbersOf(*loaded, codes[0], true), std::vector<int>{1});
    EXPECT_EQ(NumbersOf(*loaded, codes[1], true), std::vector<int>{2});
    for (auto it = loaded->GetGruhMasterWholeListBegin(); it != loaded->GetGruhMasterWholeListEnd(); ++it) {
        EXPECT_EQ(CodesOf(*it), std::vector<int>{it.GetCurrentMeaningCode()});
    }
    loaded->RemoveAllGruhPair();
}

/// An element that counts the live ones.
class Tally : public OzmElementWrapper {
    OZM_DECLARE_CLASS(Tally, OzmElementWrapper);

public:
    Tally() { ++live; }
    ~Tally() override { --live; }

    static inline int live = 0;
};
OZN_DEFINE_TEST_CLASS(Tally);

// Relations that hold both ends make rings. A load that is refused after it made some must not leave them behind.
TEST(GenericRelation, ARefusedLoadLeavesNoElementsThatHoldEachOther) {
    const TestModel model({Tally::_GetOzmClass()});
    ByteVector bytes;
    {
        const std::vector<OzmSmartPtr<Tally>> e{model.Create<Tally>(), model.Create<Tally>(), model.Create<Tally>()};
        const int code = e[0]->PrepareGruhMeaningCode("A");
        e[0]->AddGruhPair(e[1], code, true, true);
        e[1]->AddGruhPair(e[2], code, true, true);
        e[2]->AddGruhPair(e[0], code, false, false);
        bytes = SaveObject(e[0]);
        e[0]->RemoveAllGruhPair();
        e[1]->RemoveAllGruhPair();
    }
    ASSERT_EQ(Tally::live, 0);
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        EXPECT_THROW(
            LoadObject<OzmElement>(model, ByteVector(bytes.begin(), bytes.begin() + std::ssize(bytes) - 1 - size)),
            OzuException);
        ASSERT_EQ(Tally::live, 0) << "cut by " << size + 1;
    }
    const OzmElementPtr loaded = LoadObject<OzmElement>(model, bytes);
    EXPECT_EQ(Tally::live, 3);
    const Elements farEnds(loaded->GetGruhWholeListBegin(), loaded->GetGruhWholeListEnd());
    for (const OzmElementPtr& element : farEnds) element->RemoveAllGruhPair();
}

/// A caller's attribute that writes a note of its own after its generic relations.
class NotedAttribute : public OzmAttribute {
    OZM_DECLARE_CLASS(NotedAttribute, OzmAttribute);

public:
    std::int32_t GetNote() const { return m_note; }
    void SetNote(std::int32_t note) {
        PreChange();
        m_note = note;
    }

    void SerializeGenericRelations(OzmArchive& ar) override {
        OzmAttribute::SerializeGenericRelations(ar);
        if (ar.IsStoring() && ar.IsSerializeContentsPhase()) return;
        ar.IsStoring() ? ar << m_note : ar >> m_note;
    }

private:
    std::int32_t m_note = -1;
};
OZN_DEFINE_TEST_CLASS(NotedAttribute);

// A document that a program writes as the guide says: the model first, then the top assembly of its graph. A caller's
// attribute in the model describes an instance that only the later top object brings, and an element of its own
// representation; its note reads back in every form of document.
TEST(GenericRelation, ACallersAttributeInAModelReadsBackItsNoteAfterALinkToALaterTopObject) {
    for (const auto mode : {OzmArchive::OZN_COMPATIBLE_MODE, OzmArchive::DERIVED_CLASS_MODE}) {
        for (const bool compress : {false, true}) {
            for (const std::int32_t note : {0, 1, 77}) {
                SCOPED_TRACE(std::to_string(mode) + (compress ? " compressed, note " : ", note ") +
                             std::to_string(note));
                const DocumentForm form{.compress = compress, .mode = mode};
                OzuMemFile file;
                {
                    const TestModel model({NotedAttribute::_GetOzmClass()});
                    AllowGraph(model);
                    const OzmAssemblyPtr assembly = AddAssembly(model);
                    const OzmAsmInstPtr instance = PlaceBody(model, assembly, AddBody(model));
                    const OzmCompRepPtr rep = AddRep(model);
                    const auto attribute = model.Create<NotedAttribute>();
                    rep->AddAttribute(attribute);
                    attribute->SetNote(note);
                    ASSERT_TRUE(attribute->AddElementProperty("Placement", instance));
                    ASSERT_TRUE(attribute->AddElementProperty("Own", rep->CreateAttribute()));
                    StoreDocument(file, model.Family(), {model.Model(), assembly}, form);
                }
                file.Seek(0, OzuFile::FROM_BEGIN);
                const TestModel loaded({NotedAttribute::_GetOzmClass()});
                AllowGraph(loaded);
                const std::vector<OzmObjectPtr> roots = LoadDocument(loaded, file, 1, form);
                ASSERT_TRUE(roots.at(0).DynamicCast<OzmAssembly>());
                OzmSmartPtr<NotedAttribute> attribute;
                for (const OzmObjectPtr& object : ObjectsOf(loaded)) {
                    if (const auto found = object.DynamicCast<NotedAttribute>()) attribute = found;
                }
                ASSERT_TRUE(attribute);
                EXPECT_EQ(attribute->GetNote(), note);
                std::vector<OzmElementPtr> placements, own;
                attribute->GetElementPropertyAsElement("Placement", nullptr, &placements);
                attribute->GetElementPropertyAsElement("Own", nullptr, &own);
                ASSERT_EQ(placements.size(), 1u);
                EXPECT_TRUE(placements[0].DynamicCast<OzmAsmInst>());
                EXPECT_EQ(own.size(), 1u);
            }
        }
    }
}

}  // namespace
}  // namespace ozn::test
