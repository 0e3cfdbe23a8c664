/*
 * Creates cameras and reads and changes their stored view. The flags, rotation and vector sit in
 * five data lines found by position; the name, target, view field and zoom sit in property lines
 * found by key. CreateCamera writes all five data lines at once, and the matching getters and
 * setters rely on that, since they address lines by fixed index. Property lines may be absent,
 * which the getters report by returning false or, for view field and zoom, by giving -1.
 */
#include "ozn/attribute/presentation/OzmCamera.h"

#include <array>
#include <optional>

#include "ozn/model/attribute/OzmAttributeRyl2PropertyUtil.h"
#include "ozn/model/element/OzmElementOwner.h"
#include "ozn/model/session/OzmModelSession.h"
#include "ozn_attribute/functions/AttributeAccess.h"
#include "ozn_model/attribute/OzmAttributeText.h"

namespace ozn {
namespace {

constexpr std::int32_t kFlagsLine = 0;
constexpr std::int32_t kFirstRotationLine = 1;
constexpr std::int32_t kVectorLine = 4;

constexpr char kNameKey[] = "ID";
constexpr char kTargetKey[] = "TARGET";
constexpr char kViewFieldKey[] = "VIEW_FIELD";
constexpr char kZoomKey[] = "ZOOM";

// Serves as answer and as stored value: the getters report it for a missing line, and the
// one-direction zoom setters write it for the other direction.
constexpr double kNotGiven = -1.0;

// Both numbers share one data line, so neither can be written without the other.
struct Flags {
    std::int32_t bActive;
    std::int32_t iCameraType;
};

std::string st_FormatFlags(const Flags& zFlags) {
    return FormatIntegerField(zFlags.bActive) + FormatIntegerField(zFlags.iCameraType);
}

Flags st_ReadFlags(const OzmAttribute& zCamera) {
    const std::string strLine = zCamera.GetRyl2DataAt(kFlagsLine);
    OzmAttributeNumberReader zReader(strLine, 2);
    // Braces evaluate their items from left to right, which keeps the two reads in the order
    // st_FormatFlags wrote them. As arguments of a plain function call their order would not be
    // fixed.
    return {zReader.ReadInteger(), zReader.ReadInteger()};
}

std::string st_FormatTriple(const double* adValue) { return FormatRealFields({adValue, 3}); }

template <std::size_t n>
std::array<double, n> st_ParseReals(const std::string& strText) {
    OzmAttributeNumberReader zReader(strText, n);
    std::array<double, n> zValues;
    for (double& dValue : zValues) dValue = zReader.ReadReal();
    return zValues;
}

void st_ParseTriple(const std::string& strText, double* adValue) {
    // All three numbers are read before the copy, so a failed read leaves the caller's array as it
    // was. The temporary array lives to the end of this statement, so its data pointer stays
    // valid.
    std::copy_n(st_ParseReals<3>(strText).data(), 3, adValue);
}

void st_SetCameraProperty(OzmAttribute& zCamera, const char* acKey, const std::string& strValue) try {
    constexpr auto eMode = OzmAttributeRyl2PropertyUtil::SINGLE_LINE;
    OZN_REQUIRE(zCamera.GetAttributeType() == TQ_CAMERA, "invalid type");
    zCamera.PreChange();  // Property lines do not announce their changes.
    // The first line with the key is overwritten in place, and a new line is added only if there
    // is none. Setting a name twice on a new camera thus leaves one ID line.
    for (std::int32_t i = 0; i < zCamera.GetRyl2PropertyLength(); ++i) {
        if (GetLineKey(zCamera, i) == acKey) return zCamera.SetRyl2PropertyAt(i, acKey, strValue.c_str(), eMode);
    }
    zCamera.AddRyl2Property(acKey, strValue.c_str(), eMode);
} catch (...) {
    RethrowLogged("st_SetCameraProperty");
}

// No value means the line is absent, which differs from a line with an empty text. With several
// lines of one key the first counts, the same one st_SetCameraProperty replaces.
std::optional<std::string> st_GetCameraProperty(const OzmAttribute& zCamera, const char* acKey) {
    OZN_REQUIRE(zCamera.GetAttributeType() == TQ_CAMERA, "invalid type");
    const std::vector<std::string> zValues = GetLineValues(zCamera, acKey);
    if (zValues.empty()) return std::nullopt;
    return zValues.front();
}

// Both widths share one line, so each call replaces the pair.
void st_SetZoom(OzmAttribute& zCamera, double dWidthHorizontal, double dWidthVertical) {
    st_SetCameraProperty(zCamera, kZoomKey, FormatRealFields(std::array{dWidthHorizontal, dWidthVertical}));
}

}  // namespace

OzmCamera::OzmCamera(OzmAttributePtr pzAttribute)
    : OzmAttributeFacade(std::move(pzAttribute), TQ_CAMERA, "TQ_CAMERA") {}

OzmAttributePtr OzmCamera::CreateCamera(OzmModelSessionPtr pzModel, std::int32_t bActive, std::int32_t iCameraType,
                                        const double adRotation[3][3], const double adVector[3]) try {
    OZN_ASSERT(!pzModel.IsNull());
    OZN_REQUIRE(adRotation, "adRotation != NULL");
    OZN_REQUIRE(adVector, "adVector != NULL");
    OzmAttributePtr pzCamera = CreateAttributeOfType(*pzModel->GetAttributeOwner(), TQ_CAMERA);
    // Both flags are reduced to 0 or 1, so a bActive of 7 is stored as 1.
    pzCamera->AddRyl2Data({st_FormatFlags({bActive != 0, iCameraType != 0}), st_FormatTriple(adRotation[0]),
                           st_FormatTriple(adRotation[1]), st_FormatTriple(adRotation[2]), st_FormatTriple(adVector)});
    return pzCamera;
} catch (...) {
    RethrowLogged("OzmCamera::CreateCamera");
}

// ---- Data lines ----

void OzmCamera::GetActiveFlag(std::int32_t* pbActive) const try {
    OZN_REQUIRE(pbActive, "pbActive != NULL");
    *pbActive = st_ReadFlags(GetAttribute()).bActive;
} catch (...) {
    RethrowLogged("OzmCamera::GetActiveFlag");
}

void OzmCamera::SetActiveFlag(std::int32_t bActive) try {
    // The other flag is read back before the shared line is rewritten. A line holding 1 and 1
    // becomes 0 and 1 after SetActiveFlag(0).
    Flags zFlags{bActive != 0, 0};
    GetCameraType(&zFlags.iCameraType);
    GetAttribute().SetRyl2DataAt(kFlagsLine, st_FormatFlags(zFlags));
} catch (...) {
    RethrowLogged("OzmCamera::SetActiveFlag");
}

void OzmCamera::GetCameraType(std::int32_t* piCameraType) const try {
    OZN_REQUIRE(piCameraType, "piCameraType != NULL");
    *piCameraType = st_ReadFlags(GetAttribute()).iCameraType;
} catch (...) {
    RethrowLogged("OzmCamera::GetCameraType");
}

void OzmCamera::SetCameraType(std::int32_t iCameraType) try {
    Flags zFlags{0, iCameraType != 0};
    GetActiveFlag(&zFlags.bActive);
    GetAttribute().SetRyl2DataAt(kFlagsLine, st_FormatFlags(zFlags));
} catch (...) {
    RethrowLogged("OzmCamera::SetCameraType");
}

// Rows are delivered one by one, so a failure in the third leaves the first two already
// overwritten.
void OzmCamera::GetRotationMatrix(double adRotation[3][3]) const try {
    OZN_REQUIRE(adRotation, "adRotation != NULL");
    for (std::int32_t i = 0; i < 3; ++i) {
        st_ParseTriple(GetAttribute().GetRyl2DataAt(kFirstRotationLine + i), adRotation[i]);
    }
} catch (...) {
    RethrowLogged("OzmCamera::GetRotationMatrix");
}

void OzmCamera::SetRotationMatrix(const double adRotation[3][3]) try {
    OZN_REQUIRE(adRotation, "adRotation != NULL");
    for (std::int32_t i = 0; i < 3; ++i) {
        GetAttribute().SetRyl2DataAt(kFirstRotationLine + i, st_FormatTriple(adRotation[i]));
    }
} catch (...) {
    RethrowLogged("OzmCamera::SetRotationMatrix");
}

void OzmCamera::GetTransformationVector(double adVector[3]) const try {
    OZN_REQUIRE(adVector, "adVector != NULL");
    st_ParseTriple(GetAttribute().GetRyl2DataAt(kVectorLine), adVector);
} catch (...) {
    RethrowLogged("OzmCamera::GetTransformationVector");
}

void OzmCamera::SetTransformationVector(const double adVector[3]) try {
    OZN_REQUIRE(adVector, "adVector != NULL");
    GetAttribute().SetRyl2DataAt(kVectorLine, st_FormatTriple(adVector));
} catch (...) {
    RethrowLogged("OzmCamera::SetTransformationVector");
}

// ---- Property lines ----

void OzmCamera::SetName(const std::string& strName) try {
    st_SetCameraProperty(GetAttribute(), kNameKey, strName);
} catch (...) {
    RethrowLogged("OzmCamera::SetName");
}

bool OzmCamera::GetName(std::string* pstrName) const try {
    const auto strName = st_GetCameraProperty(GetAttribute(), kNameKey);
    // A null pstrName asks only whether there is a name; without one the caller's string is
    // unchanged.
    if (strName && pstrName) *pstrName = *strName;
    return strName.has_value();
} catch (...) {
    RethrowLogged("OzmCamera::GetName");
}

void OzmCamera::SetTarget(const double adTarget[3]) try {
    OZN_REQUIRE(adTarget, "adTarget != NULL");
    st_SetCameraProperty(GetAttribute(), kTargetKey, st_FormatTriple(adTarget));
} catch (...) {
    RethrowLogged("OzmCamera::SetTarget");
}

bool OzmCamera::GetTarget(double adTarget[3]) const try {
    OZN_REQUIRE(adTarget, "adTarget != NULL");
    const auto strTarget = st_GetCameraProperty(GetAttribute(), kTargetKey);
    // Without a target the array keeps its contents, so the return value must be checked.
    if (strTarget) st_ParseTriple(*strTarget, adTarget);
    return strTarget.has_value();
} catch (...) {
    RethrowLogged("OzmCamera::GetTarget");
}

void OzmCamera::SetViewField(double dAngle) try {
    st_SetCameraProperty(GetAttribute(), kViewFieldKey, FormatRealFields(std::array{dAngle}));
} catch (...) {
    RethrowLogged("OzmCamera::SetViewField");
}

void OzmCamera::GetViewField(double* pdAngle) const try {
    OZN_REQUIRE(pdAngle, "pdAngle != NULL");
    *pdAngle = kNotGiven;
    // The output is already -1 here, which is also what the caller holds if the number cannot be
    // read.
    if (const auto strAngle = st_GetCameraProperty(GetAttribute(), kViewFieldKey)) {
        *pdAngle = st_ParseReals<1>(*strAngle)[0];
    }
} catch (...) {
    RethrowLogged("OzmCamera::GetViewField");
}

// Drops a vertical width set before: after SetZoomHorizontal(5) the stored pair is 5 and -1.
// SetZoom2Dir is the way to store both.
void OzmCamera::SetZoomHorizontal(double dWidth) try { st_SetZoom(GetAttribute(), dWidth, kNotGiven); } catch (...) {
    RethrowLogged("OzmCamera::SetZoomHorizontal");
}

void OzmCamera::SetZoomVertical(double dWidth) try { st_SetZoom(GetAttribute(), kNotGiven, dWidth); } catch (...) {
    RethrowLogged("OzmCamera::SetZoomVertical");
}

void OzmCamera::SetZoom2Dir(double dWidthHorizontal, double dWidthVertical) try {
    st_SetZoom(GetAttribute(), dWidthHorizontal, dWidthVertical);
} catch (...) {
    RethrowLogged("OzmCamera::SetZoom2Dir");
}

void OzmCamera::GetZoom(double* pdWidthHorizontal, double* pdWidthVertical) const try {
    OZN_REQUIRE(pdWidthHorizontal, "pdWidthHorizontal != NULL");
    OZN_REQUIRE(pdWidthVertical, "pdWidthVertical != NULL");
    *pdWidthHorizontal = *pdWidthVertical = kNotGiven;
    if (const auto strZoom = st_GetCameraProperty(GetAttribute(), kZoomKey)) {
        // Both numbers are read before either output changes, so a failed read leaves both at -1.
        const std::array<double, 2> zWidths = st_ParseReals<2>(*strZoom);
        *pdWidthHorizontal = zWidths[0];
        *pdWidthVertical = zWidths[1];
    }
} catch (...) {
    RethrowLogged("OzmCamera::GetZoom");
}

}  // namespace ozn
