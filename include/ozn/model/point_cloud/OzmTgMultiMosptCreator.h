#pragma once

#include <memory>
#include <vector>

#include "ozn/model/mesh/data/OzmTgOutOfCoreManager.h"
#include "ozn/model/point_cloud/OzmTgPointReader.h"

namespace ozn {

class OzmPointCloud;
class OzmTgMosptNodeExPointData;
struct OzmTgPointArrays;

/// Builds a cloud's octree: reads all points into blocks, fixes a cube around them, and deals them to leaves,
/// dividing those that fill up. OzmPointCloud::CreatePointCloud is the usual way to run it.
class OZN_API OzmTgMultiMosptCreator {
public:
    /// With the switch on, creators made afterwards keep three blocks in memory and the rest in a swap file.
    static void SetEnableOutOfCore(bool bEnable) { s_bEnableOutOfCore = bEnable; }
    static bool s_bEnableOutOfCore;

    OzmTgMultiMosptCreator();
    OzmTgMultiMosptCreator(const OzmTgMultiMosptCreator&) = delete;
    OzmTgMultiMosptCreator& operator=(const OzmTgMultiMosptCreator&) = delete;
    virtual ~OzmTgMultiMosptCreator();

    /// The cloud must have no nodes; a failure may leave it partly built.
    bool Create(OzmTgPointReader* pReader, OzmPointCloud* pCloud);

private:
    class Dealer;

    bool ReadData(OzmTgPointReader& reader);
    void KeepRun(const OzmTgPointArrays& run, std::size_t count);
    bool AddPointToMultiMospt(OzmPointCloud& cloud);

    OzmTgOutOfCoreManagerKeyOwner m_zKeyOwner;
    std::vector<std::unique_ptr<OzmTgMosptNodeExPointData>> m_vpBlock;
    bool m_bUseNormal = false;
    bool m_bUseColor = false;
    bool m_bUseOrgIndex = false;
    float m_aBox[2][3] = {};
};

}  // namespace ozn
