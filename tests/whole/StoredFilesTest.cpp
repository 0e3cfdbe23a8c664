// Documents that this library wrote once must stay readable. OZN_REWRITE_STORED_FILES=1 writes them anew into
// tests/whole/data; commit them only when a format change is meant.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "support/FullModel.h"
#include "whole/StoredFiles.h"

namespace ozn::test {
namespace {

struct Stored {
    const char* name;
    DocumentForm form;
    FullModel::Extent extent;
};

/// One document for each format that the header can name.
const Stored kStored[] = {
    {"model-1200.ozn", {.compress = true}, FullModel::Extent::Latest},
    {"model-1000.ozn", {.libVersion = 1}, FullModel::Extent::Version1},
};

bool IsRewriting() { return std::getenv("OZN_REWRITE_STORED_FILES") && !std::getenv("CI"); }

class StoredFiles : public testing::TestWithParam<Stored> {};

TEST_P(StoredFiles, LoadAsTheModelThatWroteThem) {
    const Stored& stored = GetParam();
    const FullModel fresh(stored.extent);
    if (IsRewriting()) {
        const ByteVector bytes = fresh.Save(stored.form);
        std::ofstream(std::string(OZN_STORED_FILES_FOLDER) + "/" + stored.name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes));
        GTEST_SKIP() << "rewrote " << stored.name << "; build again to load it";
    }
    const auto& files = ozn::test::StoredFiles();
    const auto it =
        std::find_if(files.begin(), files.end(), [&](const StoredFile& f) { return f.name == stored.name; });
    ASSERT_NE(it, files.end()) << stored.name << " is missing; OZN_REWRITE_STORED_FILES=1 writes it";

    FullModel loaded{FullModel::Empty{}};
    loaded.Load(ByteVector(it->bytes.begin(), it->bytes.end()), stored.form);
    EXPECT_EQ(CarriedBy(stored.form.libVersion, loaded.Dump()), CarriedBy(stored.form.libVersion, fresh.Dump()));
}

INSTANTIATE_TEST_SUITE_P(Formats, StoredFiles, testing::ValuesIn(kStored),
                         [](const auto& info) { return std::string(info.param.name).substr(6, 4); });

}  // namespace
}  // namespace ozn::test
