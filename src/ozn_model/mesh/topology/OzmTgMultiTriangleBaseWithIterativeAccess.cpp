/*
 * Steps through the live primitives of one kind across the sections of a mesh, passing over
 * missing sections and dead slots, for loops that run from a begin index up to an end index.
 */
#include "ozn/model/mesh/topology/OzmTgMultiTriangleBaseWithIterativeAccess.h"

namespace ozn {
namespace {

/// The first primitive at or after a slot, which need not exist; else the end mark.
std::int64_t st_FindPrimitive(const OzmTgMultiSection& mesh, std::uint32_t kind, std::uint64_t section,
                              std::uint32_t local) {
    for (; section < mesh.GetSectionCount(); section = mesh.GetNextIndexOfSection(section), local = 0) {
        const OzmTgSection* pSection = mesh.GetSection(section);
        for (const std::uint32_t nRecords = pSection ? pSection->GetRecordCount(kind) : 0; local < nRecords; ++local) {
            const auto slot = static_cast<std::uint16_t>(local);
            if (pSection->IsPrimitive(kind, slot)) return tg::JoinIndex(section, slot);
        }
    }
    return tg::JoinIndex(mesh.GetSectionCount(), 0) - 1;
}

}  // namespace

std::int64_t OzaTguGetNextPrimitive(const OzmTgMultiSection& mesh, std::uint32_t kind, std::int64_t index) {
    // A negative index and the end mark come back unchanged, so stepping again at the end stays
    // there.
    if (index < 0 || index == tg::JoinIndex(mesh.GetSectionCount(), 0) - 1) return index;
    // The slot is widened to 32 bits, so 65535 is followed by 65536, which moves the search to the
    // next section instead of back to slot 0.
    return st_FindPrimitive(mesh, kind, mesh.SectionOf(index), tg::LocalOf(index) + 1u);
}

std::int64_t OzmTgMultiTriangleBaseWithIterativeAccess::GetFirstIndex(std::uint32_t kind, std::uint64_t section) const {
    return st_FindPrimitive(*this, kind, section, 0);
}

std::int64_t OzmTgMultiTriangleBaseWithIterativeAccess::GetBeginIndex(std::uint32_t kind, const Part& part) const {
    return GetFirstIndex(kind, part.GetFirstSection());
}

std::int64_t OzmTgMultiTriangleBaseWithIterativeAccess::GetEndIndex(std::uint32_t kind, const Part& part) const {
    const std::uint64_t after = part.GetLastSection() + 1;
    // The end is the first primitive behind the part: for sections 2 to 4, the search starts at
    // section 5.
    return after == GetOriginalSectionCount() ? GetEndIndex() : GetFirstIndex(kind, after);
}

}  // namespace ozn
