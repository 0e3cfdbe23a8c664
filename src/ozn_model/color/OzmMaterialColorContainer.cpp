#include <limits>
#include <numeric>

#include "ozn/model/color/OzmMaterialColor.h"
#include "ozn/utility/error/OzuGuard.h"
#include "ozn/utility/text/OzuGlobalFuncs.h"
#include "ozn_model/color/ColorKinds.h"

namespace ozn {
namespace {

using namespace color;

constexpr std::size_t kTextSizeLimit = 427;

bool st_IsInRange(const OzmMaterialColorDef& zDef) {
    const auto values = ValuesOf(zDef);
    return std::all_of(values.begin(), values.end() - 1, [](double value) { return 0 <= value && value <= 1; }) &&
           0 <= values.back() && values.back() <= KindOf(zDef)->lastLimit;
}

/// The closest of the colours that equal `zDef`; of two as close, the earlier.
OzmMaterialColor* st_FindColorInTable(const std::multimap<double, OzmMaterialColor*>& zTable,
                                      const OzmMaterialColorDef& zDef) {
    const double key = OzaGetMaterialColorHashKey(zDef);
    const auto values = ValuesOf(zDef);
    OzmMaterialColor* pzBest = nullptr;
    double bestDistance = std::numeric_limits<double>::infinity();
    const auto end = zTable.upper_bound(key + 3 * kTolerance + kTolerance);
    for (auto it = zTable.lower_bound(key - 3 * kTolerance - kTolerance); it != end; ++it) {
        const OzmMaterialColorDef& zCandidate = it->second->GetDefinition();
        if (!OzaIsEqualMaterialColor(zDef, zCandidate)) continue;
        const double distance = std::inner_product(values.begin(), values.end(), zCandidate.adValue, 0.0, std::plus(),
                                                   [](double a, double b) { return std::abs(a - b); });
        if (distance < bestDistance) {
            bestDistance = distance;
            pzBest = it->second;
        }
    }
    return pzBest;
}

}  // namespace

OzmMaterialColorContainer::~OzmMaterialColorContainer() {
    for (const auto& entry : m_zTable) delete entry.second;
}

OzmMaterialColor* OzmMaterialColorContainer::GetInstanceForRGB(const OzmMaterialColorDefRgb& zRgb) {
    return Intern(MakeDef(OZM_MATERIAL_COLOR_RGB, zRgb));
}

OzmMaterialColor* OzmMaterialColorContainer::GetInstanceForAlpha(double dAlpha) {
    return Intern(MakeDef(OZM_MATERIAL_COLOR_ALPHA, dAlpha));
}

OzmMaterialColor* OzmMaterialColorContainer::GetInstanceForRGBA(const OzmMaterialColorDefRgba& zRgba) {
    return Intern(MakeDef(OZM_MATERIAL_COLOR_RGBA, zRgba));
}

OzmMaterialColor* OzmMaterialColorContainer::GetInstanceForMaterialStrength(
    const OzmMaterialColorDefMaterialStrength& zValue) {
    return Intern(MakeDef(OZM_MATERIAL_COLOR_MAT_STRENGTH, zValue));
}

OzmMaterialColor* OzmMaterialColorContainer::GetInstanceForMaterialRGBA(const OzmMaterialColorDefMaterialRgba& zValue) {
    return Intern(MakeDef(OZM_MATERIAL_COLOR_MAT_RGBA, zValue));
}

OzmMaterialColor* OzmMaterialColorContainer::GetInstanceFor(const OzmMaterialColorDef& zDef) try {
    return KindOf(zDef) ? Intern(zDef) : nullptr;
} catch (...) {
    RethrowLogged("OzmMaterialColorContainer::GetInstanceFor");
}

OzmMaterialColor* OzmMaterialColorContainer::GetInstanceByText(const std::string& strValue) try {
    OZN_REQUIRE(strValue.size() < kTextSizeLimit, "strValue.size() < sizeof(acBuffer)");
    const char* pcEndOfHeader = oza_strchr(strValue.c_str(), ':');
    OZN_REQUIRE(pcEndOfHeader, "pcEndOfHeader != NULL");

    OzmMaterialColorDef zDef{static_cast<OzmMaterialColorType>(oza_atol(strValue.c_str())), {}};
    const Kind* pKind = KindOf(zDef);
    if (!pKind) return nullptr;

    const char* pcNext = pcEndOfHeader + 1;
    for (double& value : ValuesOf(zDef)) {
        char* pcEnd = nullptr;
        value = oza_strtod(pcNext, &pcEnd);
        OZN_REQUIRE(pcEnd != pcNext, pKind->tooFewValuesText);
        pcNext = pcEnd;
    }
    return Intern(zDef);
} catch (...) {
    RethrowLogged("OzmMaterialColorContainer::GetInstanceByText");
}

std::int32_t OzmMaterialColorContainer::GetAllInstance(std::vector<OzmMaterialColor*>* pzColors) const try {
    if (pzColors) {
        pzColors->clear();
        for (const auto& entry : m_zTable) pzColors->push_back(entry.second);
    }
    return static_cast<std::int32_t>(m_zTable.size());
} catch (...) {
    RethrowLogged("OzmMaterialColorContainer::GetAllInstance");
}

OzmMaterialColor* OzmMaterialColorContainer::Intern(const OzmMaterialColorDef& zDef) try {
    OZN_REQUIRE(st_IsInRange(zDef), KindOf(zDef)->outOfRangeText);
    if (OzmMaterialColor* pzKnown = st_FindColorInTable(m_zTable, zDef)) return pzKnown;

    OzmMaterialColorDef zClean{zDef.eType, {}};
    std::copy_n(zDef.adValue, KindOf(zDef)->count, zClean.adValue);
    auto* pzColor = new OzmMaterialColor(zClean);
    InsertColorInTable(pzColor);
    return pzColor;
} catch (...) {
    RethrowLogged(KindOf(zDef)->logName);
}

/// Takes ownership, also when it fails.
void OzmMaterialColorContainer::InsertColorInTable(OzmMaterialColor* pzColor) try {
    m_zAddresses.insert(pzColor);
    m_zTable.emplace(OzaGetMaterialColorHashKey(pzColor->GetDefinition()), pzColor);
} catch (...) {
    m_zAddresses.erase(pzColor);
    delete pzColor;
    RethrowLogged("OzmMaterialColorContainer::InsertColorInTable");
}

}  // namespace ozn
