#pragma once

#include <cstdint>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/object/OzmObjectBase.h"
#include "ozn/model/object/OzmObjectHeader.h"

namespace ozn {

/// The base of everything that can be counted, related, undone and stored.
///
/// Objects are made by OzaCreateObject and deleted when their last counted reference goes. The default change and
/// deletion hooks tell the listeners of the object's session; an object without a session tells nobody.
class OZN_API OzmObject : public OzmObjectBase {
    OZM_DECLARE_CLASS(OzmObject, OzmObjectBase);

public:
    /// What an undo record holds, as OnPostLoadMemento receives it. Plug-ins may report other values.
    enum MementoOperation : std::uint32_t {
        MEMENTO_DELETE = 0,
        MEMENTO_DELETE_BY_SMART_PTR = 1,
        MEMENTO_MODIFY = 3,
        MEMENTO_MODIFY_MODEL = 4,
        MEMENTO_NULL = 5,
    };

    OzmObject() = default;
    OzmObject(const OzmObject&) = delete;
    OzmObject& operator=(const OzmObject&) = delete;

    static OzmRuntimeClass* GetRuntimeClassOfOzmObject() { return _GetOzmClass(); }

    /// The object keeps its family alive, but not the family's session.
    void SetObjectFamily(OzmObjectFamily* pzFamily);
    OzmObjectFamily* GetObjectFamily() const noexcept { return m_pzObjectFamily; }
    /// Never null; fails for an object without a family.
    OzmObjectPlugin* GetObjectPlugin() const;
    /// Null without a family, and once the session has ended.
    OzmModelSessionPtr GetModelSession() const;

    /// Null until the object has been given to a family or a smart pointer.
    OzmObjectHeader* GetObjectHeader() const noexcept { return m_pObjectHeader; }
    /// The header, made if there is none yet.
    OzmObjectHeader* PrepareObjectHeader() const { return m_pObjectHeader ? m_pObjectHeader : CreateObjectHeader(); }
    /// False also for an instance that undo has replaced.
    bool HasValidHeader() const noexcept { return m_pObjectHeader && m_pObjectHeader->GetObject() == this; }

    /// Whether the open undo step holds the object's prior state.
    bool IsDirty() const noexcept { return m_bDirty; }
    bool IsValid() const { return !IsDeletedObject(); }
    /// True unless a derived class knows better.
    virtual bool IsDeletedObject() const;

    /// Call this before every change of persistent state.
    void PreChange() {
        OnNotifyChangeEveryTime();
        if (!m_bDirty) OnPreChange();
    }
    void PostCreate() { OnPostCreate(); }
    void PreDelete() { OnPreDelete(); }
    void PreDeleteBySmartPtr() { OnPreDeleteBySmartPtr(); }

    void NotifyViewChanging();
    void NotifyAttachToUbrBackNet();
    void NotifyDetachFromUbrBackNet();

    _tag_TQ_ELMTYP GetRyl2ElementTypeForOznInternalUse() { return GetRyl2ElementType(); }
    void* GetUbmObjectForUbrInternalUse() const { return OnGetUbmObjectForUbrInternalUse(); }

    /// A hook that archives drive, which both stores and loads. Contents are values only; references to other
    /// objects belong in the three later steps. The hooks must not create or change anything while storing.
    ///@{
    virtual void SerializeContents(OzmArchive& ar);
    virtual void SerializeRelations(OzmArchive& ar);
    virtual void SerializeGenericRelations(OzmArchive& ar);
    virtual void SerializeSmartPtrs(OzmArchive& ar);
    ///@}

    /// The step of the same name without the suffix, for what a caller's class adds to a library class. It runs in
    /// derived-class mode only.
    ///@{
    virtual void SerializeContentsForDerivedProject(OzmArchive& ar);
    virtual void SerializeRelationsForDerivedProject(OzmArchive& ar);
    virtual void SerializeGenericRelationsForDerivedProject(OzmArchive& ar);
    virtual void SerializeSmartPtrsForDerivedProject(OzmArchive& ar);
    ///@}
    virtual void OnPostSerializeContents(OzmArchive& ar);
    virtual void OnPostSerializeRelations(OzmArchive& ar);
    /// Runs after a load, when every object and link is in place.
    virtual void OnPostSerialize(const OzmArchive& ar);

    /// Undo has restored this object from a record of the given MementoOperation.
    virtual void OnPostLoadMemento(std::uint32_t nOperation, const OzmArchive& ar, OzmUndoManager* pzUndoManager);
    /// Undo is about to destroy this instance, having put another behind its header.
    virtual void OnPreDeleteThisWithoutThrowEvent();

protected:
    ~OzmObject() override;

    OzmModelSession* GetModelSessionRawPointer() const noexcept;

    /// Runs on every PreChange, where OnPreChange runs only until the object is dirty.
    virtual void OnNotifyChangeEveryTime();
    virtual void OnPreChange();
    /// Runs for new objects, not for loaded ones.
    virtual void OnPostCreate();
    virtual void OnPreDelete();
    virtual void OnPreDeleteBySmartPtr();
    /// The last call before the destructor.
    virtual void OnFinalize();
    /// Stands in for OnFinalize when undo destroys a replaced instance. It runs twice, so it must be repeatable.
    virtual void OnFinalizeWithoutThrowEvent();
    virtual void* OnGetUbmObjectForUbrInternalUse() const;
    virtual _tag_TQ_ELMTYP GetRyl2ElementType();

private:
    friend class OzmObjectHeader;
    friend struct OzmObjectAccess;

    /// Undo has made `zSuccessor`, of this object's class, to replace this instance: hand it what no archive holds.
    virtual void OnHandOverTo(OzmObject& zSuccessor);

    /// Tells of this object's end with `pfnPreDelete`. A listener may refuse it: the object then lives on, and undo
    /// takes back what it did on hearing of the end.
    void TellOfEnd(void (OzmObject::*pfnPreDelete)());
    OzmObjectHeader* CreateObjectHeader() const;
    void SetDirtyFlag(bool bDirty) noexcept { m_bDirty = bDirty; }
    void DeleteThis();
    void DeleteThisBySmartPtr();
    void DeleteThisWithoutThrowEvent();

    OzmObjectHeader* m_pObjectHeader = nullptr;
    OzmObjectFamily* m_pzObjectFamily = nullptr;
    bool m_bDirty = false;  // last, so that derived classes can use the padding
};

}  // namespace ozn
