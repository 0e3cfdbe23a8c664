#pragma once

#include <ozn/ozn.h>

namespace ozn::fuzz {

/// A mesh of no model, which takes every section that it grows.
class Mesh : public OzmTgMultiTriangle {
protected:
    bool InitializeExtendedSectionAdditionalData(std::uint64_t, const std::uint64_t children[2]) override {
        return AttachKeysToSection(children[0]) && AttachKeysToSection(children[1]);
    }
    bool ConvineExtendedSection(std::uint64_t, const std::uint64_t[2]) override { return true; }
};

}  // namespace ozn::fuzz
