#pragma once

#include <cstdint>
#include <memory>

#include "ozn/Export.h"
#include "ozn/model/compare/OzmTgProgress.h"

namespace ozn {

class OzmPointCloud;
class OzmTgDistanceSearch;
class OzmTgMultiSectionPart;
class OzmTgPointArrayIt;
class OzmTriangleSet;

/// Measures how far each point of a cloud is from the triangles of a triangle set.
///
/// One object serves any number of comparisons, one at a time, and keeps its buffers between them.
class OZN_API OzmTgCompareMultiPointCloudMultiTriangle {
public:
    OzmTgCompareMultiPointCloudMultiTriangle();
    ~OzmTgCompareMultiPointCloudMultiTriangle();

    /// Gives every point a value under `key`, which must be point data of the float type. The range and the values
    /// are those of OzmTgCompareMultiTriangle. The cloud needs points, and the set triangles. Progress stays within 0
    /// to 99; it follows the unique indices, which are not visited in order, so it jumps and stalls.
    bool CompareMultiPointCloudMultiTriangle(OzmPointCloud* pTarget, const OzmTriangleSet* pReference,
                                             std::uint32_t key, const float range[2], OzmTgProgressCB pfnProgress);

private:
    bool CompareMultiSectionPart(const OzmTgPointArrayIt& part, OzmTgMultiSectionPart reference);
    bool CompareSection(const OzmTgPointArrayIt& leaf, const OzmTgMultiSectionPart& reference);
    bool AttachOutOfLimit(const OzmTgPointArrayIt& part);

    OzmPointCloud* m_pTarget = nullptr;
    std::uint32_t m_iKey = 0;
    OzmTgProgress m_zProgress;
    std::unique_ptr<OzmTgDistanceSearch> m_pSearch;
};

}  // namespace ozn
