#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "support/TestModel.h"

namespace ozn::test {
namespace {

using testing::ElementsAre;

class NamingListener : public OzmModelEventListener {
public:
    std::vector<std::string> calls;

private:
    void OnCreate(OzmObject*) override { calls.push_back("create"); }
    void OnDelete(OzmObject*) override { calls.push_back("delete"); }
    void OnPreChange(OzmObject*) override { calls.push_back("change"); }
    void OnPrePropertyModified(OzmObject*, int code, const OzmPropertyValue*) override {
        calls.push_back("before " + std::to_string(code));
    }
    void OnPostPropertyModified(OzmObject*, int code, const OzmPropertyValue*) override {
        calls.push_back("after " + std::to_string(code));
    }
    void OnNotifyViewChanging(OzmObject*) override { calls.push_back("view"); }
    void OnNotifyAttachToUbrBackNet(OzmObject*) override { calls.push_back("attach"); }
    void OnNotifyDetachFromUbrBackNet(OzmObject*) override { calls.push_back("detach"); }
};

TEST(ModelEvent, EachIdReachesItsHookAndOthersNone) {
    OzmModelEventDispatcher dispatcher;
    NamingListener listener;
    dispatcher.AddListener(&listener);
    for (int id = -1; id < 10; ++id) {
        OzmModelEvent event(static_cast<OzmModelEvent::EventId>(id), nullptr, 12, nullptr);
        dispatcher.FireEvent(event);
    }
    EXPECT_THAT(listener.calls, ElementsAre("create", "delete", "delete", "change", "before 12", "after 12", "view",
                                            "attach", "detach"));
}

TEST(ModelEvent, CopyingAListenerDoesNotCopyItsRegistration) {
    TestModel model;
    NamingListener registered;
    model->GetModelEventDispatcher()->AddListener(&registered);
    NamingListener copy = registered;
    registered = copy;

    model->RegisterObject(model.Model());
    model.Close();
    EXPECT_THAT(registered.calls, ElementsAre("create", "delete"));
    EXPECT_THAT(copy.calls, ElementsAre());
}

TEST(ElementOwnerEvent, HooksReceiveWhatTheFactoriesWereGiven) {
    struct Listener : OzmNoxElementOwnerEventListener {
        void OnPostCopyAllAttribute(const OzmElementOwnerPtr& source, const OzmElementOwnerPtr& target,
                                    OzmElementMap*) override {
            owners.insert(owners.end(), {source.GetID(), target.GetID()});
        }
        void OnPostTransformAllAttribute(const OzmElementOwnerPtr& owner, double tolerance,
                                         const double matrix[16]) override {
            owners.push_back(owner.GetID());
            numbers = {tolerance, matrix[0], matrix[15]};
        }
        std::vector<std::uint64_t> owners;
        std::vector<double> numbers;
    } listener;
    const TestModel model;
    OzmNoxElementOwnerEventDispatcher& dispatcher = *model->GetElementOwnerEventDispatcherForNoxInternalUse();
    dispatcher.AddListener(&listener);

    // Only their identity is used.
    const auto source = model.Create<OzmObject>().StaticCast<OzmElementOwner>();
    const auto target = model.Create<OzmObject>().StaticCast<OzmElementOwner>();
    double matrix[16];
    std::iota(matrix, matrix + 16, 1);
    for (auto event : {OzmNoxElementOwnerEvent::PostCopyAllAttribute(source, target, nullptr),
                       OzmNoxElementOwnerEvent::PostTransformAllAttribute(target, 0.5, matrix)}) {
        dispatcher.FireEvent(event);
    }
    EXPECT_THAT(listener.owners, ElementsAre(source.GetID(), target.GetID(), target.GetID()));
    EXPECT_THAT(listener.numbers, ElementsAre(0.5, 1, 16));
}

}  // namespace
}  // namespace ozn::test
