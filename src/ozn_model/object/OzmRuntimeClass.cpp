#include "ozn/model/object/OzmRuntimeClass.h"

#include <utility>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/utility/error/OzuGuard.h"
#include "ozn_model/object/OzmLibraryClass.h"
#include "ozn_utility/error/OutOfMemory.h"

namespace ozn {
namespace {

constinit std::uint32_t s_nLastClassID = OzmLibraryClass::kLastId;

OzmRuntimeClassList& st_GetClassList() {
    static OzmRuntimeClassList& s_zList = *new OzmRuntimeClassList;
    return s_zList;
}

bool st_CanBeChosen(std::uint32_t nClassID) {
    return nClassID != 0 && nClassID != OzmLibraryClass::kElementWrapperId &&
           nClassID != OzmLibraryClass::kObjectWrapperId && nClassID != OzmLibraryClass::kAnnotationWrapperId;
}

}  // namespace

OzmRuntimeClass::OzmRuntimeClass(std::uint32_t nClassID, const char* pszClassName, int nObjectSize,
                                 std::uint32_t nSchema, std::string strLibName, std::uint32_t nLibVersion,
                                 SchemaFunction pfnGetSchema, CreateFunction pfnCreateObject,
                                 ClassGetter pfnGetBaseClass, ClassGetter pfnGetRootConcreteClass)
    : m_pszClassName(pszClassName),
      m_nObjectSize(nObjectSize),
      m_nSchema(nSchema),
      m_pfnCreateObject(pfnCreateObject),
      m_pfnGetBaseClass(pfnGetBaseClass),
      m_pfnGetRootConcreteClass(pfnGetRootConcreteClass),
      m_strLibName(std::move(strLibName)),
      m_nLibVersion(nLibVersion),
      m_pfnGetSchema(pfnGetSchema),
      m_nClassID(nClassID) {}

OzmRuntimeClass::OzmRuntimeClass(const char* pszClassName, int nObjectSize, std::uint32_t nSchema,
                                 std::string strLibName, std::uint32_t nLibVersion, SchemaFunction pfnGetSchema,
                                 CreateFunction pfnCreateObject, ClassGetter pfnGetBaseClass,
                                 ClassGetter pfnGetRootConcreteClass)
    : OzmRuntimeClass(IssueClassID(), pszClassName, nObjectSize, nSchema, std::move(strLibName), nLibVersion,
                      pfnGetSchema, pfnCreateObject, pfnGetBaseClass, pfnGetRootConcreteClass) {}

OzmRuntimeClass::OzmRuntimeClass(const char* pszClassName, int nObjectSize, std::uint32_t nSchema,
                                 std::uint32_t nClassID, std::string strLibName, std::uint32_t nLibVersion,
                                 SchemaFunction pfnGetSchema, CreateFunction pfnCreateObject,
                                 ClassGetter pfnGetBaseClass, ClassGetter pfnGetRootConcreteClass)
    : OzmRuntimeClass(st_CanBeChosen(nClassID) ? nClassID : IssueClassID(), pszClassName, nObjectSize, nSchema,
                      std::move(strLibName), nLibVersion, pfnGetSchema, pfnCreateObject, pfnGetBaseClass,
                      pfnGetRootConcreteClass) {}

std::uint32_t OzmRuntimeClass::IssueClassID() noexcept { return ++s_nLastClassID; }

std::uint32_t OzmRuntimeClass::GetLastClassID() noexcept { return s_nLastClassID; }

std::string OzmRuntimeClass::GetSerializeClassName() const try {
    // The other classes derived from an overridden base keep their own names.
    const OzmRuntimeClass* pzBase = GetBaseClass();
    if (pzBase && pzBase->m_pzOverrideClass && pzBase->m_pzOverrideClass->IsDerivedFrom(this)) {
        return pzBase->GetSerializeClassName();
    }
    return m_pszClassName;
} catch (...) {
    RethrowLogged("OzmRuntimeClass::GetSerializeClassName");
}

std::uint32_t OzmRuntimeClass::GetSchema(const OzmArchive& ar) const {
    if (ar.IsUndoing()) return OZM_SCHEMA_UNDO;
    return m_pfnGetSchema ? m_pfnGetSchema(ar.GetLibInfoTable()) : m_nSchema;
}

OzmRuntimeClass* OzmRuntimeClass::GetRootConcreteClass() const {
    OZN_REQUIRE(m_pfnGetRootConcreteClass, "m_pfnGetRootConcreteClass != NULL");
    OzmRuntimeClass* pzRuntimeClass = m_pfnGetRootConcreteClass();
    OZN_REQUIRE(pzRuntimeClass, "pzRuntimeClass != NULL");
    return pzRuntimeClass;
}

bool OzmRuntimeClass::IsDerivedFrom(const OzmRuntimeClass* pzClass) const try {
    for (const OzmRuntimeClass* pzAncestor = this; pzAncestor; pzAncestor = pzAncestor->GetBaseClass()) {
        if (pzAncestor == pzClass) return true;
    }
    return false;
} catch (...) {
    RethrowLogged("OzmRuntimeClass::IsDerivedFrom");
}

OzmObjectBase* OzmRuntimeClass::CreateObject() const noexcept try {
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
} catch (...) {
    return nullptr;
}

OzmObjectBase* OzmLibraryClass::Instantiate(const OzmRuntimeClass& zClass) try {
    return zClass.m_pfnCreateObject ? zClass.m_pfnCreateObject() : nullptr;
} catch (...) {
    if (IsCaughtOutOfMemory()) throw;
    return nullptr;
}

OzmRuntimeClass* OzmRuntimeClass::UnOverrideClass() noexcept { return std::exchange(m_pzOverrideClass, nullptr); }

void OzmRuntimeClass::DumpClassList() {
    for ([[maybe_unused]] const OzmRuntimeClass* pzClass : st_GetClassList()) {
    }
}

void OzmRuntimeClassList::PushFront(OzmRuntimeClass* pzClass) { Insert(GetFirstNode(), pzClass); }

OzmRuntimeClassList::View OzmRuntimeClassList::GetRuntimeClassList() {
    return st_GetClassList().GetReadableClassList();
}

OzmRuntimeClass* OzmRuntimeClassList::FindRuntimeClass(std::string_view strName) {
    for (OzmRuntimeClass* pzClass : st_GetClassList()) {
        if (pzClass->m_pszClassName == strName) return pzClass;
    }
    return nullptr;
}

OZM_CLASSINIT::OZM_CLASSINIT(OzmRuntimeClass* pzClass) { st_GetClassList().PushFront(pzClass); }

std::string OzaGetLibName() { return "OZN"; }

std::uint32_t OzaGetLibVersion() { return 2; }

std::uint32_t OzaGetSchemaFromLibInfoTable(const OzmLibInfoTable& zLibInfoTable) try {
    const auto cit = zLibInfoTable.find(OzaGetLibName());
    OZN_ASSERT(cit != zLibInfoTable.end());
    return cit->second < 2 ? OZM_SCHEMA_LIB_VERSION_1 : OZM_SCHEMA_CURRENT;
} catch (...) {
    RethrowLogged("OzaGetSchemaFromLibInfoTable");
}

}  // namespace ozn
