#pragma once

#include <cstddef>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ozn/support/Nurbs.h"
#include "support/TestModel.h"

namespace ozn::test {

enum class Detail {
    Undone,  ///< All that undo restores.
    Stored,  ///< Only what a document holds.
};

/// The model as text that is equal for equal models, whatever their addresses and sessions. Reading creates nothing.
///
/// It lists every object that the model holds, with what the OZN_DESCRIBE blocks of its class and bases say about it.
/// Objects that the model cannot reach come in as further roots, with all that they hold.
std::string Dump(const TestModel& model, Detail detail = Detail::Undone, const std::vector<OzmObjectPtr>& roots = {});

/// The objects that the model and the roots hold, in the order of the dump.
std::vector<OzmObjectPtr> ObjectsOf(const TestModel& model, const std::vector<OzmObjectPtr>& roots = {});

/// What an OZN_DESCRIBE block writes to.
class Dumper {
public:
    Dumper(const TestModel& model, Detail detail, const std::vector<OzmObjectPtr>& roots = {});

    bool IsStoredOnly() const { return m_detail == Detail::Stored; }

    template <class... Values>
    void Field(std::string_view name, const Values&... values) {
        m_text << "  " << name;
        ((m_text << ' ' << values), ...);
        m_text << '\n';
    }
    void Numbers(std::string_view name, std::span<const double> numbers);
    void Curve(std::string_view name, const _nw_curv* curve);
    void Surface(std::string_view name, const _nf_surf* surface);

    /// Null writes nothing. Nor does a deleted object, whose links last only as long as some caller holds it.
    /// Any other object outside the model joins the dump.
    void Link(std::string_view name, const OzmObjectPtr& object);
    template <class Range>
    void Links(std::string_view name, const Range& objects) {
        for (const auto& object : objects) Link(name, object);
    }

    /// For a list that may also show objects which only a caller still holds. Those are left out.
    template <class Range>
    void LinksInModel(std::string_view name, const Range& objects) {
        for (const auto& object : objects) {
            if (IsInModel(object)) Link(name, object);
        }
    }
    /// For a link that keeps nothing alive: a document keeps it only when the other end is stored anyway, so what
    /// is stored leaves out an object that only a caller still holds.
    void WeakLink(std::string_view name, const OzmObjectPtr& object) {
        if (!IsStoredOnly() || IsInModel(object)) Link(name, object);
    }

    using Describe = void (*)(Dumper&, OzmObject&);
    static bool Register(OzmRuntimeClass* (*getClass)(), Describe describe);
    std::string Run();

private:
    bool IsInModel(const OzmObjectPtr& object) const {
        const auto it = m_numbers.find(object);
        return it != m_numbers.end() && it->second < m_modelSize;
    }

    std::size_t NumberOf(const OzmObjectPtr& object);
    void DescribeAs(const OzmRuntimeClass* record, OzmObject& object);

    Detail m_detail;
    std::vector<OzmObjectPtr> m_objects;
    std::unordered_map<OzmObjectPtr, std::size_t> m_numbers;
    std::size_t m_modelSize = 0;
    std::ostringstream m_text;
};

}  // namespace ozn::test

/// Adds to the dump what a class has beyond its base; at most one block a class. Its body sees `out` and the object:
///
///     OZN_DESCRIBE(OzmAlienSelection, selection) { out.Link("manager", selection.GetManager()); }
///
/// An owner's getters may create its scope, so describe an owner's contents in the block of the scope.
#define OZN_DESCRIBE(Class, object)                                                                             \
    void Describe##Class(::ozn::test::Dumper& out, Class& object);                                              \
    [[maybe_unused]] const bool kDescribed##Class = ::ozn::test::Dumper::Register(                              \
        &Class::_GetOzmClass,                                                                                   \
        [](::ozn::test::Dumper& to, ::ozn::OzmObject& any) { Describe##Class(to, static_cast<Class&>(any)); }); \
    void Describe##Class(::ozn::test::Dumper& out, Class& object)
