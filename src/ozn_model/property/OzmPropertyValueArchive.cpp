/*
 * Writes property values to an OzmArchive and builds them again from it. operator<< puts out the
 * type word and leaves the rest to WritePayload; operator>> reads the word and gives it to
 * ReadPayload, which returns a new value. The two switches are a pair: each case has to read
 * exactly what its partner wrote, or everything after it in the archive is misread. Hatching
 * patterns have two forms, chosen on both sides by ar.IsUndoing().
 */
#include <limits>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/archive/OzmNurbsArchive.h"
#include "ozn/model/color/OzmMaterialColor.h"
#include "ozn/model/hatching/OzmHatchingPattern.h"
#include "ozn/model/object/OzmSingleton.h"
#include "ozn/utility/error/OzuGuard.h"
#include "ozn_model/property/PropertyPayload.h"

// A value is stored as its type word and its payload. The kinds up to 15 have no frame and cannot be skipped;
// every later kind goes into a block, so that older readers can pass over it.

namespace ozn {

namespace {

constexpr const char* kWriterName = "operator<<(OzmArchive, OzmPropertyValue)";

/// Writes an empty block, or skips a block whatever it holds.
void st_PassBlock(OzmArchive& ar) { const OzmArchiveSizeBlock zBlock(ar); }

const OzmMaterialColor* st_ReadColor(OzmArchive& ar) {
    // The stored index may stand for anything that the archive has mapped.
    const void* pAddress = ar.ReadVoidPtr();
    // The cast below checks nothing, so finding the address in the container is what shows that it
    // is a colour. Null is let through and gives a value without a colour.
    if (pAddress && !OzmSingleton::GetInstance()->GetMaterialColorContainer()->Contains(pAddress)) {
        ar.Fail(OzmArchiveException::badIndex);
    }
    return static_cast<const OzmMaterialColor*>(pAddress);
}

const OzmHatchingPattern* st_ReadPatternSymbol(OzmArchive& ar) {
    const OzmSymbolDefinable* pzSymbolDefinable = ar.ReadPointerAsSymbol();
    OZN_ASSERT(pzSymbolDefinable == NULL || pzSymbolDefinable->GetSymbolType() == OzmSymbolDefinable::HatchingPattern);
    // Gives null for a null symbol as well as for one of another class; ReadPayload then leaves
    // its record empty.
    return dynamic_cast<const OzmHatchingPattern*>(pzSymbolDefinable);
}

}  // namespace

void OzmPropertyValue::WritePayload(OzmArchive& ar) const {
    switch (GetPropertyMajorType()) {
        case OZM_PROPTYPE_TEXT:
            ar << *m_zValue.pstrText;
            break;
        case OZM_PROPTYPE_INTEGER:
            ar << m_zValue.iValue;
            break;
        case OZM_PROPTYPE_FLOATING_POINT:
            ar << m_zValue.dValue;
            break;
        case OZM_PROPTYPE_BOOL:
            ar << m_zValue.bValue;
            break;
        case OZM_PROPTYPE_FLOATING_POINT_2:
        case OZM_PROPTYPE_FLOATING_POINT_3:
        case OZM_PROPTYPE_TRANSFORMATION:
            // No count is written, since the type word already fixes it at 2, 3 or 16.
            ar.WriteArray<double>(m_zValue.adFixed, GetFixedDoubleCount(GetPropertyMajorType()));
            break;
        case OZM_PROPTYPE_FLOATING_ARRAY: {
            const HeldArray& zArray = GetShared<HeldArray>();
            // The count is stored as a signed 32-bit number, so a larger size would not survive
            // the cast.
            OZN_ASSERT(zArray.size() <= std::numeric_limits<std::int32_t>::max());
            ar << static_cast<std::int32_t>(zArray.size());
            ar.WriteArray<double>(zArray.data(), zArray.size());
            break;
        }
        case OZM_PROPTYPE_COLOR:
            ar.WriteVoidPtr(m_zValue.pColor);
            break;
        case OZM_PROPTYPE_HATCHING_PATTERN:
            if (ar.IsUndoing()) {
                const HatchingRecord& zRecord = *m_zValue.pHatchingPatternValue;
                // Stores the bare id, and 0 when there is no session: a record with id 7 and a
                // null handle goes out as 0, and the reader then attaches no session.
                ar << (zRecord.zModelSession.IsNull() ? 0 : zRecord.iId);
            } else {
                // Outside undo the pattern itself is looked up and written as a symbol; the
                // pointer is null when its session is gone.
                ar.WritePointerAsSymbol(GetHatchingPatternValue().Get());
            }
            break;
        case OZM_PROPTYPE_CURVE:
            OzaSerializeNwCurve(ar, GetCurveValue());
            break;
        case OZM_PROPTYPE_SURFACE:
            OzaSerializeNfSurface(ar, GetSurfaceValue());
            break;
        case OZM_PROPTYPE_POLYGON_SET:
            ar << *GetDefaultPolygonSetValue();
            break;
        case OZM_PROPTYPE_INTEGER_64: {
            // Lives until the closing brace of this case, so the number is written inside the
            // block.
            const OzmArchiveSizeBlock zBlock(ar);
            ar << m_zValue.iValue64;
            break;
        }
        case OZM_PROPTYPE_CANCELLED:
            st_PassBlock(ar);
            break;
        case OZM_PROPTYPE_INVALID:
            // Must not return, or control would run on into the default case.
            ThrowRuntimeError("Invalid property type");
        default:
            // The type word is already in the archive, so a block has to follow it: the reader's
            // default case expects one to pass over.
            OzuErrorLog::ErrorPush(kWriterName, 0, "Invalid property value");
            st_PassBlock(ar);
            break;
    }
}

// Returns a complete value or throws, so operator>> changes its target only after the whole
// payload has been read.
OzmPropertyValue OzmPropertyValue::ReadPayload(OzmArchive& ar, OzmEnumPropertyType eType) {
    switch (eType.GetMajorType()) {
        case OZM_PROPTYPE_TEXT: {
            // The string belongs to zText before it is filled, so that a failing read does not
            // leak it.
            OzmPropertyValue zText(eType, Payload{.pstrText = new OzuString});
            ar >> *zText.m_zValue.pstrText;
            return zText;
        }
        case OZM_PROPTYPE_INTEGER:
            return {eType, Payload{.iValue = ar.ReadValue<std::int32_t>()}};
        case OZM_PROPTYPE_FLOATING_POINT:
            return {eType, Payload{.dValue = ar.ReadValue<double>()}};
        case OZM_PROPTYPE_BOOL:
            return {eType, Payload{.bValue = ar.ReadValue<bool>()}};
        case OZM_PROPTYPE_FLOATING_POINT_2:
        case OZM_PROPTYPE_FLOATING_POINT_3:
        case OZM_PROPTYPE_TRANSFORMATION: {
            // Sized for the largest fixed kind, 16 doubles. A FLOATING_POINT_3 fills the first 3,
            // and the constructor copies only those, so the rest may stay uninitialised.
            double adValue[GetFixedDoubleCount(OZM_PROPTYPE_TRANSFORMATION)];
            ar.ReadArray<double>(adValue, GetFixedDoubleCount(eType.GetMajorType()));
            return {adValue, eType};
        }
        case OZM_PROPTYPE_FLOATING_ARRAY: {
            HeldArray zArray;
            ar.ReadArray<double>(zArray, ar.ReadCount<std::int32_t>());
            return MakeShared(eType, std::move(zArray));
        }
        case OZM_PROPTYPE_COLOR:
            return {eType, Payload{.pColor = st_ReadColor(ar)}};
        case OZM_PROPTYPE_HATCHING_PATTERN: {
            HatchingRecord zRecord;
            if (ar.IsUndoing()) {
                // No lookup: the same step may bring the pattern back only after this value.
                ar >> zRecord.iId;
                // Only the id was stored, so the session comes from the archive; an id of 0 stands
                // for no pattern and gets none.
                if (zRecord.iId != 0) zRecord.zModelSession = ar.GetModelSession();
            } else if (const OzmHatchingPattern* pzPattern = st_ReadPatternSymbol(ar);
                       pzPattern && pzPattern->IsValid()) {
                // Reached only for a valid pattern; otherwise the record keeps its id of 0 and the
                // value still has the hatching type.
                zRecord = {pzPattern->GetId(), pzPattern->GetModelSession()};
            }
            return {eType, Payload{.pHatchingPatternValue = new HatchingRecord(std::move(zRecord))}};
        }
        case OZM_PROPTYPE_CURVE:
            return MakeShared(eType, OzmAutoNwCurvPtr(OzaDeserializeNwCurve(ar)));
        case OZM_PROPTYPE_SURFACE:
            return MakeShared(eType, OzmAutoNfSurfPtr(OzaDeserializeNfSurface(ar)));
        case OZM_PROPTYPE_POLYGON_SET: {
            // Filled before it goes into the shared block, where it is reachable only as const.
            auto pzPolySet = std::make_unique<OzmDefaultPolygonSet>();
            ar >> *pzPolySet;
            return MakeShared(eType, std::move(pzPolySet));
        }
        case OZM_PROPTYPE_INTEGER_64: {
            Payload zValue{};
            {
                // The inner braces end the block before the value is returned, with the number
                // read inside it.
                const OzmArchiveSizeBlock zBlock(ar);
                ar >> zValue.iValue64;
            }
            return {eType, zValue};
        }
        case OZM_PROPTYPE_CANCELLED:
            st_PassBlock(ar);
            return {eType, Payload{}};
        case OZM_PROPTYPE_INVALID:
            // No writer stores this kind, and no value of it could be stored or undone again: it reads as nothing,
            // like a kind that this reader does not know.
        default:
            st_PassBlock(ar);
            return {};
    }
}

OzmArchive& operator<<(OzmArchive& ar, const OzmPropertyValue& zValue) try {
    // Writes the full type and not just the major one, so that a point and a direction, both
    // FLOATING_POINT_3, can be told apart after reading. m_iCode is not written.
    ar << zValue.m_eType.GetValue();
    zValue.WritePayload(ar);
    return ar;
} catch (...) {
    RethrowLogged(kWriterName);
}

OzmArchive& operator>>(OzmArchive& ar, OzmPropertyValue& zValue) try {
    // The type word is read while the arguments are evaluated, hence before ReadPayload touches
    // the payload.
    zValue = OzmPropertyValue::ReadPayload(ar, ar.ReadValue<std::uint32_t>());
    return ar;
} catch (...) {
    RethrowLogged("operator>>(OzmArchive, OzmPropertyValue)");
}

}  // namespace ozn
