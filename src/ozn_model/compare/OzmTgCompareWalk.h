#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "ozn/model/mesh/section/OzmTgMultiSection.h"
#include "ozn_model/compare/OzmTguCompareGeometry.h"

// How the comparisons descend the section trees. What fails here has called the assert hook; a visitor's false is
// passed on as it is.
namespace ozn {

/// Of a section's local-section index.
inline constexpr std::uint16_t kCellsPerSection = 64;

enum class OzmTgReach { kFailed, kBeyond, kWithin };

/// Whether the part's box lies within `radius` of another box.
OzmTgReach GetReach(const OzmTgMultiSection& mesh, const OzmTgMultiSectionPart& part, const OzmTguMMBox& box,
                    float radius);

/// Moves `part` down the reference's tree for as long as just one half lies within `radius` of the box.
OzmTgReach NarrowReferencePart(const OzmTgMultiSection& reference, const OzmTguMMBox& box, float radius,
                               OzmTgMultiSectionPart& part);

/// A walk over the target's tree that leaves out what lies further than the radius from the reference.
struct OzmTgLeafWalk {
    using Part = OzmTgMultiSectionPart;

    bool Run() const {
        return CompareMultiSectionPart(target.GetTopMultiSectionPart(), reference.GetTopMultiSectionPart());
    }
    bool CompareMultiSectionPart(const Part& part, Part referencePart) const;

    const OzmTgMultiSection& target;
    const OzmTgMultiSection& reference;
    float radius;
    std::function<bool(const Part& leaf, const Part& referencePart)> onLeaf;
    std::function<bool(const Part& part)> onLeftOut;
};

/// The vertices in one cell of a section's local-section index.
struct OzmTgVertexCell {
    OzmTguMMBox box;
    std::vector<std::int64_t> vertices;
    std::vector<OzmTguPoint> points;
};

/// Visits a leaf's own section, then its extended ones.
bool ForEachSectionOfLeaf(const OzmTgMultiSection& mesh, const OzmTgMultiSectionPart& leaf,
                          const std::function<bool(const OzmTgSection& section, std::uint64_t index)>& visit);

/// Visits the cells of a section that hold vertices.
bool ForEachVertexCell(const OzmTgMultiSection& mesh, std::uint64_t section,
                       const std::function<bool(const OzmTgVertexCell& cell)>& visit);

}  // namespace ozn
