#include "ozn/utility/text/OzuAutoRestoreLocale.h"

#include <clocale>
#include <string_view>

namespace ozn {

constinit std::int32_t OzuAutoRestoreLocale::s_iNestCount = 0;
constinit char OzuAutoRestoreLocale::s_acOrgLocale[kMaxNameLength + 1] = "C";

OzuAutoRestoreLocale::OzuAutoRestoreLocale() {
    if (s_iNestCount++ != 0) return;
    const std::string_view name = std::setlocale(LC_NUMERIC, nullptr);
    s_acOrgLocale[name.copy(s_acOrgLocale, kMaxNameLength)] = '\0';
    m_bSwitched = name != "C";
    if (m_bSwitched) std::setlocale(LC_NUMERIC, "C");
}

OzuAutoRestoreLocale::~OzuAutoRestoreLocale() {
    --s_iNestCount;
    if (m_bSwitched) std::setlocale(LC_NUMERIC, s_acOrgLocale);
}

OzuTempRollbackLocale::OzuTempRollbackLocale() : m_iSavedNestCount(OzuAutoRestoreLocale::GetNestCount()) {
    if (m_iSavedNestCount <= 0) return;
    std::setlocale(LC_NUMERIC, OzuAutoRestoreLocale::GetOrgLocale());
    OzuAutoRestoreLocale::SetNestCountForInternalUse(0);
}

OzuTempRollbackLocale::~OzuTempRollbackLocale() {
    if (m_iSavedNestCount <= 0) return;
    std::setlocale(LC_NUMERIC, "C");
    OzuAutoRestoreLocale::SetNestCountForInternalUse(m_iSavedNestCount);
}

}  // namespace ozn
