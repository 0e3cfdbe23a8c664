/*
 * Checks which occurrences and instances the tree visitor reports, in what order and with which
 * matrices, and how one class of priorities sorts. Tracer records the visitor's hooks as a string,
 * so a single comparison covers order, nesting and the exits after a stop or an exception. The
 * fixture's trees are nested, a car of two axles with two wheels each, and their component ids 3,
 * 2 and 1 appear in the traces.
 */
#include "ozn/model/occurrence/OzmOccTreeVisitor.h"

#include <gmock/gmock.h>

#include <map>
#include <stdexcept>

#include "ozn/model/occurrence/OzmComponentTreePairingPriority.h"
#include "support/ErrorLog.h"
#include "support/TestTrees.h"

namespace ozn::test {
namespace {

using Matrix = std::array<double, 16>;

constexpr Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// The last row holds the shift and points multiply from the left, so this maps (x, y) to (-y, x).
constexpr Matrix kQuarterTurn = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr Matrix kShift = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1};
constexpr Matrix kStretch = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 7, 0, 1};

/// Writes an occurrence as the id of its original's component, with what lies below in brackets, and an instance as
/// "-".
class Tracer : public OzmOccTreeVisitor {
public:
    bool OnOccurrenceFound(const OzmOccurrencePtr& occurrence) override {
        trace += std::to_string(occurrence->GetOriginalComponent()->GetComponentID()) + '(';
        // Returning false stops the whole visit, and the occurrence that returns it gets no exit
        // call.
        return occurrence != stopAt;
    }
    bool OnOccInstFound(const OzmOccInstPtr& instance) override {
        trace += '-';
        // Stored before the stop and the throw are tested, so the instance that ends a visit has
        // its matrix too.
        GetInheritedMatrix(matrices[instance].data());
        if (instance == throwAt) throw std::runtime_error("from the hook");
        return instance != stopAt;
    }
    void OnExitOccurrence(const OzmOccurrencePtr&) override { trace += ')'; }
    bool OnIsVisitChildOccInst(const OzmOccurrencePtr& occurrence) override {
        return expand || OzmOccTreeVisitor::OnIsVisitChildOccInst(occurrence);
    }

    // Walks into the copies themselves instead of their shared bases, so each placement is
    // reported on its own.
    void Expand() {
        expand = true;
        SetVisitBaseOccurrence(false);
    }

    bool expand = false;
    // Typed as an element so that it can name an occurrence or an instance; null matches neither.
    OzmElementPtr stopAt;
    OzmElementPtr throwAt;
    std::string trace;
    std::map<OzmOccInstPtr, Matrix> matrices;
};

class OccTreeVisitor : public testing::Test {
protected:
    TestModel model;
    OzmOccTreePtr wheel = AddTree(model);
    OzmOccTreePtr axle = AddTree(model, {wheel, wheel});
    OzmOccTreePtr car = AddTree(model, {axle, axle});
    Tracer tracer;
};

TEST_F(OccTreeVisitor, EntersASharedBaseOnceAndBuildsNothing) {
    EXPECT_TRUE(tracer.Visit(OccurrenceAt(car)));
    // Adds nothing to the trace, because the tracer remembers across visits that it has entered
    // the axle's tree.
    EXPECT_TRUE(tracer.Visit(OccurrenceAt(axle)));
    EXPECT_EQ(tracer.trace, "3(-2(2(-1(1())-1()))-2())");
    // The visit must not have built the children of the axle's copy.
    EXPECT_TRUE(OccurrenceAt(car, {0})->IsChildOccInstListOmitted());

    Tracer withoutBases;
    withoutBases.SetVisitBaseOccurrence(false);
    withoutBases.Visit(OccurrenceAt(car));
    EXPECT_EQ(withoutBases.trace, "3(-2()-2())");
}

TEST_F(OccTreeVisitor, MultipliesThePlacementsBelowTheTopInstance) {
    const OzmOccTreePtr yard = AddTree(model, {AddTree(model, {car})});
    InstanceAt(yard, {0})->SetTransformationProperty("$Xform", kQuarterTurn.data());
    InstanceAt(car, {1})->SetTransformationProperty("$Xform", kStretch.data());
    InstanceAt(axle, {0})->SetTransformationProperty("$Xform", kShift.data());
    model->AttachOccTree(yard);
    const OzmOccInstPtr top = model->GetModelTopOccInstFor(yard);
    // This shift must show up in no matrix, since the product starts below the top instance.
    top->SetTransformationProperty("$Xform", kShift.data());

    tracer.Expand();
    EXPECT_TRUE(tracer.Visit(model.Session()));
    EXPECT_EQ(tracer.trace, "-5(-4(-3(-2(-1()-1())-2(-1()-1()))))");
    EXPECT_EQ(tracer.matrices.at(top), kIdentity);
    // On the way to this wheel just the quarter turn is set, so it comes out unchanged.
    EXPECT_EQ(tracer.matrices.at(InstanceAt(yard, {0, 0, 0, 1})), kQuarterTurn);
    // The wheel's origin is shifted to (5, 0), stretched to (10, 7) and turned to (-7, 10).
    EXPECT_EQ(tracer.matrices.at(InstanceAt(yard, {0, 0, 1, 0})),
              (Matrix{0, 2, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, -7, 10, 0, 1}));
}

TEST_F(OccTreeVisitor, AStopOrAFailureLeavesEachEnteredLevelOnce) {
    Tracer atInstance, atOccurrence;
    for (Tracer* each : {&tracer, &atInstance, &atOccurrence}) each->Expand();
    tracer.throwAt = atInstance.stopAt = InstanceAt(car, {0, 1});
    atOccurrence.stopAt = OccurrenceAt(car, {0, 0});

    EXPECT_FALSE(atInstance.Visit(OccurrenceAt(car)));
    EXPECT_EQ(atInstance.trace, "3(-2(-1()-))");
    EXPECT_FALSE(atOccurrence.Visit(OccurrenceAt(car)));
    // Three brackets open and two close: the wheel that stopped the visit is not exited, the axle
    // and the car are.
    EXPECT_EQ(atOccurrence.trace, "3(-2(-1())");
    EXPECT_EQ(FailureOf([&] { tracer.Visit(OccurrenceAt(car)); }), "from the hook");
    // An exception leaves the entered levels in the same way as a stop at the same instance.
    EXPECT_EQ(tracer.trace, atInstance.trace);
}

TEST(ComponentTreePairingPriority, SortsByTypeAndThenPutsSetFlagsFirst) {
    using Priority = OzmComponentTreePairingPriority;
    // Listed in the expected order: four entries with one flag each, the flag that weighs most
    // first, then one without flags, then the upper bound.
    std::vector<Priority> ascending(5, Priority::PairableLowerBound());
    ascending[0].SetSameInstanceChild(true);
    ascending[1].SetSameInstanceName(true);
    ascending[2].SetSameInstancePathMatrix(true);
    ascending[3].SetSameInstanceMatrix(true);
    ascending.push_back(Priority::PairableUpperBound());
    // The type outweighs the flags: a default one sorts behind the pairable bounds even with the
    // strongest flag set.
    ascending.emplace_back().SetSameInstanceChild(true);
    for (std::size_t i = 0; i < ascending.size(); ++i) {
        // Compares each pair both ways and each entry with itself, so equal entries or a wrong
        // order would fail.
        for (std::size_t j = 0; j < ascending.size(); ++j) EXPECT_EQ(ascending[i] < ascending[j], i < j);
    }
}

}  // namespace
}  // namespace ozn::test
