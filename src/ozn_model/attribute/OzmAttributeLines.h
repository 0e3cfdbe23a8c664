#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "ozn/model/attribute/OzmAttribute.h"

namespace ozn {

struct OzmAttribute::Lines {
    using Record = std::array<char, OZM_LEN_EACH_RECORD_ALLOC>;
    struct Property {
        OzuString strName;
        OzuString strValue;  ///< In memory form.
    };

    /// Only a number: a slot costs nothing until it holds a record.
    std::int32_t nAllocationLength = 0;
    std::map<std::int32_t, Record> zRecords;
    std::vector<Property> zProperties;
};

}  // namespace ozn
