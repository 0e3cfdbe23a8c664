#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "support/ErrorLog.h"

namespace ozn::test {

/// An active error log for code that ends in ErrorClear, which prints into the current folder.
/// That is a fresh, empty one while this lives.
class PrintedLog : public ErrorLog {
public:
    PrintedLog() {
        std::random_device random;
        do {
            m_folder = std::filesystem::temp_directory_path() / ("ozn_log_" + std::to_string(random()));
        } while (!std::filesystem::create_directory(m_folder));
        std::filesystem::current_path(m_folder);
    }
    ~PrintedLog() {
        std::filesystem::current_path(m_previousFolder);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    /// All that was printed so far.
    std::string Text() const {
        std::ifstream file(m_folder / "erutil.stat");
        return {std::istreambuf_iterator<char>(file), {}};
    }

private:
    std::filesystem::path m_previousFolder = std::filesystem::current_path();
    std::filesystem::path m_folder;
};

}  // namespace ozn::test
