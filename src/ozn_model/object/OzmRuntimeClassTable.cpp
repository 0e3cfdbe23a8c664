#include "ozn/model/object/OzmRuntimeClassTable.h"

#include <algorithm>
#include <span>

#include "ozn/model/object/OzmRuntimeClass.h"
#include "ozn/utility/error/OzuGuard.h"
#include "ozn_model/object/OzmLibraryClass.h"

namespace ozn {

void OzmRuntimeClassTable::AddRuntimeClass(OzmRuntimeClass* pzRuntimeClass) try {
    OZN_REQUIRE(pzRuntimeClass, "pzRuntimeClass != NULL");
    const std::size_t nClassID = pzRuntimeClass->GetClassID();
    if (nClassID >= m_zRuntimeClassArray.size()) m_zRuntimeClassArray.resize(nClassID + 1);
    m_zRuntimeClassArray[nClassID] = pzRuntimeClass;
} catch (...) {
    RethrowLogged("OzmRuntimeClassTable::AddRuntimeClass");
}

OzmRuntimeClass* OzmRuntimeClassTable::GetRuntimeClass(std::uint32_t nClassID) const try {
    OZN_ASSERT(m_zRuntimeClassArray.size() > nClassID);
    OZN_REQUIRE(m_zRuntimeClassArray[nClassID], "pzRuntimeClass != NULL");
    return m_zRuntimeClassArray[nClassID];
} catch (...) {
    RethrowLogged("OzmRuntimeClassTable::GetRuntimeClass");
}

std::uint64_t OzmRuntimeClassTable::GetAllRuntimeClass(std::vector<OzmRuntimeClass*>* pzClasses) const try {
    if (pzClasses) {
        *pzClasses = m_zRuntimeClassArray;
        std::erase(*pzClasses, nullptr);
    }
    return m_zRuntimeClassArray.size() - std::count(m_zRuntimeClassArray.begin(), m_zRuntimeClassArray.end(), nullptr);
} catch (...) {
    RethrowLogged("OzmRuntimeClassTable::GetAllRuntimeClass");
}

void OzaRegisterRuntimeClassForOzn(OzmRuntimeClassTablePtr pzTable) try {
    OZN_ASSERT(!pzTable.IsNull());
    for (OzmRuntimeClass* pzClass : std::span(OzmLibraryClass::s_apzById).subspan(OzmLibraryClass::kFirstDefaultId)) {
        pzTable->AddRuntimeClass(pzClass);
    }
} catch (...) {
    RethrowLogged("OzaRegisterRuntimeClassForOzn");
}

}  // namespace ozn
