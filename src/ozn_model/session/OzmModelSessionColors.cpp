#include <algorithm>

#include "ozn/model/session/OzmModelSession.h"
#include "ozn/utility/error/OzuGuard.h"

namespace ozn {

OzmMaterialColor* OzmModelSession::GetMaterialColorInstanceFor(const OzmMaterialColorDef& zDef) try {
    return InsertMaterialColorToIdMap(m_pzSingleton->GetMaterialColorContainer()->GetInstanceFor(zDef));
} catch (...) {
    RethrowLogged("OzmModelSession::GetMaterialColorInstanceFor");
}

OzmMaterialColor* OzmModelSession::GetMaterialColorInstanceByText(const std::string& strText) try {
    return InsertMaterialColorToIdMap(m_pzSingleton->GetMaterialColorContainer()->GetInstanceByText(strText));
} catch (...) {
    RethrowLogged("OzmModelSession::GetMaterialColorInstanceByText");
}

OzmMaterialColor* OzmModelSession::GetMaterialColorInstanceForRGB(const OzmMaterialColorDefRgb& zDef) try {
    return InsertMaterialColorToIdMap(m_pzSingleton->GetMaterialColorContainer()->GetInstanceForRGB(zDef));
} catch (...) {
    RethrowLogged("OzmModelSession::GetMaterialColorInstanceForRGB");
}

OzmMaterialColor* OzmModelSession::GetMaterialColorInstanceForAlpha(double dAlpha) try {
    return InsertMaterialColorToIdMap(m_pzSingleton->GetMaterialColorContainer()->GetInstanceForAlpha(dAlpha));
} catch (...) {
    RethrowLogged("OzmModelSession::GetMaterialColorInstanceForAlpha");
}

OzmMaterialColor* OzmModelSession::GetMaterialColorInstanceForRGBA(const OzmMaterialColorDefRgba& zDef) try {
    return InsertMaterialColorToIdMap(m_pzSingleton->GetMaterialColorContainer()->GetInstanceForRGBA(zDef));
} catch (...) {
    RethrowLogged("OzmModelSession::GetMaterialColorInstanceForRGBA");
}

OzmMaterialColor* OzmModelSession::GetMaterialColorInstanceForMaterialStrength(
    const OzmMaterialColorDefMaterialStrength& zDef) try {
    return InsertMaterialColorToIdMap(m_pzSingleton->GetMaterialColorContainer()->GetInstanceForMaterialStrength(zDef));
} catch (...) {
    RethrowLogged("OzmModelSession::GetMaterialColorInstanceForMaterialStrength");
}

OzmMaterialColor* OzmModelSession::GetMaterialColorInstanceForMaterialRGBA(
    const OzmMaterialColorDefMaterialRgba& zDef) try {
    return InsertMaterialColorToIdMap(m_pzSingleton->GetMaterialColorContainer()->GetInstanceForMaterialRGBA(zDef));
} catch (...) {
    RethrowLogged("OzmModelSession::GetMaterialColorInstanceForMaterialRGBA");
}

OzmMaterialColor* OzmModelSession::InsertMaterialColorToIdMap(OzmMaterialColor* pzColor) {
    if (pzColor && !m_zMaterialColorIds.contains(pzColor)) {
        // The list and the map hand out a colour together or not at all.
        m_zMaterialColors.push_back(pzColor);
        try {
            m_zMaterialColorIds.emplace(pzColor, static_cast<std::int32_t>(m_zMaterialColors.size()));
        } catch (...) {
            m_zMaterialColors.pop_back();
            throw;
        }
    }
    return pzColor;
}

void OzmModelSession::ForgetMaterialColorsAfterForNoxInternalUse(std::int32_t nKept) noexcept {
    while (static_cast<std::int32_t>(m_zMaterialColors.size()) > std::max(nKept, 0)) {
        m_zMaterialColorIds.erase(m_zMaterialColors.back());
        m_zMaterialColors.pop_back();
    }
}

std::int32_t OzmModelSession::GetMaterialColorId(const OzmMaterialColor* pzColor) const {
    const auto it = m_zMaterialColorIds.find(pzColor);
    return it == m_zMaterialColorIds.end() ? 0 : it->second;
}

std::int32_t OzmModelSession::GetAllMaterialColorInstance(std::vector<OzmMaterialColor*>* pzColors) const try {
    if (pzColors) {
        *pzColors = m_zMaterialColors;
        std::stable_sort(pzColors->begin(), pzColors->end(),
                         [](const OzmMaterialColor* pzA, const OzmMaterialColor* pzB) {
                             return OzaGetMaterialColorHashKey(pzA->GetDefinition()) <
                                    OzaGetMaterialColorHashKey(pzB->GetDefinition());
                         });
    }
    return static_cast<std::int32_t>(m_zMaterialColors.size());
} catch (...) {
    RethrowLogged("OzmModelSession::GetAllMaterialColorInstance");
}

}  // namespace ozn
