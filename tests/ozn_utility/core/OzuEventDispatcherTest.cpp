#include "ozn/utility/core/OzuEventDispatcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <set>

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

}  // namespace
}  // namespace ozn
