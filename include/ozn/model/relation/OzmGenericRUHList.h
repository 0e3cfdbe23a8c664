#pragma once

#include <cstdint>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/object/OzmSmartPtr.h"
#include "ozn/model/relation/OzmGenericRUHListIterator.h"
#include "ozn/model/relation/OzmLinkedList.h"

// Generic relations: directed links, made at run time, from a master element to a slave element under a meaning code.
// An element's list has one hook per code, and a relation sits in the hooks of both its ends.
//
// Lists, hooks and relations belong to an element's instance: pointers to them die when undo restores either end.

namespace ozn {

struct OzmGenericRUHListObserver;
class OzmGenericRUHListSpares;

/// The types that the three classes share.
struct OZN_API OzmGenericRUHListDef {
    using HookList = OzmLinkedList<OzmGenericRUHList, OzmGenericRUHListRelationHook, OzmGenericRUHListObserver, 0>;
    using HookNode = OzmLinkedListNode<OzmGenericRUHList, OzmGenericRUHListRelationHook, OzmGenericRUHListObserver, 0>;

    template <int nSide>
    using RelationList =
        OzmLinkedList<OzmGenericRUHListRelationHook, OzmGenericRUHListRelation, OzmGenericRUHListObserver, nSide>;
    template <int nSide>
    using RelationNode =
        OzmLinkedListNode<OzmGenericRUHListRelationHook, OzmGenericRUHListRelation, OzmGenericRUHListObserver, nSide>;
    using MasterList = RelationList<0>;
    using MasterNode = RelationNode<0>;
    using SlaveList = RelationList<1>;
    using SlaveNode = RelationNode<1>;
};

/// Announces both ends of a relation before it enters or leaves a hook, and keeps the references it is to hold.
struct OZN_API OzmGenericRUHListObserver : OzmLinkedListNullObserver {
    using Def = OzmGenericRUHListDef;
    using OzmLinkedListNullObserver::OnPostErase;
    using OzmLinkedListNullObserver::OnPostInsert;
    using OzmLinkedListNullObserver::OnPreErase;
    using OzmLinkedListNullObserver::OnPreInsert;

    static void OnPreInsert(Def::MasterList* pList, Def::MasterNode* pNode);
    static void OnPreInsert(Def::SlaveList* pList, Def::SlaveNode* pNode);
    static void OnPostInsert(Def::MasterList* pList, Def::MasterNode* pNode);
    static void OnPostInsert(Def::SlaveList* pList, Def::SlaveNode* pNode);
    static void OnPreErase(Def::MasterList* pList, Def::MasterNode* pNode) { OnPreInsert(pList, pNode); }
    static void OnPreErase(Def::SlaveList* pList, Def::SlaveNode* pNode) { OnPreInsert(pList, pNode); }
    static void OnPostErase(Def::MasterList* pList, Def::MasterNode* pNode);
    static void OnPostErase(Def::SlaveList* pList, Def::SlaveNode* pNode);

private:
    /// Tells the family of the hook's element that a relation holds one of its elements or is held by one, and enters
    /// the element's list in the family's list of such lists.
    static void NoteHold(const OzmGenericRUHListRelationHook* pHook) noexcept;
};

/// One link between two elements. It may keep either of them alive.
class OZN_API OzmGenericRUHListRelation : private OzmGenericRUHListDef::MasterNode,
                                          private OzmGenericRUHListDef::SlaveNode,
                                          public OzmRyl2ElementHeadInfo {
public:
    OzmGenericRUHListRelation(bool bIncRefForMaster, bool bIncRefForSlave);
    /// Leaves both hooks, which may delete the elements it held. The hooks stay, even if empty.
    ~OzmGenericRUHListRelation();
    void DeleteRelation() { delete this; }

    bool IsIncRefForMasterElement() const { return m_bIncRefForMaster; }
    bool IsIncRefForSlaveElement() const { return m_bIncRefForSlave; }

    /// Null while that side is unlinked.
    OzmGenericRUHListRelationHook* GetMasterRelationHook() const;
    OzmGenericRUHListRelationHook* GetSlaveRelationHook() const;
    OzmElementPtr GetMasterElement() const;
    OzmElementPtr GetSlaveElement() const;

    /// The neighbours in the master's hook and in the slave's, where the last relation is followed by the first.
    OzmGenericRUHListRelation* GetNextInMaster() const;
    OzmGenericRUHListRelation* GetPrevInMaster() const;
    OzmGenericRUHListRelation* GetNextInSlave() const;
    OzmGenericRUHListRelation* GetPrevInSlave() const;

private:
    friend class OzmGenericRUHList;
    friend class OzmGenericRUHListRelationHook;
    friend class OzmGenericRUHListSpares;

    static OzmElementPtr GetElement(const OzmGenericRUHListRelationHook* pHook);
    OzmGenericRUHListDef::MasterNode* GetMasterNode() { return this; }
    OzmGenericRUHListDef::SlaveNode* GetSlaveNode() { return this; }

    bool m_bIncRefForMaster;
    bool m_bIncRefForSlave;
};

/// An element's relations of one meaning code, in two ordered lists: those where it is the master, and the slave.
class OZN_API OzmGenericRUHListRelationHook : private OzmGenericRUHListDef::HookNode,
                                              private OzmGenericRUHListDef::MasterList,
                                              private OzmGenericRUHListDef::SlaveList {
public:
    explicit OzmGenericRUHListRelationHook(std::int32_t iMeaningCode);
    /// Deletes its relations.
    ~OzmGenericRUHListRelationHook();
    void DeleteRelationHook() { delete this; }

    std::int32_t GetMeaningCode() const { return m_iMeaningCode; }
    /// Null while the hook is in no list.
    OzmElementPtr GetOwnerElement() const;
    /// The same without counting: the very instance that has the hook, even while it is dying or being replaced.
    OzmElement* GetRawOwnerElement() const;

    /// The neighbours, where the last hook is followed by the first.
    OzmGenericRUHListRelationHook* GetNextHook() const;
    OzmGenericRUHListRelationHook* GetPrevHook() const;

    /// Null when that list is empty.
    OzmGenericRUHListRelation* GetFirstMasterRelation() const;
    OzmGenericRUHListRelation* GetLastMasterRelation() const;
    OzmGenericRUHListRelation* GetFirstSlaveRelation() const;
    OzmGenericRUHListRelation* GetLastSlaveRelation() const;
    std::uint64_t GetMasterRelationSize() const { return GetMasterList().GetCount(); }
    std::uint64_t GetSlaveRelationSize() const { return GetSlaveList().GetCount(); }

    /// Links one side of a relation before `pPos` (null: at the end).
    void InsertMasterRelation(OzmGenericRUHListRelation* pPos, OzmGenericRUHListRelation* pRelation);
    void InsertSlaveRelation(OzmGenericRUHListRelation* pPos, OzmGenericRUHListRelation* pRelation);
    /// Unlinks one side, and deletes the relation if the other is unlinked too.
    void DetachMasterRelation(OzmGenericRUHListRelation* pRelation);
    void DetachSlaveRelation(OzmGenericRUHListRelation* pRelation);
    /// False when there was none to delete.
    bool RemoveAllMasterRelation();
    bool RemoveAllSlaveRelation();

    /// The relation from this hook to one of the same code, or null. It costs the shorter of the two lists.
    OzmGenericRUHListRelation* FindRelationInMaster(const OzmGenericRUHListRelationHook* pSlaveHook) const;
    bool IsLinkedTo(const OzmGenericRUHListRelationHook* pSlaveHook) const;

private:
    friend class OzmGenericRUHList;
    friend class OzmGenericRUHListSpares;
    friend struct OzmGenericRUHListObserver;

    OzmGenericRUHListDef::HookNode* GetRUHListNode() { return this; }
    OzmGenericRUHListDef::MasterList& GetMasterList() { return *this; }
    OzmGenericRUHListDef::SlaveList& GetSlaveList() { return *this; }
    const OzmGenericRUHListDef::MasterList& GetMasterList() const { return *this; }
    const OzmGenericRUHListDef::SlaveList& GetSlaveList() const { return *this; }

    std::int32_t m_iMeaningCode;
};

/// The generic relations of one element, which OzmElement's Gruh operations work on.
///
/// A removal drops the hook it empties in this list. Except for RemoveRelation, it leaves the far ends' hooks.
class OZN_API OzmGenericRUHList : private OzmGenericRUHListDef::HookList, public OzmGenericRUHListDef {
public:
    explicit OzmGenericRUHList(OzmElement* pOwner);
    virtual ~OzmGenericRUHList();

    OzmElementPtr GetOwner() const;
    OzmElement* GetRawOwner() const { return m_pOwner; }

    /// Links the owner to `pzSlave`, before the given relations (null: at the end). Where the two are linked under that
    /// code already, the relation keeps its references, and moves only in the lists for which that is asked.
    OzmGenericRUHListRelation* MakeRelation(const OzmElementPtr& pzSlave, std::int32_t iCode, bool bIncRefForMaster,
                                            bool bIncRefForSlave, OzmGenericRUHListRelation* pPosInMaster,
                                            OzmGenericRUHListRelation* pPosInSlave, bool bMoveInMaster,
                                            bool bMoveInSlave);

    /// The lookups give null when there is no such relation.
    OzmGenericRUHListRelation* FindMasterRelation(const OzmElementPtr& pzSlave, std::int32_t iCode) const;
    OzmGenericRUHListRelation* GetFirstMasterRelation(std::int32_t iCode) const;
    OzmGenericRUHListRelation* GetLastMasterRelation(std::int32_t iCode) const;
    OzmGenericRUHListRelation* GetFirstSlaveRelation(std::int32_t iCode) const;
    OzmGenericRUHListRelation* GetLastSlaveRelation(std::int32_t iCode) const;
    OzmGenericRUHListRelation* GetWholeLastMasterRelation() const;
    OzmGenericRUHListRelation* GetWholeLastSlaveRelation() const;

    /// False when there was nothing to remove.
    bool RemoveRelation(const OzmElementPtr& pzSlave, std::int32_t iCode);
    bool RemoveMasterRelationByMeaningCode(std::int32_t iCode);
    bool RemoveSlaveRelationByMeaningCode(std::int32_t iCode);
    void RemoveAllRelation();

    std::uint64_t GetListSize(std::int32_t iCode, bool bCountMaster, bool bCountSlave) const;
    std::uint64_t GetWholeListSize(bool bCountMaster, bool bCountSlave) const;
    OzmReadableGruhList GetReadableGruhList(std::int32_t iCode, bool bMasterSide) const;
    OzmGenericRUHListIterator GetWholeBeginIterator(bool bIncludeMaster, bool bIncludeSlave) const;

    /// The hooks are in the order of their codes. Null when there is none.
    std::uint64_t GetHookCount() const { return GetListImpl().GetCount(); }
    OzmGenericRUHListRelationHook* GetFirstRelationHook() const;
    OzmGenericRUHListRelationHook* GetLastRelationHook() const;
    OzmReadableLinkedList<HookList> GetHooks() const { return OzmReadableLinkedList<HookList>(&GetListImpl()); }

    /// Both ends store a relation, each in its own order. A document leaves out those that lead to a deleted element
    /// and those that the master's plug-in would refuse.
    void Serialize(OzmArchive& ar);

private:
    friend class OzmGenericRUHListSpares;
    friend struct OzmRelationHoldWatch;

    static OzmGenericRUHList* FindListOf(const OzmElement& zElement) noexcept;
    OzmGenericRUHListRelation* MakeRelation(const OzmElementPtr& pzSlave, std::int32_t iCode, bool bIncRefForMaster,
                                            bool bIncRefForSlave, OzmGenericRUHListRelation* pPosInMaster,
                                            OzmGenericRUHListRelation* pPosInSlave, bool bMoveInMaster,
                                            bool bMoveInSlave, OzmGenericRUHListSpares* pzSpares);
    HookList& GetListImpl() { return *this; }
    const HookList& GetListImpl() const { return *this; }
    OzmGenericRUHListRelationHook* FindPosToInsert(std::int32_t iCode) const;
    OzmGenericRUHListRelationHook* FindRelationHook(std::int32_t iCode) const;
    static OzmGenericRUHListRelationHook* FindRelationHook(const OzmElement* pElement, std::int32_t iCode);
    OzmGenericRUHListRelationHook* PrepareRelationHook(std::int32_t iCode, OzmGenericRUHListSpares* pzSpares);
    static void CleanHook(OzmGenericRUHListRelationHook* pHook);
    bool RemoveSide(std::int32_t iCode, bool bMasterSide);

    void StoreHeldElements(OzmArchive& ar) const;
    void Store(OzmArchive& ar) const;
    void Load(OzmArchive& ar);
    void LoadEntry(OzmArchive& ar, std::int32_t iCode, bool bMasterSide);
    void LoadKnownOrder(OzmArchive& ar);
    OzmGenericRUHListRelation* FindReplacedRelation(const OzmArchive& ar, const OzmElement* pFarEnd, std::int32_t iCode,
                                                    bool bMasterSide) const;

    OzmElement* m_pOwner;
    // Once a relation here has held an end: the family's list that holds this one, and the marks that the end of the
    // family's session leaves here.
    OzmObjectFamily* m_pzWatchingFamily = nullptr;
    OzmGenericRUHList* m_pPrevWatched = nullptr;
    OzmGenericRUHList* m_pNextWatched = nullptr;
    OzmGenericRUHList* m_pNextChained = nullptr;
    bool m_bStays = false;
};

}  // namespace ozn
