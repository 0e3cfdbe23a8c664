#include "support/RandomEdits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "ozn/model/point_cloud/OzmPointCloud.h"
#include "ozn/model/polygon/OzmMultiPoint.h"
#include "support/ErrorLog.h"
#include "support/ModelDump.h"

namespace ozn::test {
namespace {

struct Ticket {
    const char* name;
    RandomEdits::Edit edit;
};

/// As many for each edit as its weight, ordered by name so that the order of linking does not matter.
std::vector<Ticket>& Tickets() {
    static std::vector<Ticket> tickets;
    return tickets;
}

}  // namespace

bool RandomEdits::Register(const char* name, int weight, Edit edit) {
    const auto isLater = [&](const Ticket& other) { return std::strcmp(other.name, name) > 0; };
    Tickets().insert(std::find_if(Tickets().begin(), Tickets().end(), isLater), weight, {name, edit});
    return true;
}

void RandomEdits::Apply(int count) {
    for (int i = 0; i < count; ++i) ApplyOne();
    UpdateClouds();
    // A step that opened with the release of a pointer would be undone together with the step before it.
    if (OneIn(3) && m_model.Undo().IsChangeOccured() == m_model.Undo().IsEnable()) m_held.clear();
    m_history += "| ";
}

void RandomEdits::ApplyOne() {
    m_objects = ObjectsOf(m_model, m_roots ? *m_roots : std::vector<OzmObjectPtr>{});
    Ticket ticket{};
    const ErrorLog log;
    try {
        do {
            ticket = Tickets()[Below(Tickets().size())];
        } while (!ticket.edit(*this));
    } catch (...) {
        const std::vector<std::string> names = log.Names();
        ADD_FAILURE() << ticket.name << " failed in " << (names.empty() ? "?" : names.back()) << " with \""
                      << log.Message() << "\" after " << m_history;
        throw;
    }
    m_history.append(ticket.name).append(" ");
    m_objects.clear();
}

void RandomEdits::UpdateClouds() {
    m_vacated.clear();
    if (m_awaitingUpdate.empty()) return;
    const std::vector<OzmObjectPtr> objects = ObjectsOf(m_model);
    for (const OzmMultiPointPtr& points : m_awaitingUpdate) {
        // The element may have left the model since, or have become an array, which is always up to date.
        if (points->GetMultiPointType() != OzmMultiPoint::CLOUD_TYPE ||
            std::find(objects.begin(), objects.end(), OzmObjectPtr(points)) == objects.end())
            continue;
        if (!points->ModifyPointCloud()->UpdatePointCloud()) ADD_FAILURE() << "a cloud refused its update";
    }
    m_awaitingUpdate.clear();
}

}  // namespace ozn::test
