/*
 * Writes a model as text by walking a growing list of numbered objects. Descriptions register
 * themselves by class; for each object the dumper runs those of its base classes first, then its
 * own. Links print the number of their target instead of an address, and a target met for the
 * first time is appended to the list, so the same loop describes it later.
 */
#include "support/ModelDump.h"

#include <limits>
#include <unordered_map>
#include <utility>

#include "ozn/model/archive/OzaCollectObject.h"
#include "ozn/model/archive/OzmNurbsArchive.h"
#include "ozn/model/element/OzmElement.h"
#include "support/ArchiveBytes.h"

namespace ozn::test {
namespace {

auto& Describers() {
    // A local static exists from the first call on, so descriptions can register during the static
    // initialization of other files, in whatever order that happens.
    static std::vector<std::pair<OzmRuntimeClass* (*)(), Dumper::Describe>> describers;
    return describers;
}

/// The describers of one class, in the order of their registration. A dump asks this for every class that each
/// object derives from, so the list is indexed once rather than searched each time.
const std::vector<Dumper::Describe>& DescribersOf(const OzmRuntimeClass* record) {
    static std::unordered_map<const OzmRuntimeClass*, std::vector<Dumper::Describe>> byClass;
    static std::size_t indexed = 0;
    // Registrations only ever add entries, so a different count is enough to tell that the index
    // is stale. The class getters are first called here, not while statics are still being set up.
    if (indexed != Describers().size()) {
        byClass.clear();
        for (const auto& [getClass, describe] : Describers()) byClass[getClass()].push_back(describe);
        indexed = Describers().size();
    }
    static const std::vector<Dumper::Describe> none;
    const auto it = byClass.find(record);
    return it == byClass.end() ? none : it->second;
}

/// An element without an id never counts as deleted.
bool HasLeftTheModel(const OzmObjectPtr& outsider) {
    const OzmElementPtr element = outsider.DynamicCast<OzmElement>();
    // Besides a deleted object, this takes in an element that has a negative id and no owner.
    return outsider->IsDeletedObject() || (element && element->GetId() < 0 && !element->GetElementOwner());
}

// Equal bytes give equal hashes within one run of the program; the standard promises no more, so
// dumps with curves or surfaces should not be compared across runs.
std::size_t HashOf(const ByteVector& bytes) { return std::hash<std::string>()({bytes.begin(), bytes.end()}); }

}  // namespace

std::string Dump(const TestModel& model, Detail detail, const std::vector<OzmObjectPtr>& roots) {
    return Dumper(model, detail, roots).Run();
}

std::vector<OzmObjectPtr> ObjectsOf(const TestModel& model, const std::vector<OzmObjectPtr>& roots) {
    std::vector<OzmObjectPtr> tops{model.Model()};
    tops.insert(tops.end(), roots.begin(), roots.end());
    std::vector<OzmObjectPtr> objects;
    OzaCollectAllObjectInTopObject(tops, {}, &objects);
    return objects;
}

Dumper::Dumper(const TestModel& model, Detail detail, const std::vector<OzmObjectPtr>& roots) : m_detail(detail) {
    // With 17 significant digits, two different doubles never print alike.
    m_text.precision(std::numeric_limits<double>::max_digits10);
    for (const OzmObjectPtr& object : ObjectsOf(model, roots)) NumberOf(object);
    // Numbers below this belong to the model and the given roots; those that links add later are
    // at or above it, which is how IsInModel tells them apart.
    m_modelSize = m_objects.size();
}

bool Dumper::Register(OzmRuntimeClass* (*getClass)(), Describe describe) {
    Describers().emplace_back(getClass, describe);
    return true;
}

std::string Dumper::Run() {
    // The list grows as links lead out of the model.
    for (std::size_t i = 0; i < m_objects.size(); ++i) {
        // Refers to the object, not to the list's entry, so it survives when a description appends
        // to the list and that reallocates.
        OzmObject& object = *m_objects[i];
        m_text << '#' << i << ' ' << object.GetOzmRuntimeClass()->GetClassName() << '\n';
        DescribeAs(object.GetOzmRuntimeClass(), object);
    }
    return m_text.str();
}

void Dumper::DescribeAs(const OzmRuntimeClass* record, OzmObject& object) {
    if (!record) return;
    DescribeAs(record->GetBaseClass(), object);
    for (const Describe describe : DescribersOf(record)) describe(*this, object);
}

std::size_t Dumper::NumberOf(const OzmObjectPtr& object) {
    // The next free number is the current size, so a number is also the position in the list. With
    // ten objects listed, a new one becomes #10.
    const auto [it, isNew] = m_numbers.emplace(object, m_objects.size());
    if (isNew) m_objects.push_back(object);
    return it->second;
}

void Dumper::Link(std::string_view name, const OzmObjectPtr& object) {
    // An object that already has a number is linked even if it is deleted; only one without a
    // number is tested.
    if (!object || (!m_numbers.contains(object) && HasLeftTheModel(object))) return;
    Field(name, '#' + std::to_string(NumberOf(object)));
}

void Dumper::Numbers(std::string_view name, std::span<const double> numbers) {
    m_text << "  " << name;
    for (const double number : numbers) m_text << ' ' << number;
    m_text << '\n';
}

void Dumper::Curve(std::string_view name, const _nw_curv* curve) {
    if (curve) Field(name, HashOf(StoreBare([&](OzmArchive& ar) { OzaSerializeNwCurve(ar, curve); })));
}

void Dumper::Surface(std::string_view name, const _nf_surf* surface) {
    if (surface) Field(name, HashOf(StoreBare([&](OzmArchive& ar) { OzaSerializeNfSurface(ar, surface); })));
}

}  // namespace ozn::test
