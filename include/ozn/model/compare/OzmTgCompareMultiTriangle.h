#pragma once

#include <cstdint>
#include <memory>

#include "ozn/Export.h"
#include "ozn/model/compare/OzmTgProgress.h"

namespace ozn {

class OzmTgDistanceSearch;
class OzmTgMultiSectionPart;
class OzmTgMultiTriangleBaseWithIterativeAccess;
class OzmTriangleSet;
struct OzmTgVertexCell;

/// Measures how far each vertex of one triangle set is from the triangles of another.
///
/// One object serves any number of comparisons, one at a time, and keeps its buffers between them.
class OZN_API OzmTgCompareMultiTriangle {
public:
    OzmTgCompareMultiTriangle();
    ~OzmTgCompareMultiTriangle();

    /// Gives every vertex of the target a value under `key`, which must be vertex data of the float type.
    ///
    /// With `range` as {min, max} and 0 <= min < max, the value is 0 for a distance below min, the distance itself
    /// below max, and either max or 2 x max from there on. The two sets must differ, and both need triangles. Progress
    /// runs from 0 to 99. A refused call changes nothing; after a cancelled one, the values written so far stay.
    bool CompareMultiTriangle(OzmTriangleSet* pTarget, const OzmTriangleSet* pReference, std::uint32_t key,
                              const float range[2], OzmTgProgressCB pfnProgress);

private:
    using Part = OzmTgMultiSectionPart;

    bool CompareLeaf(const Part& leaf, const Part& reference);
    bool CompareSection(const OzmTgVertexCell& cell, const Part& reference);
    bool AttachOutOfLimit(const Part& part);

    OzmTgMultiTriangleBaseWithIterativeAccess* m_pTarget = nullptr;
    std::uint32_t m_iKey = 0;
    OzmTgProgress m_zProgress;
    std::unique_ptr<OzmTgDistanceSearch> m_pSearch;
};

}  // namespace ozn
