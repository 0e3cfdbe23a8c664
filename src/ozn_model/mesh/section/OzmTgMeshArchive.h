#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ozn/model/mesh/section/OzmTgSection.h"

namespace ozn {

/// The archive form of a section, and the checks that make loaded sections safe to use.
///
/// What passes them may still be wrong, as IsValid would tell, but no index in it leads outside an array and no link
/// leads into an endless walk.
class OzmTgMeshArchive {
public:
    using Sections = std::vector<std::unique_ptr<OzmTgSection>>;

    static void Write(OzmArchive& ar, const OzmTgSection& section);
    static void Read(OzmArchive& ar, OzmTgSection& section);

    /// Checks what the sections of one mesh say about each other.
    static bool FitTogether(const Sections& sections, std::uint64_t nOriginal, bool bDrawingPoints,
                            bool bPrecisePoints);

private:
    static void ReadFields(OzmArchive& ar, OzmTgSection& section);
    static void ReadLocalSections(OzmArchive& ar, OzmTgSection& section);
    static void Empty(OzmTgSection& section);
    static bool AreRecordsSafe(const OzmTgSection& section);
    static bool AreTablesSafe(const OzmTgSection& section, std::uint32_t kind);
};

}  // namespace ozn
