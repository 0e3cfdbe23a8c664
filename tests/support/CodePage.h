#pragma once

#include <gtest/gtest.h>

#include "platform/Platform.h"

namespace ozn::test {

/// Stands in a known code page for the process's own while it lives.
class CodePage {
public:
    explicit CodePage(unsigned codePage) { EXPECT_TRUE(platform::SelectCodePage(codePage)); }
    CodePage(const CodePage&) = delete;
    CodePage& operator=(const CodePage&) = delete;
    ~CodePage() { platform::SelectCodePage(platform::kDefaultCodePage); }
};

}  // namespace ozn::test
