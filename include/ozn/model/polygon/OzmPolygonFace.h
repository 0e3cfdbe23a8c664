#pragma once

#include <cstdint>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/element/OzmElement.h"
#include "ozn/model/polygon/OzmPolygonVolume.h"

namespace ozn {

/// Stands for one polygon group of a volume's set, so that properties and attributes can refer to the group.
/// OzmPolygonVolume::CreateFace makes it.
class OZN_API OzmPolygonFace : public OzmElement {
    OZM_DECLARE_CLASS(OzmPolygonFace, OzmElement);

public:
    /// It stays the same when the volume gets another set.
    std::int64_t GetPolygonGroupIndex() const { return m_iPolygonGroup; }
    /// Both are null once the face has left its volume.
    ///@{
    OzmPolygonVolumePtr GetVolume() const;
    OzmElementOwnerScopePtr GetElementOwnerScope() const override;
    ///@}

    void SerializeContents(OzmArchive& ar) override;
    void SerializeRelations(OzmArchive& ar) override;

protected:
    OzmPolygonFace();
    ~OzmPolygonFace() override;

    void OnDeleteElement() override;

private:
    friend class OzmPolygonVolume;

    void SetPolygonGroupIndex(std::int64_t iPolygonGroup);

    OzmPolygonVolume::FaceRUH::PairRUH m_zVolumeRUH;
    std::int64_t m_iPolygonGroup = 0;
};

}  // namespace ozn
