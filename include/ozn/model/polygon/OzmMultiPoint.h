#pragma once

#include <cstdint>
#include <memory>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/polygon/OzmMultiPointImpl.h"
#include "ozn/model/representation/OzmCompRepChildElement.h"

namespace ozn {

class OzmPointArray;
class OzmPointCloud;

/// The points of a representation, in a point array, as at first, or in a point cloud.
///
/// The element owns its container. A pointer to that is good until the container is replaced, as transforming a cloud
/// may do, and until the next Undo or Redo. Documents of the oldest version bring a cloud back as an array.
class OZN_API OzmMultiPoint : public OzmCompRepChildElement {
    OZM_DECLARE_CLASS(OzmMultiPoint, OzmCompRepChildElement);

public:
    enum MultiPointType : std::int32_t { ARRAY_TYPE = 0, CLOUD_TYPE = 1 };

    MultiPointType GetMultiPointType() const { return m_eType; }
    /// These replace the container by an empty one. The last announces no change.
    ///@{
    OzmPointArray* InitializeMultiPointByPointArray();
    OzmPointCloud* InitializeMultiPointByPointCloud();
    OzmPointCloud* InitializeMultiPointByPointCloud_UsedOnlyForSerialize();
    ///@}

    /// Null for an array.
    const OzmPointCloud* GetPointCloud() const;
    /// The same, announcing a change. Call it again for each undo step.
    OzmPointCloud* ModifyPointCloud();

    /// Only the coordinates remain. A cloud is updated first.
    void ConvertToArrayType();
    /// The points get single precision and another order.
    void ConvertToCloudType();

    /// The container's operation of the same name, which OzmMultiPointImpl describes.
    ///@{
    std::uint64_t GetAllPoint(std::uint64_t nAllocated, _qh_vec* aPoint) const;
    void AddPoint(_qh_vec zPoint);
    void ReservePoint(std::uint64_t nPoint);
    std::int32_t GetRequiredIndexSizeForNoxInternalUse() const;
    ///@}

    /// Moves the points and the element's properties.
    void Transform(double dZeroTol, const double* adMatrix);
    /// A copy that is in no representation, in `pzSession` or, for null, in this element's. `pzElementMap`, if given,
    /// receives the pair. Null when the container cannot be cloned.
    OzmCompRepChildElementPtr Duplicate(const OzmModelSessionPtr& pzSession, OzmElementMap* pzElementMap);

    /// Marks for the application's unloading. They are not stored, undone or copied.
    bool IsUnloadedElement() const { return m_bUnloaded; }
    void SetUnloadedElement(bool bUnloaded) { m_bUnloaded = bUnloaded; }
    std::int32_t GetUnloadingIdForNoxInternalUse() const { return m_iUnloadingId; }
    void SetUnloadingIdForNoxInternalUse(std::int32_t iId) { m_iUnloadingId = iId; }

    void SerializeContents(OzmArchive& ar) override;

protected:
    OzmMultiPoint();
    ~OzmMultiPoint() override;

    void OnTransform(double dZeroTol, const double* adMatrix) override;
    OzmCompRepChildElementPtr OnCreateCloneInto(const OzmCompRepPtr& pzNewOwner, OzmElementMap* pzElementMap) override;
    /// Fills a new element, and returns it; null when the container cannot be cloned.
    OzmCompRepChildElementPtr CreateCloneIntoImpl(OzmMultiPointPtr pzClone, OzmElementMap* pzElementMap);

private:
    using ContainerPtr = std::unique_ptr<OzmMultiPointImpl>;

    void AnnounceShapeChange();
    void ReplaceContainer(MultiPointType eType, ContainerPtr pzContainer);
    /// The same without announcements.
    void SetContainer(MultiPointType eType, ContainerPtr pzContainer);
    void SerializeContents_OZNver1(OzmArchive& ar);

    MultiPointType m_eType = ARRAY_TYPE;
    ContainerPtr m_pzMultiPointImpl;  ///< Never null, and always of the class that the type names.
    bool m_bUnloaded = false;
    std::int32_t m_iUnloadingId = 0;
};

}  // namespace ozn
