#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/ErrorLog.h"

namespace ozn::test {

/// A whole number from the environment, for the length of a random run.
inline int FromEnvironment(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text ? std::atoi(text) : fallback;
}

/// Runs the given number of random actions, and names the failing one with the history that led to it.
template <class Run>
void RunActions(Run& run, int steps) {
    for (int i = 0; i < steps; ++i) {
        const ErrorLog log;
        try {
            ASSERT_NO_FATAL_FAILURE(run.Act()) << "action " << i << " after " << run.History();
        } catch (...) {
            const std::vector<std::string> names = log.Names();
            FAIL() << "action " << i << " failed in " << (names.empty() ? "?" : names.back()) << " with \""
                   << log.Message() << "\" after " << run.History();
        }
    }
}

}  // namespace ozn::test
