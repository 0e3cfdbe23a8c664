#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "ozn/model/session/OzmModelSession.h"

namespace ozn::test {

/// Notes the model events of a session for as long as it lives.
class EventRecorder final : public OzuEventListener<OzmModelEvent> {
public:
    using Entry = std::pair<OzmModelEvent::EventId, const OzmObject*>;

    explicit EventRecorder(const OzmModelSessionPtr& session) { session->GetModelEventDispatcher()->AddListener(this); }

    /// The events since the last call.
    std::vector<Entry> Take() { return std::exchange(m_entries, {}); }

    /// If set, runs after each event has been noted.
    std::function<void(const OzmModelEvent&)> onEvent;

private:
    void OnNotify(OzmModelEvent& event) override {
        m_entries.emplace_back(event.m_eEventId, event.m_pObject);
        if (onEvent) onEvent(event);
    }

    std::vector<Entry> m_entries;
};

}  // namespace ozn::test
