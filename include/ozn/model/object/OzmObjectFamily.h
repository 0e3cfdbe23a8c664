#pragma once

#include <cstddef>
#include <vector>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/object/OzmObjectPlugin.h"
#include "ozn/model/object/OzmRuntimeClassTable.h"
#include "ozn/model/object/OzmSingleton.h"

namespace ozn {

class OzmGenericRUHList;

/// The plug-ins of one family, by class id.
class OZN_API OzmObjectPluginTable {
private:
    friend class OzmObjectFamily;

    OzmObjectPlugin* GetObjectPlugin(const OzmRuntimeClass* pzRuntimeClass) const;
    void AddObjectPlugin(const OzmRuntimeClass* pzRuntimeClass, OzmObjectPlugin* pzPlugin);
    OzmObjectPlugin* GetDefaultObjectPlugin() const { return m_pzDefaultPlugin.Get(); }
    void SetDefaultObjectPlugin(OzmObjectPlugin* pzPlugin) { m_pzDefaultPlugin = pzPlugin; }

    std::vector<OzuRefCountPtr<OzmObjectPlugin>> m_zPlugins;
    OzuRefCountPtr<OzmObjectPlugin> m_pzDefaultPlugin;
};

/// The creation context of a session's objects: which classes may be made, and the plug-ins that go with them.
///
/// Objects keep their family alive, so it can outlast its session.
class OZN_API OzmObjectFamily {
public:
    OzmObjectFamily();
    OzmObjectFamily(const OzmObjectFamily&) = delete;
    OzmObjectFamily& operator=(const OzmObjectFamily&) = delete;
    virtual ~OzmObjectFamily();

    /// Null once the session has ended.
    OzmModelSession* GetModelSession() const noexcept { return m_pzModelSession; }
    const OzmRuntimeClassTablePtr& GetRuntimeClassTable() const noexcept { return m_pzRuntimeClassTable; }
    /// The class that the table holds under the id of `pzRuntimeClass`, or null.
    OzmRuntimeClass* GetRegisteredRuntimeClass(const OzmRuntimeClass* pzRuntimeClass) const;

    /// The plug-in of exactly this class, else the default one: a base class's plug-in is not inherited.
    OzmObjectPlugin* GetObjectPlugin(const OzmRuntimeClass* pzRuntimeClass) const {
        return m_zPluginTable.GetObjectPlugin(pzRuntimeClass);
    }
    OzmObjectPlugin* GetDefaultObjectPlugin() const { return m_zPluginTable.GetDefaultObjectPlugin(); }
    /// The family takes a counted reference to a plug-in it is given.
    void SetDefaultObjectPlugin(OzmObjectPlugin* pzPlugin) { m_zPluginTable.SetDefaultObjectPlugin(pzPlugin); }
    /// The class must be in the family's table.
    void AddObjectPlugin(const OzmRuntimeClass* pzRuntimeClass, OzmObjectPlugin* pzPlugin);

    /// Whether a generic relation has ever held an element of the family, or of a family that one of its objects came
    /// from. Only then can the elements hold each other in a ring that their session's end has to break.
    bool HasHadRelationHolds() const noexcept { return m_bHadRelationHolds; }

private:
    friend class OzmModelSession;
    friend class OzmObject;
    friend class OzmSessionHandle;
    friend struct OzmGenericRUHListObserver;
    friend struct OzmRelationHoldWatch;

    void SetModelSession(OzmModelSession* pzSession) noexcept { m_pzModelSession = pzSession; }
    void SetRuntimeClassTable(const OzmRuntimeClassTablePtr& pzTable) { m_pzRuntimeClassTable = pzTable; }
    void IncRef() noexcept { ++m_nRefCount; }
    void DecRef() noexcept;

    OzmSingletonPtr m_pzSingleton;  // the objects' meaning codes and colours live there
    OzmRuntimeClassTablePtr m_pzRuntimeClassTable;
    OzmObjectPluginTable m_zPluginTable;
    OzmModelSession* m_pzModelSession = nullptr;
    std::size_t m_nRefCount = 1;  // the first reference is its maker's
    bool m_bHadRelationHolds = false;
    OzmGenericRUHList* m_pFirstWatchedList = nullptr;  // the element lists in which a relation has held an end
};

}  // namespace ozn
