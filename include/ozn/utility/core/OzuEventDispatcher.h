#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "ozn/utility/core/OzuNonCopyable.h"

namespace ozn {

template <class Event>
class OzuEventDispatcher;

/// Receives the events of the dispatchers it was added to, and leaves them all when it is destroyed.
template <class Event>
class OzuEventListener {
public:
    OzuEventListener() = default;

    // A registration belongs to the object and is not copied.
    OzuEventListener(const OzuEventListener&) {}
    OzuEventListener& operator=(const OzuEventListener&) { return *this; }

    /// Not virtual, so that a listener can also be a counted object, whose destructor may throw.
    ~OzuEventListener() { SetDispatcher(nullptr); }

    virtual void OnNotify(Event&) {}

    /// For the dispatcher, which announces here that it holds this listener. Null leaves every dispatcher.
    void SetDispatcher(OzuEventDispatcher<Event>* pDispatcher) {
        if (!pDispatcher) {
            while (!m_dispatchers.empty()) m_dispatchers.back()->ReleaseListener(this);
        } else if (std::find(m_dispatchers.begin(), m_dispatchers.end(), pDispatcher) == m_dispatchers.end()) {
            m_dispatchers.push_back(pDispatcher);
        }
    }

private:
    friend class OzuEventDispatcher<Event>;

    std::vector<OzuEventDispatcher<Event>*> m_dispatchers;
};

/// Delivers events synchronously to listeners that it does not own.
template <class Event>
class OzuEventDispatcher : private OzuNonCopyable {
public:
    OzuEventDispatcher() = default;
    ~OzuEventDispatcher() override {
        for (Listener* pListener : m_listeners) std::erase(pListener->m_dispatchers, this);
    }

    /// A listener is held once, however often it is added.
    void AddListener(OzuEventListener<Event>* pListener) {
        if (std::binary_search(m_listeners.begin(), m_listeners.end(), pListener, std::less<>())) return;
        // Make room first, so that a failed allocation cannot leave half a link.
        m_listeners.reserve(m_listeners.size() + 1);
        pListener->SetDispatcher(this);
        m_listeners.insert(m_listeners.begin() + IndexAfter(pListener), pListener);
    }

    void ReleaseListener(OzuEventListener<Event>* pListener) {
        std::erase(pListener->m_dispatchers, this);
        std::erase(m_listeners, pListener);
    }

    std::int32_t CountListener() const { return static_cast<std::int32_t>(m_listeners.size()); }

    /// Notifies in the order of the listeners' addresses, not that of their registration.
    /// A listener may change the event, fire another, and add, release or destroy listeners.
    void FireEvent(Event& event) {
        for (std::size_t i = 0; i < m_listeners.size();) {
            Listener* pListener = m_listeners[i];
            pListener->OnNotify(event);
            i = IndexAfterNotified(i, pListener);
        }
    }

    /// As FireEvent, for a sender that cannot always be stopped: `onFailure` runs in the handler of what a listener
    /// other than `pOwn` throws, and either passes it on with `throw;` or lets the listeners after it hear. What
    /// `pOwn` throws passes on.
    template <class OnFailure>
    void FireEventShielded(Event& event, const OzuEventListener<Event>* pOwn, OnFailure&& onFailure) {
        // Most events are heard by `pOwn` alone, or by nobody, and this part, inlined into each sender, serves them.
        // Whatever else there is to do goes out of line, to the walk with the handlers. A listener is held once, so
        // that `pOwn` can be told here only when it comes first; the walk then goes on after it.
        if (m_listeners.empty()) return;
        if (Listener* pFirst = m_listeners.front(); pOwn && pFirst == pOwn) {
            pFirst->OnNotify(event);
            if (m_listeners.size() == 1 && m_listeners.front() == pOwn) [[likely]]
                return;
            return FireShieldedAfter<OnFailure>(pOwn, event, pOwn, std::forward<OnFailure>(onFailure));
        }
        FireShieldedAfter<OnFailure>(nullptr, event, pOwn, std::forward<OnFailure>(onFailure));
    }

private:
    using Listener = OzuEventListener<Event>;

    /// Tells, as FireEventShielded, the listeners that come after `pAfter` in the order, or all of them for null.
    template <class OnFailure>
    [[gnu::noinline]] void FireShieldedAfter(const Listener* pAfter, Event& event, const Listener* pOwn,
                                             OnFailure onFailure) {
        std::size_t i = pAfter ? IndexAfter(pAfter) : 0;
        while (i < m_listeners.size()) {
            Listener* pListener = m_listeners[i];
            if (pListener == pOwn) {
                pListener->OnNotify(event);
            } else {
                try {
                    pListener->OnNotify(event);
                } catch (...) {
                    onFailure();
                }
            }
            i = IndexAfterNotified(i, pListener);
        }
    }

    /// Where a walk goes on after `pListener`, which was at `i` when it was told: a listener told may have added or
    /// released others, itself among them.
    std::size_t IndexAfterNotified(std::size_t i, Listener* pListener) const {
        const bool inPlace = i < m_listeners.size() && m_listeners[i] == pListener;
        return inPlace ? i + 1 : IndexAfter(pListener);
    }

    std::size_t IndexAfter(const Listener* pListener) const {
        return std::upper_bound(m_listeners.begin(), m_listeners.end(), pListener, std::less<>()) - m_listeners.begin();
    }

    std::vector<Listener*> m_listeners;  // sorted by address
};

}  // namespace ozn
