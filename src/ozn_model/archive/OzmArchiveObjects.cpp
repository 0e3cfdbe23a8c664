// Objects in an archive. A document holds one flat record per object, a marker, and then the objects' relations in the
// same order. An undo record holds one object with its relations inline, and names every other one by its header.

#include <algorithm>
#include <exception>
#include <limits>
#include <optional>

#include "ozn/assembly/OzmAsmInst.h"
#include "ozn/model/element/OzmElement.h"
#include "ozn/model/object/OzmObjectFamily.h"
#include "ozn/model/occurrence/OzmOccInst.h"
#include "ozn/model/session/OzmModelSession.h"
#include "ozn_assembly/GraphSupport.h"
#include "ozn_model/archive/OzmArchiveDetail.h"
#include "ozn_model/object/OzmPrivateFuncs.h"

namespace ozn {
namespace {

/// Stands where the next record's byte count would.
constexpr std::uint64_t kEndOfContents = 0xFFFFFFFF00000001;

/// From this library version on, the session's codes and colours precede the first top object.
constexpr std::uint32_t kFirstVersionWithModelContents = 2;

}  // namespace

// ---- Both directions ----

void OzmArchive::SerializeContents(OzmObjectPtr pzObject) { pzObject->SerializeContents(*this); }
void OzmArchive::SerializeRelations(OzmObjectPtr pzObject) { pzObject->SerializeRelations(*this); }
void OzmArchive::SerializeGenericRelations(OzmObjectPtr pzObject) { pzObject->SerializeGenericRelations(*this); }
void OzmArchive::SerializeSmartPtrs(OzmObjectPtr pzObject) { pzObject->SerializeSmartPtrs(*this); }

void OzmArchive::SerializeContentsForDerivedProject(OzmObjectPtr pzObject) {
    pzObject->SerializeContentsForDerivedProject(*this);
}
void OzmArchive::SerializeRelationsForDerivedProject(OzmObjectPtr pzObject) {
    pzObject->SerializeRelationsForDerivedProject(*this);
}
void OzmArchive::SerializeGenericRelationsForDerivedProject(OzmObjectPtr pzObject) {
    pzObject->SerializeGenericRelationsForDerivedProject(*this);
}
void OzmArchive::SerializeSmartPtrsForDerivedProject(OzmObjectPtr pzObject) {
    pzObject->SerializeSmartPtrsForDerivedProject(*this);
}

void OzmArchive::SerializeContentsAtOnce(OzmObject* pzObject) try {
    pzObject->SerializeContents(*this);
    pzObject->SerializeContentsForDerivedProject(*this);
    pzObject->OnPostSerializeContents(*this);
} catch (...) {
    RethrowLogged("OzmArchive::SerializeContentsAtOnce");
}

void OzmArchive::SerializeRelationsAtOnce(OzmObject* pzObject) try {
    const NestScope nest(m_nRecursiveNestCount);
    ClearDelayed();
    pzObject->SerializeGenericRelations(*this);
    pzObject->SerializeGenericRelationsForDerivedProject(*this);
    pzObject->SerializeRelations(*this);
    pzObject->SerializeRelationsForDerivedProject(*this);
    ExecDelaySerialize();
    pzObject->OnPostSerializeRelations(*this);
} catch (...) {
    RethrowLogged("OzmArchive::SerializeRelationsAtOnce");
}

void OzmArchive::SerializeSmartPtrsAtOnce(OzmObject* pzObject) try {
    const NestScope nest(m_nRecursiveNestCount);
    pzObject->SerializeSmartPtrs(*this);
    pzObject->SerializeSmartPtrsForDerivedProject(*this);
} catch (...) {
    RethrowLogged("OzmArchive::SerializeSmartPtrsAtOnce");
}

/// One object's part of the second phase. For null, the blocks are passed over.
void OzmArchive::SerializeRelationBlocks(OzmObject* pzObject) {
    using Hook = void (OzmObject::*)(OzmArchive&);
    const auto serializeBlock = [&](Hook pfnHook, bool bDelays) {
        const OzmArchiveSizeBlock block(*this);
        if (!pzObject) return;
        m_nRelationBlockEnd = block.GetLoadingEnd();
        if (bDelays) ClearDelayed();
        (pzObject->*pfnHook)(*this);
        if (bDelays) ExecDelaySerialize();
        m_nRelationBlockEnd = 0;
    };
    const auto serializeStep = [&](Hook pfnHook, Hook pfnDerivedHook, bool bDelays) {
        serializeBlock(pfnHook, bDelays);
        if (IsDerivedClassMode()) serializeBlock(pfnDerivedHook, bDelays);
    };
    serializeStep(&OzmObject::SerializeRelations, &OzmObject::SerializeRelationsForDerivedProject, true);
    serializeStep(&OzmObject::SerializeGenericRelations, &OzmObject::SerializeGenericRelationsForDerivedProject, false);
    {
        const ValueScope<const OzmObject*> members(m_pzMembersOf, IsStoring() ? pzObject : nullptr);
        serializeStep(&OzmObject::SerializeSmartPtrs, &OzmObject::SerializeSmartPtrsForDerivedProject, false);
    }
    if (pzObject) pzObject->OnPostSerializeRelations(*this);
}

// ---- Storing ----

void OzmArchive::WriteXmObject(OzmObjectPtr pzObject) {
    if (TryToWriteXmObject(std::move(pzObject))) return;
    // What a caller's class holds by members of its own may have left the model; the library's own links must hold.
    const bool bCallersMember = m_pzMembersOf && m_pzMembersOf->GetOzmRuntimeClass()->GetLibName() != OzaGetLibName();
    OZN_REQUIRE(bCallersMember, "TryToWriteXmObject(pObject)");
    // The same tag as an unset member, so that it reads back as one.
    TryToWriteXmObject(nullptr);
}

bool OzmArchive::TryToWriteXmObject(OzmObjectPtr pzObject) try {
    const NestScope nest(m_nRecursiveNestCount);
    OzmObject* pOb = pzObject.Get();
    if (IsUndoing() || m_nRecursiveNestCount > 1) return TryToWriteObjectEx(pOb);

    OZN_REQUIRE(m_pArchiveMapper, "m_pArchiveMapper != NULL");
    OZN_REQUIRE(pOb, "pOb != NULL");
    if (m_nOznLibVersion >= kFirstVersionWithModelContents && m_nRootObjectCount == 0) {
        const bool bModel = pOb->GetObjectPlugin()->OnIsSerializeModel(pOb->GetOzmRuntimeClass());
        *this << bModel;
        GetModelSession()->SerializeModelContents(*this, !bModel);
    }
    ++m_nRootObjectCount;
    WriteTopXmObject(pOb);
    // Each top object reaches the file as soon as it is written. A caller who closes the file before the archive then
    // keeps a whole document, and one who writes on learns of the closed file from that write.
    Flush();
    return true;
} catch (...) {
    RethrowLogged("OzmArchive::TryToWriteXmObject");
}

void OzmArchive::WriteTopXmObject(OzmObject* pzObject) try {
    m_zObjects.clear();
    m_bSerializeContentsPhase = true;
    OZN_REQUIRE(GetClassTargets(pzObject->GetOzmRuntimeClass()).bDerived, "cit != m_zTargetLibInfoTable.end()");
    VisitDepthFirst(pzObject, [this](OzmObject* pzReached) { WriteRecord(pzReached); });
    m_bSerializeContentsPhase = false;
    *this << kEndOfContents;

    for (std::size_t i = 0; i < m_zObjects.size(); ++i) SerializeRelationBlocks(m_zObjects[i]);
} catch (...) {
    RethrowLogged("OzmArchive::WriteTopXmObject");
}

void OzmArchive::VisitDepthFirst(OzmObject* pzTop, const std::function<void(OzmObject*)>& visit) {
    // Nested references then never count as top objects.
    const std::int32_t nOuterCount = m_nRecursiveNestCount;
    m_zPending.assign(1, {pzTop, std::max(nOuterCount, 1)});
    while (!m_zPending.empty()) {
        const Pending zNext = m_zPending.back();
        m_zPending.pop_back();
        const auto nWaiting = std::ssize(m_zPending);
        m_nRecursiveNestCount = m_nVisitDepth = zNext.nDepth;
        visit(zNext.pzObject);
        std::reverse(m_zPending.begin() + nWaiting, m_zPending.end());
    }
    m_nRecursiveNestCount = nOuterCount;
}

bool OzmArchive::TryToWriteObjectEx(OzmObject* pOb) try {
    if (pOb && m_bSerializeContentsPhase) {
        VisitLater(pOb);
        return true;
    }
    OZN_ASSERT(!m_bSerializeContentsPhase);

    MapObjPointer(nullptr);
    if (!pOb || (!IsUndoing() && !GetClassTargets(pOb->GetOzmRuntimeClass()).bStored)) {
        WriteTag({Tag::INDEX, 0});
    } else if (const std::uint64_t nIndex = GetObjIndex(pOb)) {
        WriteTag({Tag::INDEX, nIndex});
    } else if (IsUndoing()) {
        WriteUndoRecord(pOb);
    } else {
        return false;
    }
    return true;
} catch (...) {
    RethrowLogged("OzmArchive::TryToWriteObjectEx");
}

/// Writes an object that the contents phase has reached, unless that is done, and notes the objects it holds.
void OzmArchive::WriteRecord(OzmObject* pzObject) try {
    MapObjPointer(nullptr);
    const ClassTargets zTargets = GetClassTargets(pzObject->GetOzmRuntimeClass());
    if (!zTargets.bStored || GetObjIndex(pzObject) != 0) return;

    m_zObjects.push_back(pzObject);
    WriteContents(pzObject, zTargets.bDerived);

    pzObject->SerializeRelations(*this);
    const std::size_t nBaseCount = m_zDelayed.size();
    WriteDelayedCount(nBaseCount);
    if (IsDerivedClassMode()) {
        if (zTargets.bDerived) pzObject->SerializeRelationsForDerivedProject(*this);
        WriteDelayedCount(m_zDelayed.size() - nBaseCount);
    }
    ExecDelaySerialize();

    // Here the hook only reaches the far ends, and the reader has nothing to read. What a caller's class writes after
    // the base's part belongs to its relation block, where it comes again, so it is dropped here.
    std::optional<TrialSerializationHelper> zReachOnly;
    if (zTargets.bCallers) zReachOnly.emplace(*this);
    pzObject->SerializeGenericRelations(*this);
    if (IsDerivedClassMode() && zTargets.bDerived) pzObject->SerializeGenericRelationsForDerivedProject(*this);
} catch (...) {
    RethrowLogged("OzmArchive::TryToWriteObjectEx");
}

void OzmArchive::WriteUndoRecord(OzmObject* pzObject) {
    WriteContents(pzObject, true);
    pzObject->SerializeGenericRelations(*this);
    pzObject->SerializeGenericRelationsForDerivedProject(*this);
    pzObject->SerializeRelations(*this);
    if (IsDerivedClassMode()) pzObject->SerializeRelationsForDerivedProject(*this);
    m_nMostDelayedInRecord = std::max(m_nMostDelayedInRecord, m_zDelayed.size());
    ExecDelaySerialize();
    pzObject->SerializeSmartPtrs(*this);
    pzObject->SerializeSmartPtrsForDerivedProject(*this);
    pzObject->OnPostSerializeRelations(*this);
}

void OzmArchive::WriteContents(OzmObject* pzObject, bool bDerived) {
    RequireRegisteredClass(pzObject, "OzmArchive::TryToWriteObjectEx");
    {
        const OzmArchiveSizeBlock64 block(*this);
        WriteClassEx(pzObject->GetOzmRuntimeClass());
        MapObjPointer(pzObject);
        pzObject->SerializeContents(*this);
    }
    if (IsDerivedClassMode()) {
        const OzmArchiveSizeBlock64 block(*this);
        if (bDerived) pzObject->SerializeContentsForDerivedProject(*this);
    }
    pzObject->OnPostSerializeContents(*this);
    ClearDelayed();
}

void OzmArchive::RequireRegisteredClass(OzmObject* pzObject, const char* pszLogName) {
    const OzmObjectFamily* pzFamily = pzObject->GetObjectFamily();
    OZN_REQUIRE(pzFamily, "pzFamily != NULL");
    if (pzFamily->GetRegisteredRuntimeClass(pzObject->GetOzmRuntimeClass())) return;
    OzuErrorLog::ErrorPush(pszLogName, 0, "Not supported runtime-class");
    OzaThrowNotSupportedException();
}

/// Tells a reader that skips the object how many void indices it took.
void OzmArchive::WriteDelayedCount(std::size_t nCount) {
    OZN_REQUIRE(nCount <= std::numeric_limits<std::uint8_t>::max(), "nDelayedCount <= UCHAR_MAX");
    *this << static_cast<std::uint8_t>(nCount);
}

void OzmArchive::WriteClassEx(const OzmRuntimeClass* pzClass) try {
    OZN_REQUIRE(m_pzObjectFamily, "m_pzObjectFamily != NULL");
    if (!pzClass->IsSerializable()) OzaThrowNotSupportedException();

    MapClassPointer(nullptr);
    if (const std::uint64_t nIndex = GetClassIndex(pzClass)) {
        WriteTag({Tag::CLASS_INDEX, nIndex});
    } else {
        WriteTag({Tag::NEW_CLASS, 0});
        pzClass->GetRootConcreteClass()->Store(*this);
        MapClassPointer(pzClass);
    }
} catch (...) {
    RethrowLogged("OzmArchive::WriteClassEx");
}

// ---- Loading ----

namespace {

/// A top object whose read fails leaves behind neither a relation kind that it made without a key nor a colour that it
/// made known to the session: damage can name many kinds that no table defines, and every later save would list
/// them, as the session's next save would list the colours. Nothing else can find such a kind, no element of the
/// session's model names such a colour, and the failed read has cut the relations of what it read by then.
class WhatAFailedReadMadeKnown {
public:
    explicit WhatAFailedReadMadeKnown(OzmModelSession* pzSession) noexcept
        : m_pzSingleton(OzmSingleton::s_pzSingleton),
          m_nKinds(m_pzSingleton ? m_pzSingleton->CountMeaningCodesForOznInternalUse(kCategory) : 0),
          m_pzSession(pzSession),
          m_nColors(pzSession ? pzSession->GetAllMaterialColorInstance(nullptr) : 0),
          m_nExceptions(std::uncaught_exceptions()) {}
    WhatAFailedReadMadeKnown(const WhatAFailedReadMadeKnown&) = delete;
    WhatAFailedReadMadeKnown& operator=(const WhatAFailedReadMadeKnown&) = delete;
    ~WhatAFailedReadMadeKnown() {
        if (std::uncaught_exceptions() <= m_nExceptions) return;
        if (m_pzSingleton && m_pzSingleton == OzmSingleton::s_pzSingleton)
            m_pzSingleton->TakeBackKeylessCodesForOznInternalUse(kCategory, m_nKinds);
        if (m_pzSession) m_pzSession->ForgetMaterialColorsAfterForNoxInternalUse(m_nColors);
    }

private:
    static constexpr auto kCategory = OzmSingleton::CODE_CATEGORY_GENERIC_RELATION;
    OzmSingleton* m_pzSingleton;
    std::size_t m_nKinds;
    OzmModelSession* m_pzSession;
    std::int32_t m_nColors;
    int m_nExceptions;
};

}  // namespace

OzmObjectPtr OzmArchive::ReadXmObject(const OzmRuntimeClass* pzExpected, OzmObjectHeader* pzHeader) try {
    const NestScope nest(m_nRecursiveNestCount);
    if (IsUndoing() || m_nRecursiveNestCount > 1) return ReadObjectEx(pzExpected, pzHeader);

    OZN_REQUIRE(m_pArchiveMapper, "m_pArchiveMapper != NULL");
    const WhatAFailedReadMadeKnown made(m_pzObjectFamily ? m_pzObjectFamily->GetModelSession() : nullptr);
    if (m_nOznLibVersion >= kFirstVersionWithModelContents && m_nRootObjectCount == 0) {
        const bool bModel = ReadValue<bool>();
        GetModelSession()->SerializeModelContents(*this, !bModel);
    }
    ++m_nRootObjectCount;
    return ReadTopXmObject();
} catch (...) {
    RethrowLogged("OzmArchive::ReadXmObject");
}

OzmObject* OzmArchive::ReadTopXmObject() try {
    m_zObjects.clear();
    m_bSerializeContentsPhase = true;
    for (std::uint64_t nSize; (nSize = ReadValue<std::uint64_t>()) != kEndOfContents;) {
        m_zObjects.push_back(ReadRecord(nSize));
        OZN_REQUIRE(m_zObjects.front(), "pOb != UNKNOWN_OBJECT");
    }
    m_bSerializeContentsPhase = false;

    for (OzmObject* pzObject : m_zObjects) SerializeRelationBlocks(pzObject);
    for (OzmObject* pzObject : m_zObjects) {
        if (pzObject) pzObject->OnPostSerialize(*this);
    }
    RefuseAssembliesHoldingThemselves(*this);
    return m_zObjects.empty() ? nullptr : m_zObjects.front();
} catch (...) {
    ForgetGraphNodesRead(*this);
    DropLinksOfRefusedObjects();
    RethrowLogged("OzmArchive::ReadTopXmObject");
}

// The mapper still holds every object that was read, so none goes while its neighbours are unlinked. Once it lets go,
// those that only held each other go too: by relations, or by the counted links of a damaged file whose check for
// rings had not come yet. The assembly graph's links are cut here as well, silently: the finalisers of its objects
// would take them apart with notifications and copies of their lists, which fail when memory has run out and then
// leave the objects alive.
void OzmArchive::DropLinksOfRefusedObjects() noexcept {
    for (OzmObject* pzObject : m_zObjects) {
        try {
            if (auto* pzElement = dynamic_cast<OzmElement*>(pzObject)) pzElement->RemoveAllGruhPair();
            if (auto* pzInst = dynamic_cast<OzmOccInst*>(pzObject)) pzInst->DropLinksOfRefusedLoadForNoxInternalUse();
            if (auto* pzInst = dynamic_cast<OzmAsmInst*>(pzObject))
                pzInst->CutGraphLinksOfRefusedLoadForNoxInternalUse();
        } catch (...) {
            ClearCaught("OzmArchive::ReadTopXmObject", "a refused object keeps its relations");
        }
    }
}

/// Reads one record of a document. Null when its class cannot be created, in which case it still takes its indices.
OzmObject* OzmArchive::ReadRecord(std::uint64_t nSize) try {
    OzmObject* pzObject = nullptr;
    {
        const OzmArchiveSizeBlock64 block(*this, nSize);
        const Tag zTag = ReadTag();
        pzObject = CreateAndReadContents(ReadClassEx(OzmObject::_GetOzmClass(), zTag), nullptr);
    }
    ReadDerivedContents(pzObject);

    ClearDelayed();
    if (pzObject) pzObject->SerializeRelations(*this);
    const std::size_t nBaseCount = m_zDelayed.size();
    ReadDelayedCount(nBaseCount);
    if (IsDerivedClassMode()) {
        if (pzObject) pzObject->SerializeRelationsForDerivedProject(*this);
        ReadDelayedCount(m_zDelayed.size() - nBaseCount);
    }
    return pzObject;
} catch (...) {
    RethrowLogged("OzmArchive::ReadObjectEx");
}

/// Reads a reference, or the contents of an undo record.
OzmObject* OzmArchive::ReadObjectEx(const OzmRuntimeClass* pzExpected, OzmObjectHeader* pzHeader) try {
    if (pzExpected && !pzExpected->IsSerializable()) OzaThrowNotSupportedException();
    const Tag zTag = ReadTag();
    if (zTag.eKind == Tag::INDEX) {
        OzmObjectBase* pOb = GetObjPointer(zTag.nIndex);
        if (!pOb || pOb == UNKNOWN_OBJECT) return nullptr;
        if (!pOb->IsKindOf(pzExpected ? pzExpected : OzmObject::_GetOzmClass())) Fail(OzmArchiveException::badClass);
        return static_cast<OzmObject*>(pOb);
    }

    // A document's records are flat. An object made here would never get its relations.
    if (!IsUndoing()) Fail(OzmArchiveException::badIndex);
    OzmObject* pzObject = CreateAndReadContents(ReadClassEx(pzExpected, zTag), pzHeader);
    ReadDerivedContents(pzObject);
    return pzObject;
} catch (...) {
    RethrowLogged("OzmArchive::ReadObjectEx");
}

OzmObject* OzmArchive::CreateAndReadContents(const OzmRuntimeClass* pzClass, OzmObjectHeader* pzHeader) {
    if (!pzClass) {
        MapVoidPointer(UNKNOWN_OBJECT, true);
        return nullptr;
    }
    auto* pzObject = static_cast<OzmObject*>(
        OzaCreateObjectWithoutThrowPostCreate(m_pzObjectFamily, pzClass->GetClassID(), pzHeader));
    MapObjPointer(pzObject);
    pzObject->SerializeContents(*this);
    return pzObject;
}

void OzmArchive::ReadDerivedContents(OzmObject* pzObject) {
    if (IsDerivedClassMode()) {
        const OzmArchiveSizeBlock64 block(*this);
        if (pzObject) pzObject->SerializeContentsForDerivedProject(*this);
    }
    if (pzObject) pzObject->OnPostSerializeContents(*this);
}

/// Uses up the void indices of the handles that the writer had and this reader has not.
void OzmArchive::ReadDelayedCount(std::size_t nRegistered) {
    const std::size_t nStored = ReadValue<std::uint8_t>();
    if (nRegistered > nStored) Fail(OzmArchiveException::badSchema);
    for (std::size_t i = nRegistered; i < nStored; ++i) MapVoidPointer(UNKNOWN_OBJECT, true);
}

/// The class that the tag names; null for one that this archive's family cannot create.
OzmRuntimeClass* OzmArchive::ReadClassEx(const OzmRuntimeClass* pzExpected, const Tag& zTag) try {
    OzmRuntimeClass* pzClass = nullptr;
    if (zTag.eKind == Tag::NEW_CLASS) {
        OZN_REQUIRE(m_pzObjectFamily, "m_pzObjectFamily != NULL");
        pzClass = m_pzObjectFamily->GetRegisteredRuntimeClass(OzmRuntimeClass::Load(*this, nullptr));
        MapClassPointer(pzClass ? pzClass : static_cast<OzmRuntimeClass*>(UNKNOWN_OBJECT));
        if (!pzClass) return nullptr;
    } else {
        if (zTag.eKind == Tag::CLASS_INDEX) pzClass = GetClassPointer(zTag.nIndex);
        if (!pzClass) Fail(OzmArchiveException::badIndex);
        if (pzClass == UNKNOWN_OBJECT) return nullptr;
    }
    if (pzExpected && !pzClass->IsDerivedFrom(pzExpected)) Fail(OzmArchiveException::badClass);
    return pzClass;
} catch (...) {
    RethrowLogged("OzmArchive::ReadClassEx");
}

}  // namespace ozn
