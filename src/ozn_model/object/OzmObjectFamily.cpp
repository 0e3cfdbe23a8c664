#include "ozn/model/object/OzmObjectFamily.h"

#include "ozn/model/object/OzmRuntimeClass.h"
#include "ozn/utility/error/OzuGuard.h"
#include "ozn_model/relation/OzmRelationHoldWatch.h"

namespace ozn {

OzmObjectPlugin* OzmObjectPluginTable::GetObjectPlugin(const OzmRuntimeClass* pzRuntimeClass) const try {
    OZN_REQUIRE(pzRuntimeClass, "pzRuntimeClass != NULL");
    const std::size_t nClassID = pzRuntimeClass->GetClassID();
    if (nClassID < m_zPlugins.size() && m_zPlugins[nClassID]) return m_zPlugins[nClassID].Get();
    OZN_REQUIRE(m_pzDefaultPlugin, "pzPlugin != NULL");
    return m_pzDefaultPlugin.Get();
} catch (...) {
    RethrowLogged("OzmObjectPluginTable::GetObjectPlugin");
}

void OzmObjectPluginTable::AddObjectPlugin(const OzmRuntimeClass* pzRuntimeClass, OzmObjectPlugin* pzPlugin) try {
    OZN_REQUIRE(pzRuntimeClass, "pzRuntimeClass != NULL");
    const std::size_t nClassID = pzRuntimeClass->GetClassID();
    if (nClassID >= m_zPlugins.size()) m_zPlugins.resize(nClassID + 1);
    m_zPlugins[nClassID] = pzPlugin;
} catch (...) {
    RethrowLogged("OzmObjectPluginTable::AddObjectPlugin");
}

OzmObjectFamily::OzmObjectFamily() : m_pzSingleton(OzmSingleton::GetInstance()) {}

// Every element keeps its family alive, and drops its list before it lets go, so the watch list is empty by now; should
// one stay, it must not point here any more.
OzmObjectFamily::~OzmObjectFamily() {
    while (m_pFirstWatchedList) OzmRelationHoldWatch::Leave(*m_pFirstWatchedList);
}

void OzmObjectFamily::DecRef() noexcept {
    if (--m_nRefCount == 0) delete this;
}

OzmRuntimeClass* OzmObjectFamily::GetRegisteredRuntimeClass(const OzmRuntimeClass* pzRuntimeClass) const try {
    OZN_ASSERT(!m_pzRuntimeClassTable.IsNull());
    return pzRuntimeClass ? m_pzRuntimeClassTable->FindRuntimeClass(pzRuntimeClass->GetClassID()) : nullptr;
} catch (...) {
    RethrowLogged("OzmObjectFamily::GetRegisteredRuntimeClass");
}

void OzmObjectFamily::AddObjectPlugin(const OzmRuntimeClass* pzRuntimeClass, OzmObjectPlugin* pzPlugin) try {
    OZN_REQUIRE(GetRegisteredRuntimeClass(pzRuntimeClass), "GetRegisteredRuntimeClass(pzRuntimeClass) != NULL");
    m_zPluginTable.AddObjectPlugin(pzRuntimeClass, pzPlugin);
} catch (...) {
    RethrowLogged("OzmObjectFamily::AddObjectPlugin");
}

}  // namespace ozn
