#pragma once

#include <cstdint>
#include <string>

#include "ozn/attribute/presentation/OzmAttributeFacade.h"
#include "ozn/utility/core/OzuMemory.h"

/// What a camera does to an element's own visibility.
enum TQ_VISIBILITY_MODIFICATION : std::int32_t {
    TQ_VISIBILITY_AS_IS = 0,
    TQ_VISIBILITY_VISIBLE = 1,
    TQ_VISIBILITY_INVISIBLE = 2,
};

namespace ozn {

/// A saved view of the model: where it looks from, and what it shows in which colours. The library only keeps these
/// settings; applying them is the viewer's business. Every setter can be undone.
class OZN_API OzmCamera : public OzmAttributeFacade {
public:
    OzmCamera(OzmAttribute* pzAttribute) : OzmCamera(OzmAttributePtr(pzAttribute)) {}
    OzmCamera(OzmAttributePtr pzAttribute);

    /// Creates the attribute in the model's own component.
    static OzmAttributePtr CreateCamera(OzmModelSessionPtr pzModel, std::int32_t bActive, std::int32_t iCameraType,
                                        const double adRotation[3][3], const double adVector[3]);

    // ---- The view ----

    /// Both are flags: anything but 0 is stored as 1.
    ///@{
    void GetActiveFlag(std::int32_t* pbActive) const;
    void SetActiveFlag(std::int32_t bActive);
    ///@}
    void GetCameraType(std::int32_t* piCameraType) const;
    void SetCameraType(std::int32_t iCameraType);
    void GetRotationMatrix(double adRotation[3][3]) const;
    void SetRotationMatrix(const double adRotation[3][3]);
    void GetTransformationVector(double adVector[3]) const;
    void SetTransformationVector(const double adVector[3]);

    /// Line feeds become spaces, and trailing spaces go.
    void SetName(const std::string& strName);
    /// False when it has none. The output may be null.
    bool GetName(std::string* pstrName) const;
    void SetTarget(const double adTarget[3]);
    bool GetTarget(double adTarget[3]) const;
    /// An angle or width that has not been given reads as -1. Setting one width drops the other.
    void SetViewField(double dAngle);
    void GetViewField(double* pdAngle) const;
    void SetZoomHorizontal(double dWidth);
    void SetZoomVertical(double dWidth);
    void SetZoom2Dir(double dWidthHorizontal, double dWidthVertical);
    void GetZoom(double* pdWidthHorizontal, double* pdWidthVertical) const;

    // ---- Settings for the whole model ----

    /// A point of the plane and two directions in it. Unlike the view, they follow TransformProperties.
    void SetClippingPlane(const double adOrigin[3], const double adUVec[3], const double adVVec[3]);
    void RemoveClippingPlane();
    /// False when there is none. The outputs may be null.
    bool GetClippingPlane(double adOrigin[3], double adUVec[3], double adVVec[3]) const;

    /// "As is" until set. A stored word that the library does not know leaves the output alone.
    void SetDefaultPmiVisibility(TQ_VISIBILITY_MODIFICATION eVisibility);
    void GetDefaultPmiVisibility(TQ_VISIBILITY_MODIFICATION* peVisibility) const;
    void SetDefaultElementVisibility(TQ_VISIBILITY_MODIFICATION eVisibility);
    void GetDefaultElementVisibility(TQ_VISIBILITY_MODIFICATION* peVisibility) const;
    /// Null stands for none. Colours must come from the camera's session.
    void SetDefaultElementColor(const OzmMaterialColor* pzColor);
    void GetDefaultElementColor(const OzmMaterialColor** ppzColor) const;

    /// The filter must have the camera's owner. Null removes it.
    void SetLayerFilter(OzmAttributePtr pzFilter);
    /// False, and null, when there is none. The output may be null.
    bool GetLayerFilter(OzmAttributePtr* ppzFilter) const;

    // ---- Settings for single elements ----
    // PMI are attributes of the types 6, 7 and 30001, annotation wrappers, and references to these. The PMI operations
    // take only such elements and the others only the rest; both take a reference whose element is unloaded.
    // Arrays are optional, null when empty, and count no references. Free them with OzaFreeMemory.

    /// Setting adds a visibility to those the element has: to change it, remove it first.
    void SetPmiVisibility(OzmElementPtr pzPmi, TQ_VISIBILITY_MODIFICATION eVisibility);
    TQ_VISIBILITY_MODIFICATION GetPmiVisibility(OzmElementPtr pzPmi, bool* pbFound) const;
    void RemovePmiVisibility(OzmElementPtr pzPmi);
    /// An element of another owner is listed as the reference that stands for it.
    void GetVisibilitySpecifiedPmi(TQ_VISIBILITY_MODIFICATION eVisibility, std::int32_t* pnElement,
                                   OzmElement*** pppzElement) const;

    void SetElementVisibility(OzmElementPtr pzElement, TQ_VISIBILITY_MODIFICATION eVisibility);
    TQ_VISIBILITY_MODIFICATION GetElementVisibility(OzmElementPtr pzElement, bool* pbFound) const;
    void RemoveElementVisibility(OzmElementPtr pzElement);
    void GetVisibilitySpecifiedElement(TQ_VISIBILITY_MODIFICATION eVisibility, std::int32_t* pnElement,
                                       OzmElement*** pppzElement) const;

    /// Appends an entry, also for an element that has one. The colour may be null.
    void SetElementColor(OzmElementPtr pzElement, const OzmMaterialColor* pzColor);
    /// The entries in order, as two parallel arrays. These name the elements themselves, and skip unloaded ones.
    void GetAllElementColor(std::int32_t* piNumElement, const OzmMaterialColor*** pppzColor,
                            OzmElement*** pppzElement) const;
    void RemoveAllElementColor();

    // ---- Folders ----

    /// A camera in several folders has no parent.
    bool IsSetParentFolder() const;
    OzmAttributePtr GetParentFolder() const;
};

}  // namespace ozn
