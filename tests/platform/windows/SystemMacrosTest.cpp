// A Windows program includes <windows.h> first, whose macros then rename some of our members.
#include <windows.h>

#include "ozn/ozn.h"

// Only now may anything else bring in a header of the library.
#include <gtest/gtest.h>

#include "support/TestModel.h"

namespace ozn::test {
namespace {

TEST(SystemMacros, RenamedMembersStillLink) {
    const TestModel model;
    const OzmModelPtr root = model.Model();
    EXPECT_EQ(root.GetObjectHeader()->GetObject(), root.Get());
    EXPECT_EQ(root->GetOzmRuntimeClass()->GetClassName(), "OzmModel");
}

}  // namespace
}  // namespace ozn::test
