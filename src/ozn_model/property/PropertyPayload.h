#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "ozn/model/brep/geometry/OzmNurbsValue.h"
#include "ozn/model/polygon/OzmDefaultPolygonSet.h"
#include "ozn/model/property/OzmPropertyValue.h"
#include "ozn/model/session/OzmSessionHandle.h"

// What an OzmPropertyValue points to.

namespace ozn {

// A shared block holds one of these, an OzmAutoNwCurvPtr or an OzmAutoNfSurfPtr.
using HeldArray = std::vector<double>;
using HeldPolygonSet = std::unique_ptr<OzmDefaultPolygonSet>;

/// The number of doubles in a value of fixed size; 0 for the other kinds.
constexpr std::size_t GetFixedDoubleCount(OzmPropertyType eMajorType) {
    switch (eMajorType) {
        case OZM_PROPTYPE_FLOATING_POINT_2:
            return 2;
        case OZM_PROPTYPE_FLOATING_POINT_3:
            return 3;
        case OZM_PROPTYPE_TRANSFORMATION:
            return 16;
        default:
            return 0;
    }
}

struct OzmPropertyValue::HatchingRecord {
    std::int32_t iId = 0;
    OzmSessionHandle zModelSession;
};

struct OzmPropertyValue::SharedBlock {
    virtual ~SharedBlock() = default;

    std::size_t nShare = 1;
};

template <class Held>
struct OzmPropertyValue::SharedBlockOf final : SharedBlock {
    explicit SharedBlockOf(Held zObject) : zHeld(std::move(zObject)) {}

    const Held zHeld;
};

template <class Held>
OzmPropertyValue OzmPropertyValue::MakeShared(OzmEnumPropertyType eType, Held zHeld) {
    return {eType, Payload{.pShared = new SharedBlockOf<Held>(std::move(zHeld))}};
}

template <class Held>
const Held& OzmPropertyValue::GetShared() const {
    return static_cast<const SharedBlockOf<Held>*>(m_zValue.pShared)->zHeld;
}

}  // namespace ozn
