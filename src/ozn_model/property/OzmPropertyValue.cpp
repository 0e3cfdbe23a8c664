/*
 * Holds one property value as a type in m_eType and a payload in m_zValue that is read according
 * to that type. Numbers, booleans and colour pointers sit in the payload itself; text, fixed-size
 * vectors and hatching records are heap objects of one value; arrays, curves, surfaces and polygon
 * sets lie in a counted block that copies share. Constructors and setters fill the payload, the
 * copy constructor duplicates or shares it and CleanUp releases it, so their switches must agree
 * on each kind.
 */
#include "ozn/model/property/OzmPropertyValue.h"

#include <cstring>

#include "ozn/model/hatching/OzmHatchingPatternContainer.h"
#include "ozn/model/session/OzmModelSession.h"
#include "ozn/utility/error/OzuGuard.h"
#include "ozn_model/property/PropertyPayload.h"
#include "ozn_utility/error/OutOfMemory.h"

namespace ozn {

// Whatever does not fit into the payload word is kept behind a pointer; a further field or a wider
// payload member would break this size.
static_assert(sizeof(OzmPropertyValue) == 16, "a model holds very many values");

namespace {

// The length follows from the major type: a FLOATING_POINT_3 moves 3 * 8 = 24 bytes. memmove
// allows source and target to be the same array, as when the pointer from GetFloatingPoint3Value
// is passed back to the setter.
void st_CopyFixed(OzmEnumPropertyType eType, const double* adValue, double* adTarget) {
    OZN_ASSERT(adValue != NULL);
    std::memmove(adTarget, adValue, GetFixedDoubleCount(eType.GetMajorType()) * sizeof(double));
}

double* st_NewFixed(OzmEnumPropertyType eType, const double* adValue) {
    const std::size_t nCount = GetFixedDoubleCount(eType.GetMajorType());
    // A count of 0 marks a kind without a fixed size, such as text.
    OZN_REQUIRE(nCount != 0, "GetPropertyMajorType() == OZM_PROPTYPE_FLOATING_POINT_3");
    // Owned here until the numbers are copied, so that an error frees the array; after release()
    // it belongs to the payload, and CleanUp deletes it with delete[].
    auto adCopy = std::make_unique<double[]>(nCount);
    st_CopyFixed(eType, adValue, adCopy.get());
    return adCopy.release();
}

}  // namespace

OzmPropertyValue::OzmPropertyValue(const OzuString& strValue)
    : m_eType(OZM_PROPTYPE_TEXT), m_zValue{.pstrText = new OzuString(strValue)} {}

OzmPropertyValue::OzmPropertyValue(const double* adValue, OzmEnumPropertyType eType) try
    : m_eType(eType), m_zValue{.adFixed = st_NewFixed(eType, adValue)} {
} catch (...) {
    RethrowLogged("OzmPropertyValue::OzmPropertyValue");
}

// The type goes to the setter as an argument because m_eType does not hold it yet; the setter
// checks it and then replaces the whole value.
OzmPropertyValue::OzmPropertyValue(const double* adValue, std::uint32_t nCount, OzmEnumPropertyType eType) {
    SetFloatingPointArrayImpl(adValue, nCount, eType);
}

OzmPropertyValue::OzmPropertyValue(const _nw_curv* pzNbs, OzmEnumPropertyType eType) { SetCurveImpl(pzNbs, eType); }

OzmPropertyValue::OzmPropertyValue(const _nf_surf* pzNbf) { SetSurfaceValue(pzNbf); }

OzmPropertyValue::OzmPropertyValue(const OzmDefaultPolygonSet* pzPolySet) { SetDefaultPolygonSetValue(pzPolySet); }

// Keeps the pointer without copying the colour, and CleanUp does not delete it, so the colour has
// to outlive the value and its copies.
OzmPropertyValue::OzmPropertyValue(const OzmMaterialColor* pColor)
    : m_eType(OZM_PROPTYPE_COLOR), m_zValue{.pColor = pColor} {
    OZN_ASSERT(pColor != NULL);
}

// Records the pattern's id and session, not the pattern itself; GetHatchingPatternValue looks the
// pattern up again on each call.
OzmPropertyValue::OzmPropertyValue(const OzmHatchingPatternPtr& pHatchingPattern)
    : m_eType(OZM_PROPTYPE_HATCHING_PATTERN) {
    OZN_ASSERT(!pHatchingPattern.IsNull() && pHatchingPattern->IsValid());
    m_zValue.pHatchingPatternValue = new HatchingRecord{pHatchingPattern->GetId(), pHatchingPattern->GetModelSession()};
}

OzmPropertyValue OzmPropertyValue::MakeCancelled() { return {OZM_PROPTYPE_CANCELLED, Payload{}}; }

// Takes over all members first, so inside the switch m_zValue still points to the other value's
// payload, which is then cloned or counted. If an allocation throws, the destructor does not run
// for this unfinished object, and the other value keeps its payload. A shared block only gains an
// owner: nShare goes from 1 to 2. That is enough because the held object is const.
OzmPropertyValue::OzmPropertyValue(const OzmPropertyValue& zOther) try
    : m_iCode(zOther.m_iCode), m_eType(zOther.m_eType), m_zValue(zOther.m_zValue) {
    switch (GetPropertyMajorType()) {
        case OZM_PROPTYPE_TEXT:
            m_zValue.pstrText = new OzuString(*m_zValue.pstrText);
            break;
        case OZM_PROPTYPE_FLOATING_POINT_2:
        case OZM_PROPTYPE_FLOATING_POINT_3:
        case OZM_PROPTYPE_TRANSFORMATION:
            m_zValue.adFixed = st_NewFixed(m_eType, m_zValue.adFixed);
            break;
        case OZM_PROPTYPE_HATCHING_PATTERN:
            m_zValue.pHatchingPatternValue = new HatchingRecord(*m_zValue.pHatchingPatternValue);
            break;
        case OZM_PROPTYPE_FLOATING_ARRAY:
        case OZM_PROPTYPE_CURVE:
        case OZM_PROPTYPE_SURFACE:
        case OZM_PROPTYPE_POLYGON_SET:
            ++m_zValue.pShared->nShare;
            break;
        default:
            break;
    }
} catch (...) {
    RethrowLogged("OzmPropertyValue::operator=");
}

// Copies first and then moves the copy in, so a failed copy leaves this value as it was, and
// self-assignment works. The temporary must bind to the move assignment; otherwise this line would
// call itself without end.
OzmPropertyValue& OzmPropertyValue::operator=(const OzmPropertyValue& zOther) {
    return *this = OzmPropertyValue(zOther);
}

// Mirrors the copy constructor: a kind that is cloned there is deleted here, and a kind that is
// counted there gives back one share, the last owner deleting the block. Type and payload are then
// cleared together, so that no type is left describing a released pointer.
void OzmPropertyValue::CleanUp() noexcept {
    switch (GetPropertyMajorType()) {
        case OZM_PROPTYPE_TEXT:
            delete m_zValue.pstrText;
            break;
        case OZM_PROPTYPE_FLOATING_POINT_2:
        case OZM_PROPTYPE_FLOATING_POINT_3:
        case OZM_PROPTYPE_TRANSFORMATION:
            delete[] m_zValue.adFixed;
            break;
        case OZM_PROPTYPE_HATCHING_PATTERN:
            delete m_zValue.pHatchingPatternValue;
            break;
        case OZM_PROPTYPE_FLOATING_ARRAY:
        case OZM_PROPTYPE_CURVE:
        case OZM_PROPTYPE_SURFACE:
        case OZM_PROPTYPE_POLYGON_SET:
            if (--m_zValue.pShared->nShare == 0) delete m_zValue.pShared;
            break;
        default:
            break;
    }
    m_eType = {};
    m_zValue = {};
}

bool OzmPropertyValue::GetBoolValue() const {
    OZN_ASSERT(GetPropertyMajorType() == OZM_PROPTYPE_BOOL);
    return m_zValue.bValue;
}

// Like the other scalar setters, it writes the payload in place and leaves m_eType alone, so the
// value must already be of this kind.
void OzmPropertyValue::SetBoolValue(bool bValue) {
    OZN_ASSERT(GetPropertyMajorType() == OZM_PROPTYPE_BOOL);
    m_zValue.bValue = bValue;
}

std::int32_t OzmPropertyValue::GetIntegerValue() const {
    OZN_ASSERT(GetPropertyMajorType() == OZM_PROPTYPE_INTEGER);
    return m_zValue.iValue;
}

void OzmPropertyValue::SetIntegerValue(std::int32_t iValue) {
    OZN_ASSERT(GetPropertyMajorType() == OZM_PROPTYPE_INTEGER);
    m_zValue.iValue = iValue;
}

std::int64_t OzmPropertyValue::GetInteger64Value() const {
    OZN_ASSERT(GetPropertyMajorType() == OZM_PROPTYPE_INTEGER_64);
    return m_zValue.iValue64;
}

void OzmPropertyValue::SetInteger64Value(std::int64_t iValue) {
    OZN_ASSERT(GetPropertyMajorType() == OZM_PROPTYPE_INTEGER_64);
    m_zValue.iValue64 = iValue;
}

double OzmPropertyValue::GetFloatingPointValue() const {
    OZN_ASSERT(GetPropertyMajorType() == OZM_PROPTYPE_FLOATING_POINT);
    return m_zValue.dValue;
}

void OzmPropertyValue::SetFloatingPointValue(double dValue) {
    OZN_ASSERT(GetPropertyMajorType() == OZM_PROPTYPE_FLOATING_POINT);
    m_zValue.dValue = dValue;
}

// Can be null: neither SetColorValue nor reading from an archive rules that out.
const OzmMaterialColor* OzmPropertyValue::GetColorValue() const {
    OZN_ASSERT(GetPropertyMajorType() == OZM_PROPTYPE_COLOR);
    return m_zValue.pColor;
}

void OzmPropertyValue::SetColorValue(const OzmMaterialColor* pColor) {
    OZN_ASSERT(GetPropertyMajorType() == OZM_PROPTYPE_COLOR);
    m_zValue.pColor = pColor;
}

// The reference leads into the string that this value owns. SetTextValue assigns to that same
// string, so a reference taken earlier then shows the new text.
const OzuString& OzmPropertyValue::GetTextValue() const {
    OZN_ASSERT(GetPropertyMajorType() == OZM_PROPTYPE_TEXT);
    return *m_zValue.pstrText;
}

void OzmPropertyValue::SetTextValue(const OzuString& strValue) {
    OZN_ASSERT(GetPropertyMajorType() == OZM_PROPTYPE_TEXT);
    *m_zValue.pstrText = strValue;
}

const double* OzmPropertyValue::GetFloatingPoint2Value() const {
    OZN_ASSERT(GetPropertyMajorType() == OZM_PROPTYPE_FLOATING_POINT_2);
    return m_zValue.adFixed;
}

void OzmPropertyValue::SetFloatingPoint2Value(const double* adValue) {
    OZN_ASSERT(GetPropertyMajorType() == OZM_PROPTYPE_FLOATING_POINT_2);
    st_CopyFixed(m_eType, adValue, m_zValue.adFixed);
}

const double* OzmPropertyValue::GetFloatingPoint3Value() const {
    OZN_ASSERT(GetPropertyMajorType() == OZM_PROPTYPE_FLOATING_POINT_3);
    return m_zValue.adFixed;
}

void OzmPropertyValue::SetFloatingPoint3Value(const double* adValue) {
    OZN_ASSERT(GetPropertyMajorType() == OZM_PROPTYPE_FLOATING_POINT_3);
    st_CopyFixed(m_eType, adValue, m_zValue.adFixed);
}

const double* OzmPropertyValue::GetTransformationValue() const {
    OZN_ASSERT(GetPropertyMajorType() == OZM_PROPTYPE_TRANSFORMATION);
    return m_zValue.adFixed;
}

void OzmPropertyValue::SetTransformationValue(const double* adValue) {
    OZN_ASSERT(GetPropertyMajorType() == OZM_PROPTYPE_TRANSFORMATION);
    st_CopyFixed(m_eType, adValue, m_zValue.adFixed);
}

// Points into the shared block, so it stays valid only while some value still holds that block.
// For an empty array it may be null; take the length from GetFloatingPointArraySize.
const double* OzmPropertyValue::GetFloatingPointArrayValue() const {
    OZN_ASSERT(GetPropertyMajorType() == OZM_PROPTYPE_FLOATING_ARRAY);
    return GetShared<HeldArray>().data();
}

std::uint32_t OzmPropertyValue::GetFloatingPointArraySize() const {
    OZN_ASSERT(GetPropertyMajorType() == OZM_PROPTYPE_FLOATING_ARRAY);
    return static_cast<std::uint32_t>(GetShared<HeldArray>().size());
}

// Passing m_eType on keeps the exact type, so a POINT_ARRAY remains one.
void OzmPropertyValue::SetFloatingPointArrayValue(const double* adValue, std::uint32_t nCount) {
    SetFloatingPointArrayImpl(adValue, nCount, m_eType);
}

void OzmPropertyValue::SetFloatingPointArrayImpl(const double* adValue, std::uint32_t nCount,
                                                 OzmEnumPropertyType eType) try {
    OZN_REQUIRE(eType.GetMajorType() == OZM_PROPTYPE_FLOATING_ARRAY,
                "GetPropertyMajorType() == OZM_PROPTYPE_FLOATING_ARRAY");
    // Null is accepted together with a count of 0 and gives an empty array. The new block is
    // complete before the old one is given up, so adValue may point into this value's own array,
    // and copies that share the old block keep their numbers.
    OZN_ASSERT(nCount == 0 || adValue != NULL);
    *this = MakeShared(eType, HeldArray(adValue, adValue + nCount));
} catch (...) {
    RethrowLogged("OzmPropertyValue::SetFloatingPointArrayImpl");
}

OzmHatchingPatternPtr OzmPropertyValue::GetHatchingPatternValue() const {
    OZN_ASSERT(GetPropertyMajorType() == OZM_PROPTYPE_HATCHING_PATTERN);
    // The id means something only within its session, so without a session the result is null and
    // no lookup takes place.
    const HatchingRecord& zRecord = *m_zValue.pHatchingPatternValue;
    const OzmModelSession* pzSession = zRecord.zModelSession.Get();
    return pzSession ? pzSession->GetHatchingPatternContainer().FindHatchingPattern(zRecord.iId) : nullptr;
}

// Can overwrite the record in place because copies of a value have records of their own.
void OzmPropertyValue::SetHatchingPatternValue(const OzmHatchingPatternPtr& pzHatchingPattern) {
    OZN_ASSERT(GetPropertyMajorType() == OZM_PROPTYPE_HATCHING_PATTERN);
    OZN_ASSERT(!pzHatchingPattern.IsNull() && pzHatchingPattern->IsValid());
    *m_zValue.pHatchingPatternValue = {pzHatchingPattern->GetId(), pzHatchingPattern->GetModelSession()};
}

const _nw_curv* OzmPropertyValue::GetCurveValue() const {
    OZN_ASSERT(GetPropertyMajorType() == OZM_PROPTYPE_CURVE);
    return GetShared<OzmAutoNwCurvPtr>();
}

void OzmPropertyValue::SetCurveValue(const _nw_curv* pzNbs) { SetCurveImpl(pzNbs, m_eType); }

void OzmPropertyValue::SetCurveImpl(const _nw_curv* pzNbs, OzmEnumPropertyType eType) try {
    OZN_REQUIRE(eType.GetMajorType() == OZM_PROPTYPE_CURVE, "GetPropertyMajorType() == OZM_PROPTYPE_CURVE");
    // Owns the copy until MakeShared takes it over. The status is checked before the assignment,
    // so the old curve is given up only for a finished copy.
    OzmAutoNwCurvPtr pzCopy;
    RequireNurbs(nwCpyNbs(pzNbs, &pzCopy), "nwCpyNbs");
    *this = MakeShared(eType, std::move(pzCopy));
} catch (...) {
    RethrowLogged("OzmPropertyValue::SetCurveImpl");
}

const _nf_surf* OzmPropertyValue::GetSurfaceValue() const {
    OZN_ASSERT(GetPropertyMajorType() == OZM_PROPTYPE_SURFACE);
    return GetShared<OzmAutoNfSurfPtr>();
}

// Does not look at the present kind: whatever the value held before, it becomes a surface. The
// constructor relies on this, as its value has no type yet.
void OzmPropertyValue::SetSurfaceValue(const _nf_surf* pzNbf) try {
    OzmAutoNfSurfPtr pzCopy;
    RequireNurbs(nfCpyNbf(pzNbf, &pzCopy), "nfCpyNbf");
    *this = MakeShared(OZM_PROPTYPE_SURFACE, std::move(pzCopy));
} catch (...) {
    RethrowLogged("OzmPropertyValue::SetSurfaceImpl");
}

const OzmDefaultPolygonSet* OzmPropertyValue::GetDefaultPolygonSetValue() const {
    OZN_ASSERT(GetPropertyMajorType() == OZM_PROPTYPE_POLYGON_SET);
    return GetShared<HeldPolygonSet>().get();
}

// Clones the caller's set, which stays with the caller, and like SetSurfaceValue turns a value of
// any kind into this one.
void OzmPropertyValue::SetDefaultPolygonSetValue(const OzmDefaultPolygonSet* pzPolySet) try {
    OZN_ASSERT(pzPolySet != NULL);
    *this = MakeShared(OZM_PROPTYPE_POLYGON_SET, HeldPolygonSet(pzPolySet->CreateClone()));
} catch (...) {
    RethrowLogged("OzmPropertyValue::SetDefaultPolygonSetImpl");
}

}  // namespace ozn
