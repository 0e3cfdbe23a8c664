#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/relation/OzmLinkedList.h"

namespace ozn {

class OzmRuntimeClassList;

/// Library name to library version, as every archive carries it.
using OzmLibInfoTable = std::map<std::string, std::uint32_t>;

/// The schema of the library's classes, and the one they have in archives of library version 1.
inline constexpr std::uint32_t OZM_SCHEMA_CURRENT = 0x8000003C;
inline constexpr std::uint32_t OZM_SCHEMA_LIB_VERSION_1 = 0x80000029;
/// The schema of every class in an undo archive.
inline constexpr std::uint32_t OZM_SCHEMA_UNDO = 0x80000000;
/// Marks a class that cannot be stored.
inline constexpr std::uint32_t OZM_SCHEMA_NOT_SERIALIZABLE = 0xFFFF;

OZN_API std::string OzaGetLibName();
OZN_API std::uint32_t OzaGetLibVersion();
/// The schema of the library's classes in an archive with this table, which must name the library.
OZN_API std::uint32_t OzaGetSchemaFromLibInfoTable(const OzmLibInfoTable& zLibInfoTable);

/// The record of one persistent class. It must outlive the objects of the class and the tables that hold it.
///
/// Archives find a class by its name, once an OZM_CLASSINIT has put it on the process's class list. Sessions find it
/// by its id, once it is in their OzmRuntimeClassTable.
class OZN_API OzmRuntimeClass : public OzmLinkedListNode<OzmRuntimeClassList, OzmRuntimeClass> {
public:
    using SchemaFunction = std::uint32_t (*)(const OzmLibInfoTable&);
    using CreateFunction = OzmObjectBase* (*)();
    using ClassGetter = OzmRuntimeClass* (*)();

    /// Takes the next class id. `pszClassName` is not copied. `pfnCreateObject` is null for an abstract class.
    /// `pfnGetRootConcreteClass` gives the class under which the objects are stored, normally this one.
    OzmRuntimeClass(const char* pszClassName, int nObjectSize, std::uint32_t nSchema, std::string strLibName,
                    std::uint32_t nLibVersion, SchemaFunction pfnGetSchema, CreateFunction pfnCreateObject,
                    ClassGetter pfnGetBaseClass, ClassGetter pfnGetRootConcreteClass);
    /// Keeps `nClassID`, unless it is 0 or the id of one of the three wrapper classes.
    OzmRuntimeClass(const char* pszClassName, int nObjectSize, std::uint32_t nSchema, std::uint32_t nClassID,
                    std::string strLibName, std::uint32_t nLibVersion, SchemaFunction pfnGetSchema,
                    CreateFunction pfnCreateObject, ClassGetter pfnGetBaseClass, ClassGetter pfnGetRootConcreteClass);

    std::string GetClassName() const { return m_pszClassName; }
    /// The name in archives: an override goes by the name of the class it replaces.
    std::string GetSerializeClassName() const;
    const std::string& GetLibName() const noexcept { return m_strLibName; }
    std::uint32_t GetLibVersion() const noexcept { return m_nLibVersion; }
    /// Valid in this process only.
    std::uint32_t GetClassID() const noexcept { return m_nClassID; }
    int GetObjectSize() const noexcept { return m_nObjectSize; }

    std::uint32_t GetRegisteredSchema() const noexcept { return m_nSchema; }
    bool IsSerializable() const noexcept { return m_nSchema != OZM_SCHEMA_NOT_SERIALIZABLE; }
    /// The schema that `ar` writes for this class.
    std::uint32_t GetSchema(const OzmArchive& ar) const;

    /// Null for the root.
    OzmRuntimeClass* GetBaseClass() const { return m_pfnGetBaseClass ? m_pfnGetBaseClass() : nullptr; }
    OzmRuntimeClass* GetRootConcreteClass() const;
    /// True also for the class itself.
    bool IsDerivedFrom(const OzmRuntimeClass* pzClass) const;

    /// A bare object, without family or header. Null for an abstract class and when the creation function throws.
    OzmObjectBase* CreateObject() const noexcept;

    /// From now on every session creates and loads `pzClass`, which must derive from this class, in its place.
    /// Add it to the sessions' class tables too, or its objects cannot be stored or loaded.
    void OverrideClass(OzmRuntimeClass* pzClass) noexcept { m_pzOverrideClass = pzClass; }
    /// Returns the previous override.
    OzmRuntimeClass* UnOverrideClass() noexcept;
    /// The end of the chain of overrides; this class when it has none.
    OzmRuntimeClass* Virtual() noexcept {
        OzmRuntimeClass* pzClass = this;
        while (pzClass->m_pzOverrideClass) pzClass = pzClass->m_pzOverrideClass;
        return pzClass;
    }

    void Store(OzmArchive& ar) const;
    /// Reads what Store wrote. Null for a class that this process does not know.
    static OzmRuntimeClass* Load(OzmArchive& ar, std::uint32_t* pnSchema);

    /// A place to step through the class list in a debugger. It prints nothing.
    static void DumpClassList();

private:
    friend class OzmRuntimeClassList;
    friend struct OzmLibraryClass;

    /// Keeps any id.
    OzmRuntimeClass(std::uint32_t nClassID, const char* pszClassName, int nObjectSize, std::uint32_t nSchema,
                    std::string strLibName, std::uint32_t nLibVersion, SchemaFunction pfnGetSchema,
                    CreateFunction pfnCreateObject, ClassGetter pfnGetBaseClass, ClassGetter pfnGetRootConcreteClass);

    static std::uint32_t IssueClassID() noexcept;
    static std::uint32_t GetLastClassID() noexcept;

    const char* m_pszClassName;
    int m_nObjectSize;
    std::uint32_t m_nSchema;
    CreateFunction m_pfnCreateObject;
    ClassGetter m_pfnGetBaseClass;
    ClassGetter m_pfnGetRootConcreteClass;
    std::string m_strLibName;
    std::uint32_t m_nLibVersion;
    SchemaFunction m_pfnGetSchema;
    OzmRuntimeClass* m_pzOverrideClass = nullptr;
    std::uint32_t m_nClassID;
};

/// A list of class records. The process's own runs from the class registered last to the first.
class OZN_API OzmRuntimeClassList : public OzmLinkedList<OzmRuntimeClassList, OzmRuntimeClass> {
public:
    using View = OzmReadableLinkedList<OzmLinkedList>;

    void PushFront(OzmRuntimeClass* pzClass);
    View GetReadableClassList() const { return View(this); }

    /// The process's list.
    static View GetRuntimeClassList();
    /// The first class of exactly this name on the process's list, or null.
    static OzmRuntimeClass* FindRuntimeClass(std::string_view strName);
};

/// Constructing one puts a record on the process's class list, where it stays until the record is destroyed.
struct OZN_API OZM_CLASSINIT {
    explicit OZM_CLASSINIT(OzmRuntimeClass* pzClass);
};

}  // namespace ozn
