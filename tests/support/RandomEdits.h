#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/TestModel.h"

namespace ozn::test {

/// A seeded source of edits, drawn from all OZN_RANDOM_EDIT blocks. Equal seeds make equal edits to equal models.
class RandomEdits {
public:
    /// Objects that the model cannot reach are kept in `roots`, as a caller keeps the top objects of its documents;
    /// without it, no edit makes such objects.
    RandomEdits(const TestModel& model, std::uint32_t seed, std::vector<OzmObjectPtr>* roots = nullptr)
        : m_model(model), m_random(seed), m_roots(roots) {}

    void Apply(int count);
    /// The names of the edits made so far, for a failure message.
    const std::string& History() const { return m_history; }

    // ---- For the edits ----

    const TestModel& Model() const { return m_model; }
    /// Null when the caller keeps no roots.
    std::vector<OzmObjectPtr>* Roots() const { return m_roots; }
    /// The arguments of one call are evaluated in an order that differs between compilers, so an edit that draws
    /// more than one of them draws them into variables first; otherwise a seed makes other edits in other builds.
    int Below(std::size_t limit) { return static_cast<int>(m_random() % limit); }
    bool OneIn(std::size_t n) { return Below(n) == 0; }
    double Real() { return Below(2001) / 8.0 - 125; }
    /// A text that is all but sure to be new.
    std::string UniqueText() { return "text" + std::to_string(m_random()); }
    /// A quarter turn about z, and a translation.
    std::array<double, 16> Matrix() { return {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, Real(), Real(), Real(), 1}; }

    /// One of the model's objects of class T that `accept` agrees to; null when there is none.
    template <class T, class Accept>
    OzmSmartPtr<T> Pick(Accept accept) {
        std::vector<T*> candidates;
        for (const OzmObjectPtr& object : m_objects) {
            T* candidate = OzaDynamicCast<T>(object.Get());
            if (candidate && accept(*candidate)) candidates.push_back(candidate);
        }
        if (candidates.empty()) return nullptr;
        T* picked = candidates[Below(candidates.size())];
        if (OneIn(4)) m_held.emplace_back(picked);
        return picked;
    }
    template <class T>
    OzmSmartPtr<T> Pick() {
        return Pick<T>([](T&) { return true; });
    }

    /// Has a cloud whose edits still wait for an update get it before Apply returns, so that the step which undo
    /// records, and what a document holds, show them.
    void AwaitUpdate(const OzmMultiPointPtr& points) { m_awaitingUpdate.push_back(points); }
    /// Until its update, a cloud keeps the number of a point that was removed or moved, and refuses to move that
    /// point again; the edits keep clear of such numbers.
    void Vacate(const OzmMultiPointPtr& points, std::uint64_t index) { m_vacated.emplace_back(points, index); }
    bool IsVacated(const OzmMultiPointPtr& points, std::uint64_t index) const {
        return std::find(m_vacated.begin(), m_vacated.end(), std::pair{points, index}) != m_vacated.end();
    }
    /// An update gives every point of the cloud a number that it may be moved by.
    void Renumbered(const OzmMultiPointPtr& points) {
        std::erase_if(m_vacated, [&](const auto& vacated) { return vacated.first == points; });
    }

    using Edit = bool (*)(RandomEdits&);
    static bool Register(const char* name, int weight, Edit edit);

private:
    void ApplyOne();
    void UpdateClouds();

    const TestModel& m_model;
    std::mt19937 m_random;
    std::vector<OzmObjectPtr>* m_roots;
    std::vector<OzmObjectPtr> m_objects;  ///< Of the model, while an edit runs.
    std::vector<OzmObjectPtr> m_held;     ///< As a caller would: for a while, also past their deletion.
    std::vector<OzmMultiPointPtr> m_awaitingUpdate;
    /// Numbers of points that wait for the update of their cloud. An update by any other way, or a new cloud of the
    /// element, leaves some here, which only keeps the edits from a few live points.
    std::vector<std::pair<OzmMultiPointPtr, std::uint64_t>> m_vacated;
    std::string m_history;
};

}  // namespace ozn::test

/// Adds a kind of edit, drawn in proportion to its weight. Its body sees `edits`, and answers false, with nothing
/// changed, when the model offers no occasion for it. An edit does only what undo is meant to restore.
#define OZN_RANDOM_EDIT(Name, weight)                                                                         \
    bool Edit##Name(::ozn::test::RandomEdits& edits);                                                         \
    [[maybe_unused]] const bool kEdit##Name = ::ozn::test::RandomEdits::Register(#Name, weight, &Edit##Name); \
    bool Edit##Name(::ozn::test::RandomEdits& edits)
