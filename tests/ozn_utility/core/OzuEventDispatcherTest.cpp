#include "ozn/utility/core/OzuEventDispatcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <string>

namespace ozn {
namespace {

using Visits = std::vector<const void*>;
using Dispatcher = OzuEventDispatcher<Visits>;

struct Listener final : OzuEventListener<Visits> {
    void OnNotify(Visits& visits) override {
        visits.push_back(this);
        if (action) action();
    }
    std::function<void()> action;
};

Visits Fire(Dispatcher& dispatcher) {
    Visits visits;
    dispatcher.FireEvent(visits);
    return visits;
}

TEST(EventDispatcher, ServesItsListenersByAddressWhateverIsDestroyedFirst) {
    std::unique_ptr<Dispatcher> dispatchers[3];
    std::unique_ptr<Listener> listeners[6];
    std::set<const void*> expected[3];
    for (auto& pDispatcher : dispatchers) pDispatcher = std::make_unique<Dispatcher>();
    for (auto& pListener : listeners) pListener = std::make_unique<Listener>();

    std::mt19937 random(1);
    for (int step = 0; step < 2000; ++step) {
        const unsigned d = random() % 3;
        auto& pListener = listeners[random() % 6];
        switch (random() % 10) {
            case 0:
                dispatchers[d] = std::make_unique<Dispatcher>();
                expected[d].clear();
                break;
            case 1:
                for (auto& held : expected) held.erase(pListener.get());
                pListener = std::make_unique<Listener>(*pListener);
                break;
            case 2:
            case 3:
                dispatchers[d]->ReleaseListener(pListener.get());
                expected[d].erase(pListener.get());
                break;
            default:
                dispatchers[d]->AddListener(pListener.get());
                expected[d].insert(pListener.get());
        }
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(Fire(*dispatchers[i]), Visits(expected[i].begin(), expected[i].end()));
            ASSERT_EQ(dispatchers[i]->CountListener(), std::ssize(expected[i]));
        }
    }
}

TEST(EventDispatcher, ListenersMayComeAndGoDuringAnEvent) {
    Dispatcher dispatcher;
    Listener listeners[5];
    for (const int i : {1, 2, 3}) dispatcher.AddListener(&listeners[i]);
    listeners[1].action = [&] {
        dispatcher.ReleaseListener(&listeners[1]);
        dispatcher.ReleaseListener(&listeners[2]);
    };
    listeners[3].action = [&] {
        dispatcher.AddListener(&listeners[0]);
        dispatcher.AddListener(&listeners[4]);
    };
    EXPECT_THAT(Fire(dispatcher), testing::ElementsAre(&listeners[1], &listeners[3], &listeners[4]));
}

// One listener of the array is the sender's own: what it throws passes on, while what any other throws goes to the
// failure handler and the others still hear. Whatever a listener's notice changes in the set is served as FireEvent
// serves it, wherever the own listener stands.
TEST(EventDispatcher, AShieldedEventPassesOnOnlyWhatTheOwnListenerThrows) {
    struct Case {
        std::string name;
        std::vector<int> registered;
        int own;  // -1 for none
        std::function<void(Dispatcher&, Listener*)> arrange;
        std::vector<int> heard;
        int failures;
        bool passesOn;
    };
    const auto throws = [](Listener& listener) { listener.action = [] { throw std::runtime_error("listener"); }; };
    const std::vector<Case> cases = {
        {"nobody", {}, 1, nullptr, {}, 0, false},
        {"own alone", {1}, 1, nullptr, {1}, 0, false},
        {"own alone throws", {1}, 1, [&](Dispatcher&, Listener* l) { throws(l[1]); }, {1}, 0, true},
        {"others around own", {0, 1, 2, 3}, 1, nullptr, {0, 1, 2, 3}, 0, false},
        {"others throw",
         {0, 1, 2, 3},
         1,
         [&](Dispatcher&, Listener* l) {
             throws(l[0]);
             throws(l[3]);
         },
         {0, 1, 2, 3},
         2,
         false},
        {"own throws after one other", {0, 1, 2}, 1, [&](Dispatcher&, Listener* l) { throws(l[1]); }, {0, 1}, 0, true},
        {"own first throws before others", {1, 2}, 1, [&](Dispatcher&, Listener* l) { throws(l[1]); }, {1}, 0, true},
        {"no own listener", {0, 2}, -1, [&](Dispatcher&, Listener* l) { throws(l[0]); }, {0, 2}, 1, false},
        {"own not registered", {0, 2}, 1, [&](Dispatcher&, Listener* l) { throws(l[2]); }, {0, 2}, 1, false},
        {"own first adds below and above itself",
         {1},
         1,
         [](Dispatcher& d, Listener* l) {
             l[1].action = [&d, l] {
                 d.AddListener(&l[0]);
                 d.AddListener(&l[3]);
             };
         },
         {1, 3},
         0,
         false},
        {"own first leaves and adds another",
         {1, 3},
         1,
         [](Dispatcher& d, Listener* l) {
             l[1].action = [&d, l] {
                 d.ReleaseListener(&l[1]);
                 d.AddListener(&l[2]);
             };
         },
         {1, 2, 3},
         0,
         false},
        {"own first releases the next",
         {1, 2, 3},
         1,
         [](Dispatcher& d, Listener* l) { l[1].action = [&d, l] { d.ReleaseListener(&l[2]); }; },
         {1, 3},
         0,
         false},
        {"own later releases itself and throws",
         {0, 1, 2},
         1,
         [](Dispatcher& d, Listener* l) {
             l[1].action = [&d, l] {
                 d.ReleaseListener(&l[1]);
                 throw std::runtime_error("own");
             };
         },
         {0, 1},
         0,
         true},
        {"another adds the own listener",
         {0, 2},
         1,
         [&](Dispatcher& d, Listener* l) {
             l[0].action = [&d, l] { d.AddListener(&l[1]); };
             throws(l[1]);
         },
         {0, 1},
         0,
         true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Dispatcher dispatcher;
        Listener listeners[4];
        for (const int i : test.registered) dispatcher.AddListener(&listeners[i]);
        if (test.arrange) test.arrange(dispatcher, listeners);
        Visits visits;
        int failures = 0;
        bool passedOn = false;
        try {
            dispatcher.FireEventShielded(visits, test.own < 0 ? nullptr : &listeners[test.own], [&] { ++failures; });
        } catch (const std::runtime_error&) {
            passedOn = true;
        }
        Visits heard;
        for (const int i : test.heard) heard.push_back(&listeners[i]);
        EXPECT_EQ(visits, heard);
        EXPECT_EQ(failures, test.failures);
        EXPECT_EQ(passedOn, test.passesOn);
    }
}

TEST(EventDispatcher, AFailureHandlerThatPassesOnStopsTheShieldedEvent) {
    Dispatcher dispatcher;
    Listener listeners[3];
    for (Listener& listener : listeners) dispatcher.AddListener(&listener);
    listeners[0].action = [] { throw std::runtime_error("first"); };
    Visits visits;
    EXPECT_THROW(dispatcher.FireEventShielded(visits, &listeners[1], [] { throw; }), std::runtime_error);
    EXPECT_EQ(visits, Visits{&listeners[0]});
}

}  // namespace
}  // namespace ozn
