#pragma once

#include "ozn/utility/file/OzuFile.h"

namespace ozn {

/// A file that discards what is written and stays empty.
class OZN_API OzuNullFile : public OzuFile {
protected:
    std::uint64_t OnRead(void*, std::uint64_t) override { return 0; }
    void OnWrite(const void*, std::uint64_t) override {}
    std::uint64_t OnSeek(std::int64_t, SeekPosition) override { return 0; }
    std::uint64_t OnGetPosition() const override { return 0; }
    void OnFlush() override {}
    std::uint64_t OnGetLength() const override { return 0; }
};

}  // namespace ozn
