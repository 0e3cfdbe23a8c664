/*
 * Runs seeded random edits on a triangle set and on a plain record of what it should hold, and
 * compares the two after every round. SetEdits applies each edit to both sides and keeps one
 * SetState per undo step; its position follows the undo stack, so the test moves it by one with
 * each Undo or Redo. Reloading carries on in a new session with a fresh history. A separate test
 * lets a listener throw in the middle of edits that split sections and checks that they still
 * complete.
 */
#include <gtest/gtest.h>

#include <map>
#include <new>
#include <optional>
#include <random>
#include <vector>

#include "ozn/model/mesh/creator/OzmTgMultiTriangleCreator.h"
#include "ozn/model/mesh/edit/OzmTgStatusNotificationCache.h"
#include "ozn/model/polygon/OzmPolygonVolume.h"
#include "ozn/model/polygon/OzmTriangleSet.h"
#include "ozn/model/representation/OzaHandleCompRep.h"
#include "ozn/model/session/OzmModelEvent.h"
#include "ozn_model/mesh/facade/OzmTgMeshAccess.h"
#include "support/AssertHook.h"
#include "support/MeshOracle.h"
#include "support/References.h"
#include "support/TestAssembly.h"

namespace ozn::test {
namespace {

/// What the set should hold after one step: its primitives, and a value on each vertex and triangle.
struct SetState {
    void ExpectMatches(const OzmTriangleSet& set) const {
        // A fatal assertion only returns from the function that it is in, so each caller up to the
        // test wraps the call in ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_NO_FATAL_FAILURE(mesh.ExpectMatches(set));
        ASSERT_TRUE(set.IsValid());
        std::uint32_t vertexKey = 0, triangleKey = 0;
        // The keys are looked up by name because the set may come from a document loaded into
        // another session.
        ASSERT_TRUE(set.GetVertexDataKey("mark", &vertexKey) && set.GetTriangleDataKey("mark", &triangleKey));
        for (const auto& [vertex, expected] : vertexValues) {
            std::int32_t value = 0;
            ASSERT_TRUE(set.GetVertexData(vertex, vertexKey, &value)) << "vertex " << vertex;
            ASSERT_EQ(value, expected) << "vertex " << vertex;
        }
        for (const auto& [triangle, expected] : triangleValues) {
            std::int32_t value = 0;
            ASSERT_TRUE(set.GetTriangleData(triangle, triangleKey, &value)) << "triangle " << triangle;
            ASSERT_EQ(value, expected) << "triangle " << triangle;
        }
    }

    MeshOracle mesh;
    // Keyed by the same indices as the points and triangles of the mesh record. Mark and Forget
    // keep them in step with it.
    std::map<std::int64_t, std::int32_t> vertexValues, triangleValues;
};

/// Seeded edits of a triangle set in a volume, each step closed for undo, and what each step should have left.
class SetEdits {
public:
    SetEdits(const TestModel& model, std::uint32_t seed) : m_pModel(&model), m_random(seed) {
        // MoveTo looks for the volume under this name after a reload.
        volume = Named(OzaCreatePolygonVolume(AddRep(model)), "volume");
        OzmTriangleSet* set = volume->InitializePolygonSetByTriangleSet();
        constexpr int kPoints = 40;
        OzmTgMultiTriangleCreator creator(false, kPoints - 2, kPoints);
        for (int i = 0; i < kPoints; ++i) {
            const MeshPoint p = NewPoint();
            creator.AddPoint(p[0], p[1], p[2], nullptr);
        }
        // The strip joins 40 points with 38 triangles.
        for (int i = 0; i + 2 < kPoints; ++i) creator.AddTriangle(i, i + 1, i + 2, nullptr);
        EXPECT_TRUE(creator.Create(set, nullptr, nullptr));
        EXPECT_TRUE(set->AttachVertexData("mark", OZM_ADDITIONAL_DATA_TYPE_INT32, &m_iVertexKey));
        EXPECT_TRUE(set->AttachTriangleData("mark", OZM_ADDITIONAL_DATA_TYPE_INT32, &m_iTriangleKey));
        // Indices, points and corners are read back from the set instead of being assumed from the
        // creator's order. The record therefore uses the indices that the set really gave out.
        for (auto it = set->GetBeginVertex(); it != set->GetEndVertex(); ++it) {
            MeshPoint p;
            EXPECT_TRUE(set->GetVertexPoint(it.GetIndex(), p.data()));
            now.mesh.points[it.GetIndex()] = p;
            Mark(*set, tg::kVertex, it.GetIndex());
        }
        for (auto it = set->GetBeginTriangle(); it != set->GetEndTriangle(); ++it) {
            MeshCorners c;
            EXPECT_TRUE(set->GetVertexFromTriangle(it.GetIndex(), c.data()));
            now.mesh.triangles[it.GetIndex()] = c;
            Mark(*set, tg::kTriangle, it.GetIndex());
        }
        model.Undo().Check();
        // Entry 0 is the state that remains when every step has been undone, so it is stored only
        // after Check has closed the setup.
        history.push_back(now);
    }

    /// One undo step of edits on the set as it is now.
    void Step(int nEdits, bool bScoped) {
        // Steps may have been undone since the last edit, so the working record starts from the
        // current position and not from what the last step left in it.
        now = history[position];
        // A caller may go on with the set that it fetched in an earlier step, so that a step holds only sections.
        OzmTriangleSet* set =
            Below(2) == 0 ? volume->GetTriangleSet() : const_cast<OzmTriangleSet*>(volume->GetTriangleSetNotForEdit());
        if (Below(6) == 0) {
            // Scaling marks every primitive as modified, which sends later edits down the short paths.
            const double scale = Below(2) == 0 ? 2.0 : 0.5;
            // Factors of 2 and 0.5 only change a float's exponent, so the scaled coordinates match
            // the record exactly even after many steps.
            const double matrix[16] = {scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, 1};
            volume->Transform(1e-9, matrix);
            // The set is fetched again because the transform went through the volume.
            set = volume->GetTriangleSet();
            // Only the points are scaled in the record: the values on vertices and triangles must
            // come through a transform unchanged.
            for (auto& entry : now.mesh.points) {
                for (float& x : entry.second) x = static_cast<float>(x * scale);
            }
        }
        {
            // The block ends before Check, so that whatever the cache still does when it is
            // destroyed falls into the step that it belongs to.
            std::optional<OzmTgStatusNotificationCache> scope;
            if (bScoped) scope.emplace(set);
            for (int i = 0; i < nEdits; ++i) Edit(*set);
        }
        m_pModel->Undo().Check();
        // A new step makes the undone ones unreachable, so their states are dropped first. With 6
        // states and position 3, 4 are kept, the new one is added and position becomes 4.
        history.resize(position + 1);
        history.push_back(now);
        ++position;
    }

    /// Goes on in a session that holds what a document of this one holds, with a history of its own.
    void MoveTo(const TestModel& model) {
        // Only the address is kept, so the caller must keep the model alive and in place while it
        // edits.
        m_pModel = &model;
        volume = FindNamed<OzmPolygonVolume>(model, "volume");
        // The loaded session needs its own undo switched on before the next step; the count is the
        // one that the first session had.
        model.Undo().SetUndoCount(100);
        model.Undo().Enable(true);
        // The braces copy the current state before the old list is dropped. The steps before the
        // reload cannot be undone in the new session, so position goes back to 0.
        history = {history[position]};
        position = 0;
    }

    // Fetched from the volume on each call, since undo or a conversion can change which set it
    // holds.
    const OzmTriangleSet& Set() const { return *volume->GetTriangleSetNotForEdit(); }
    void ExpectCurrent() const { ASSERT_NO_FATAL_FAILURE(history[position].ExpectMatches(Set())); }

    OzmPolygonVolumePtr volume;
    std::vector<SetState> history;
    std::size_t position = 0;

private:
    // n must not be 0. All choices of an edit come from this one generator, so a seed repeats the
    // whole sequence.
    std::size_t Below(std::size_t n) { return m_random() % n; }
    MeshPoint NewPoint() {
        // Gives -10.00 to 9.99 in steps of a hundredth; a draw of 1234 becomes 2.34.
        const auto coordinate = [&] { return static_cast<float>(Below(2000)) / 100 - 10; };
        // The elements of a braced list are evaluated from left to right, so x, y and z take their
        // draws in a fixed order.
        return {coordinate(), coordinate(), coordinate()};
    }
    template <class Map>
    std::int64_t Pick(const Map& map) {
        // The map must not be empty. It is sorted by index, so the pick depends only on its
        // contents and the draw.
        return std::next(map.begin(), static_cast<std::ptrdiff_t>(Below(map.size())))->first;
    }
    void Mark(OzmTriangleSet& set, std::uint32_t kind, std::int64_t index) {
        const auto value = static_cast<std::int32_t>(m_random());
        if (kind == tg::kVertex) {
            EXPECT_TRUE(set.SetVertexData(index, m_iVertexKey, &value));
            now.vertexValues[index] = value;
        } else {
            EXPECT_TRUE(set.SetTriangleData(index, m_iTriangleKey, &value));
            now.triangleValues[index] = value;
        }
    }
    std::int64_t AddVertex(OzmTriangleSet& set) {
        const MeshPoint p = NewPoint();
        // The set chooses the index, and the record takes it over as its key.
        std::int64_t vertex = -1;
        EXPECT_TRUE(set.AddVertex(p.data(), &vertex));
        now.mesh.points[vertex] = p;
        Mark(set, tg::kVertex, vertex);
        return vertex;
    }
    void Forget(std::int64_t triangle) {
        // The corners are copied first, as the next line removes the triangle from the record. A
        // corner that has left the record with its last triangle must lose its value too, or
        // ExpectMatches would ask the set for a vertex that is gone.
        const MeshCorners corners = now.mesh.triangles.at(triangle);
        now.mesh.RemoveTriangle(triangle);
        now.triangleValues.erase(triangle);
        for (const std::int64_t corner : corners) {
            if (!now.mesh.points.contains(corner)) now.vertexValues.erase(corner);
        }
    }

    void Edit(OzmTriangleSet& set) {
        MeshOracle& oracle = now.mesh;
        // Of 20 outcomes, 0 and 1 add a vertex, 2 to 10 a triangle, 11 to 14 remove a triangle, 15
        // reverses one, 16 removes a loose vertex and 17 to 19 move a vertex. Below 6 points a
        // vertex is added whatever the draw, and without triangles one is added in place of being
        // removed or reversed.
        const std::size_t choice = Below(20);
        if (choice < 2 || oracle.points.size() < 6) {
            AddVertex(set);
        } else if (choice < 11 || oracle.triangles.empty()) {
            MeshCorners c = {Pick(oracle.points), Pick(oracle.points), Pick(oracle.points)};
            if (!oracle.triangles.empty() && Below(5) > 0) {
                // Four times in five the new triangle is built on a side of an existing one, with
                // that side's ends swapped so that both face the same way: side 0 of (7, 8, 9)
                // gives 8, 7 and a third corner. That corner is mostly a new vertex, otherwise one
                // picked at random. The reference stays valid because AddVertex does not touch the
                // triangles.
                const MeshCorners& other = oracle.triangles[Pick(oracle.triangles)];
                const std::size_t side = Below(3);
                c = {other[(side + 1) % 3], other[side], Below(4) > 0 ? AddVertex(set) : c[2]};
            }
            // Random picks can repeat a corner. Nothing has been changed by then, since a newly
            // added vertex differs from the other two.
            if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0]) return;
            std::int64_t triangle = -1;
            EXPECT_TRUE(set.AddTriangle(c.data(), &triangle));
            // Emplacing fails if the set hands out the index of a triangle that still exists.
            EXPECT_TRUE(oracle.triangles.emplace(triangle, c).second);
            Mark(set, tg::kTriangle, triangle);
        } else if (choice < 15) {
            const std::int64_t triangle = Pick(oracle.triangles);
            EXPECT_TRUE(set.RemoveTriangle(triangle));
            Forget(triangle);
        } else if (choice < 16) {
            // The values of a triangle may depend on its orientation, so reversing drops them.
            const std::int64_t triangle = Pick(oracle.triangles);
            EXPECT_TRUE(set.ReverseTriangle(triangle));
            std::ranges::reverse(oracle.triangles[triangle]);
            Mark(set, tg::kTriangle, triangle);
        } else if (const std::int64_t vertex = Pick(oracle.points); choice < 17 && !oracle.IsUsed(vertex)) {
            // Only a vertex that no triangle uses is removed. If outcome 16 picks one in use, it
            // falls through to the branch below and moves it instead.
            EXPECT_TRUE(set.RemoveVertex(vertex));
            oracle.points.erase(vertex);
            now.vertexValues.erase(vertex);
        } else {
            oracle.points[vertex] = NewPoint();
            EXPECT_TRUE(set.SetPoint(oracle.points[vertex].data(), vertex));
            // Outcome 19 writes no new value, which checks that moving a vertex keeps the old one.
            if (choice < 19) Mark(set, tg::kVertex, vertex);
        }
    }

    const TestModel* m_pModel;
    std::mt19937 m_random;
    SetState now;
    std::uint32_t m_iVertexKey = 0, m_iTriangleKey = 0;
};

struct SetEditMode {
    const char* name;
    // The check for many sections at the end of the test applies only when this is above 0.
    std::int32_t limit;
    std::uint32_t seed;
};

class TriangleSetRandomEdits : public testing::TestWithParam<SetEditMode> {};

TEST_P(TriangleSetRandomEdits, EveryStepIsUndoneRedoneAndSavedExactly) {
    const SectionLimit limit(GetParam().limit);
    AssertHook hook;
    // Held in an optional so that a reloaded session can be swapped into the same variable.
    std::optional<TestModel> model(std::in_place, /*undoCount=*/100);
    SetEdits edits(*model, GetParam().seed);
    // This generator picks the kind of each round, while the one inside SetEdits picks the edits.
    std::mt19937 random(GetParam().seed);
    for (int round = 0; round < 60; ++round) {
        // Of 12 outcomes, 0 reloads, 1 converts, 2 and 3 undo, 4 and 5 redo and the rest edit.
        // When nothing can be undone, 2 and 3 redo if they can, and a round that can do neither
        // makes an edit.
        const auto choice = random() % 12;
        if (choice == 0) {
            std::optional<TestModel> loaded(Reloaded(*model));
            // After the swap the old session lives on in loaded until the block ends, so it still
            // exists when MoveTo lets go of the old volume.
            model.swap(loaded);
            edits.MoveTo(*model);
        } else if (choice == 1) {
            // A step that turns the set into another kind, taken back.
            edits.volume->ConvertTriangleSetTypeToDefaultPolygonSetType();
            model->Undo().Check();
            ASSERT_TRUE(model->Undo().Undo());
            ASSERT_NO_FATAL_FAILURE(edits.ExpectCurrent()) << "round " << round;
            ASSERT_TRUE(model->Undo().Redo());
            // After Redo the volume holds a default set again, so there is no triangle set to
            // return.
            ASSERT_EQ(edits.volume->GetTriangleSetNotForEdit(), nullptr);
            ASSERT_TRUE(model->Undo().Undo());
            // The conversion was a new step and cut off whatever could be redone before, so the
            // states after the current one are dropped. The conversion itself can still be redone
            // but has no entry, and the size check above keeps the test from doing so.
            edits.history.resize(edits.position + 1);
        } else if (choice < 4 && edits.position > 0) {
            ASSERT_TRUE(model->Undo().Undo());
            --edits.position;
        } else if (choice < 6 && edits.position + 1 < edits.history.size()) {
            ASSERT_TRUE(model->Undo().Redo());
            ++edits.position;
        } else {
            edits.Step(static_cast<int>(random() % 12) + 1, random() % 2 == 0);
        }
        ASSERT_NO_FATAL_FAILURE(edits.ExpectCurrent()) << "round " << round;
    }
    while (edits.position > 0) {
        ASSERT_TRUE(model->Undo().Undo());
        --edits.position;
        ASSERT_NO_FATAL_FAILURE(edits.ExpectCurrent());
    }
    EXPECT_EQ(hook.TakeCalls(), 0);
    // Shows that the tight limit really made the mesh split; otherwise the run would test no more
    // than the roomy one.
    if (GetParam().limit > 0) EXPECT_GT(OzmTgMeshAccess::Layers(edits.Set()).GetSectionCount(), 20u);
}

INSTANTIATE_TEST_SUITE_P(Limits, TriangleSetRandomEdits,
                         testing::Values(SetEditMode{"Roomy", -1, 3}, SetEditMode{"Tight", 8, 5}),
                         [](const auto& info) { return info.param.name; });

/// Throws at every notice of a change once an object has been made in the edit, as a caller's listener that runs out
/// of memory there would.
class FailingAfterCreation final : public OzmModelEventListener {
public:
    bool created = false;
    int failures = 0;

private:
    void OnCreate(OzmObject*) override { created = true; }
    void OnPreChange(OzmObject*) override {
        // Notices before the first creation pass, so an edit can begin and fetch what it needs.
        // After that each notice is counted and answered with an exception.
        if (!created) return;
        ++failures;
        throw std::bad_alloc();
    }
};

// With undo off nothing marks the new sections' elements, nor the sections a triangle touches, as told; a vertex or
// a triangle that split a section must still get through whole when a listener fails at those notices.
TEST(TriangleSetGrowth, WithoutUndoAListenerCannotStopAnEditOnceItsNewSectionsHaveElements) {
    const SectionLimit limit(8);
    const TestModel model;
    const OzmPolygonVolumePtr volume = OzaCreatePolygonVolume(AddRep(model));
    OzmTgMultiTriangleCreator creator(false, 10, 12);
    for (int i = 0; i < 12; ++i) creator.AddPoint(float(i), float(i % 2), 0, nullptr);
    for (int i = 0; i + 2 < 12; ++i) creator.AddTriangle(i, i + 1, i + 2, nullptr);
    ASSERT_TRUE(creator.Create(volume->InitializePolygonSetByTriangleSet(), nullptr, nullptr));
    OzmTriangleSet* set = volume->GetTriangleSet();
    // The twelve original vertices, which later triangles use as their base.
    std::vector<std::int64_t> first;
    for (auto vertex = set->GetBeginVertex(); vertex != set->GetEndVertex(); ++vertex)
        first.push_back(vertex.GetIndex());
    ASSERT_EQ(first.size(), 12u);

    FailingAfterCreation listener;
    model->GetModelEventDispatcher()->AddListener(&listener);
    AssertHook hook;
    bool grewForVertex = false, grewForTriangle = false;
    std::int64_t added = -1;
    // Even rounds add a vertex and odd rounds a triangle, until each kind has split a section
    // once, or 40 rounds have passed.
    for (int i = 0; i < 40 && !(grewForVertex && grewForTriangle); ++i) {
        listener.created = false;
        listener.failures = 0;
        const std::uint64_t sections = OzmTgMeshAccess::Layers(*set).GetSectionCount();
        const std::int64_t vertices = set->GetValidVertexCount(), triangles = set->GetValidTriangleCount();
        // Rounds come in pairs with the same k, so a triangle uses the vertex added just before
        // it. k stays within 0 to 10, which keeps k + 1 inside the twelve entries: rounds 24 and
        // 25 both give 1.
        const std::size_t k = static_cast<std::size_t>(i / 2) % 11;
        if (i % 2 == 0) {
            const float point[3] = {float(k), float(k % 2) + 1, 0};
            ASSERT_TRUE(set->AddVertex(point, &added)) << "edit " << i;
            EXPECT_EQ(set->GetValidVertexCount(), vertices + 1) << "edit " << i;
        } else {
            const std::int64_t corners[3] = {first[k], first[k + 1], added};
            // The edit must report success and add exactly one triangle although the listener
            // threw on the way.
            ASSERT_TRUE(set->AddTriangle(corners, nullptr)) << "edit " << i;
            EXPECT_EQ(set->GetValidTriangleCount(), triangles + 1) << "edit " << i;
        }
        ASSERT_TRUE(set->IsValid()) << "edit " << i;
        if (OzmTgMeshAccess::Layers(*set).GetSectionCount() != sections) {
            // A split during which the listener did not throw would prove nothing, so at least one
            // failure is required.
            EXPECT_GT(listener.failures, 0) << "edit " << i;
            (i % 2 == 0 ? grewForVertex : grewForTriangle) = true;
        }
    }
    model->GetModelEventDispatcher()->ReleaseListener(&listener);
    EXPECT_TRUE(grewForVertex);
    EXPECT_TRUE(grewForTriangle);
    EXPECT_EQ(hook.TakeCalls(), 0);
}

}  // namespace
}  // namespace ozn::test
