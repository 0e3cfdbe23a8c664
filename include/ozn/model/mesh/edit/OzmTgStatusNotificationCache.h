#pragma once

#include <cstdint>

#include "ozn/Export.h"

namespace ozn {

class OzmTgMultiTriangleBaseWithPrimitiveOperation;
class OzmTriangleSet;

/// A scope for a run of mesh edits: the tidying that each edit would do is done once, when the outermost scope ends.
/// Until then boxes are stale and vertices are not marked as non-manifold; adjacency queries are always right.
class OZN_API OzmTgStatusNotificationCache {
public:
    explicit OzmTgStatusNotificationCache(OzmTriangleSet* pzSet);
    /// The number has no effect.
    OzmTgStatusNotificationCache(OzmTgMultiTriangleBaseWithPrimitiveOperation* pMesh, std::int32_t);
    OzmTgStatusNotificationCache(const OzmTgStatusNotificationCache&) = delete;
    OzmTgStatusNotificationCache& operator=(const OzmTgStatusNotificationCache&) = delete;
    /// Tidying announces sections, so what their owners throw comes out of here, unless the stack is unwinding.
    ~OzmTgStatusNotificationCache() noexcept(false);

private:
    OzmTgMultiTriangleBaseWithPrimitiveOperation* m_pMesh;
};

/// A scope that puts off only the updating of a mesh's boxes, until the outermost scope of either kind ends.
class OZN_API OzmTgAvoidFrequentlyMinMaxBoxUpdate {
public:
    explicit OzmTgAvoidFrequentlyMinMaxBoxUpdate(OzmTriangleSet* pzSet);
    /// The number has no effect.
    OzmTgAvoidFrequentlyMinMaxBoxUpdate(OzmTgMultiTriangleBaseWithPrimitiveOperation* pMesh, std::int32_t);
    OzmTgAvoidFrequentlyMinMaxBoxUpdate(const OzmTgAvoidFrequentlyMinMaxBoxUpdate&) = delete;
    OzmTgAvoidFrequentlyMinMaxBoxUpdate& operator=(const OzmTgAvoidFrequentlyMinMaxBoxUpdate&) = delete;
    ~OzmTgAvoidFrequentlyMinMaxBoxUpdate() noexcept(false);

private:
    OzmTgMultiTriangleBaseWithPrimitiveOperation* m_pMesh;
};

}  // namespace ozn
