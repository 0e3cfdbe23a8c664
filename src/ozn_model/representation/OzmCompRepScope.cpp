/*
 * Holds the child elements, attached files and element id counter of one scope, and the link to
 * the representation that owns it. AddChildElement does its checks, notices and memory set-up
 * before it makes the link, since linking is what numbers the child. In this code the counter is
 * written through SetLastElementId, which also tells when few ids are left. Undo archives carry
 * the counter itself; after other loads OnPostSerialize works it out again from the elements.
 */
#include "ozn/model/representation/OzmCompRepScope.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/polygon/OzmPolygonVolume.h"
#include "ozn/model/representation/OzmCompRep.h"
#include "ozn/model/representation/OzmCompRepChildElement.h"
#include "ozn/model/representation/OzmCompRepVisitor.h"
#include "ozn/utility/core/OzuScopeExit.h"
#include "ozn_model/brep/topology/OzmBrepAccess.h"
#include "ozn_model/component/OwnerScopeLink.h"
#include "ozn_model/component/OzmAssemblyAccess.h"
#include "ozn_model/object/OzmPrivateFuncs.h"
#include "ozn_model/representation/NumberingRoom.h"
#include "ozn_model/session/OzmFireModelEvent.h"

namespace ozn {

namespace {

// Compared with the schema's major number: an archive of major 3 has no file map to read, one of
// major 4 has. Undo archives carry the map whatever their schema.
constexpr std::uint32_t kFirstSchemaWithAttachedFiles = 4;

struct HighestIdVisitor : OzmCompRepVisitor {
    void Note(const OzmElement& zElement) { iHighestId = std::max(iHighestId, zElement.GetId()); }
    bool OnElementOperation(OzmElement* pElement) override {
        Note(*pElement);
        return true;
    }

    // Starting at 0 makes an empty scope yield 0, so RaiseElementIdCounter then leaves a counter
    // of 0 or more as it is.
    std::int32_t iHighestId = 0;
};

}  // namespace

OzmCompRepScope::OzmCompRepScope() : OzmCompRepBackNet(this), m_zOwnerRUH(this), m_zChildElementsRUH(this) {}

OzmCompRepScope::~OzmCompRepScope() = default;

OzmCompRepPtr OzmCompRepScope::GetOwnerCompRep() const { return m_zOwnerRUH.GetPair(); }

// The cast is unchecked: null stays null, but the back net must really be the base part of an
// OzmCompRepScope.
OzmCompRepScopePtr OzmCompRepScope::StaticCastFromBackNetToCompRepScope(OzmCompRepBackNet* pBackNet) {
    return static_cast<OzmCompRepScope*>(pBackNet);
}

OzmCompRepPtr OzmCompRepScope::StaticCastFromBackNetToCompRep(OzmCompRepBackNet* pBackNet) {
    // Null is tested here because GetOwnerCompRep is called through the cast pointer. The result
    // can also be null for a scope that has no owner yet.
    return pBackNet ? static_cast<OzmCompRepScope*>(pBackNet)->GetOwnerCompRep() : nullptr;
}

OzmElementOwnerPtr OzmCompRepScope::OnGetOwnerElement() const { return GetOwnerCompRep(); }

void OzmCompRepScope::AddChildElement(const OzmCompRepChildElementPtr& pzChild) try {
    if (pzChild && pzChild->IsBrepElement()) {
        // A scope without an owner accepts a B-rep child here. The test stands before the notices
        // and the link, so a refusal leaves both sides unchanged.
        const OzmCompRep* pRep = m_zOwnerRUH.GetRawPair();
        OZN_REQUIRE(!pRep || !OzmAssemblyAccess::WouldLoseNewBrepChild(*pRep),
                    "a B-rep element cannot join unloaded contents");
    }
    // A child is numbered here once it is linked, a B-rep child with the elements it registers, a polygon volume with
    // its faces; what that records and the room that the numbering needs are made first, so that the link, once made,
    // needs no memory to complete. An edit that made room ahead, as a move does, has made the rest ready too.
    // The scope and the child are told of first; what the link then brings about (the child's registering and
    // numbering, and without undo its repeated notices) cannot be stopped by a listener.
    if (pzChild && IsHeardByCallersListener(*this) && pzChild->GetOwnerCompRepScope().Get() != this) {
        PreChange();
        pzChild->PreChange();
    }
    // A counter near its end refuses a child whose numbering may take more ids than are left; a move has asked so of
    // all it takes in before it began.
    if (pzChild && IsShortOfIds() && pzChild->GetOwnerCompRepScope().Get() != this) {
        RequireIdsToTakeIn(*this, {&pzChild, 1});
    }
    // Declared outside the condition so that the room lasts until Insert has finished. It stays
    // empty if an outer edit has already made room or if none is needed.
    std::optional<NumberingRoom> zRoom;
    if (pzChild && !NumberingRoom::IsMade()) {
        if (const std::size_t nRoom = PrepareToJoinBackNet(*this, *pzChild); nRoom != 0) zRoom.emplace(nRoom);
    }
    // Being declared after zRoom, this mark ends before the room is given back.
    const OzmEditUnderWay zUnderWay(*this);
    // The list is joined to the child's own owner handle, not to the child pointer. A null child
    // skips the steps above and arrives here as a null handle.
    m_zChildElementsRUH.Insert(nullptr, pzChild ? &pzChild->m_zOwnerScopeRUH : nullptr);
} catch (...) {
    RethrowLogged("OzmCompRepScope::AddChildElement");
}

OzmPolygonVolumePtr OzmCompRepScope::CreateUnloadedPolygonVolumeForNoxInternalUse(std::int32_t iId) try {
    for (const OzmCompRepChildElementPtr& pzChild : m_zChildElementsRUH) {
        // Tested before the volume is created, so an id already held by a direct child leaves the
        // scope as it was.
        OZN_REQUIRE(pzChild->GetId() != iId, "pzOtherVolume.IsNull()");
    }
    OzmPolygonVolumePtr pzVolume = OzaCreateObject<OzmPolygonVolume>(GetObjectFamily());
    AddChildElement(pzVolume);
    // Linking has already numbered the volume from the counter, so the wanted id must be set after
    // AddChildElement or it would be overwritten.
    pzVolume->SetId(iId);
    // The counter may only rise, or later elements could get ids in use. If it stands at 8 after
    // the link, an iId of 12 raises it to 12 and an iId of 3 leaves it at 8.
    SetLastElementId(std::max(m_iLastElementId, iId));
    pzVolume->SetUnloadedVolumeActualIndex(iId);
    return pzVolume;
} catch (...) {
    RethrowLogged("OzmCompRepScope::CreateUnloadedVolume");
}

OzmAttachedFileMap& OzmCompRepScope::ModifyAttachedFileMap() try {
    // The notice must come before the storage is set and the map handed out, as the caller writes
    // through the reference afterwards. A reference kept from an earlier call gives no new notice.
    PreChange();
    PrepareFileStorage();
    return m_zAttachedFiles;
} catch (...) {
    RethrowLogged("OzmCompRepScope::ModifyAttachedFileMap");
}

void OzmCompRepScope::PrepareFileStorage() {
    if (m_zAttachedFiles.GetFileStorage().IsNull()) m_zAttachedFiles.SetFileStorage(new OzmTempFileController);
}

void OzmCompRepScope::CopyAttachedFileMap(const OzmCompRepScopePtr& pzSource) try {
    OZN_ASSERT(!pzSource.IsNull());
    const OzmAttachedFileMap& zSourceFiles = pzSource->m_zAttachedFiles;
    std::vector<OzuString> zIds;
    zSourceFiles.CollectAllAttachedFileId(&zIds);
    for (const OzuString& strId : zIds) {
        // The map is asked for inside the loop, so a source without files causes no change notice
        // and creates no storage here. Files already in this scope are not cleared first.
        ModifyAttachedFileMap().AddAttachedFile(strId, zSourceFiles.GetAttachedFile(strId));
    }
} catch (...) {
    RethrowLogged("OzmCompRepScope::CopyAttachedFileMap");
}

void OzmCompRepScope::TransformCompRepScope(double dZeroTol, const double* adMatrix) try {
    TransformElementOwnerScope(dZeroTol, adMatrix);
    std::unordered_set<const OzmElement*> zTransformed;
    // The member points to a local set while the children are transformed. zForget is declared
    // after the set, so it clears the pointer before the set is destroyed, also when a child
    // throws.
    m_pzTransformed = &zTransformed;
    const OzuScopeExit zForget([this] { m_pzTransformed = nullptr; });
    for (const OzmCompRepChildElementPtr& pzChild : m_zChildElementsRUH) {
        pzChild->TransformForNoxInternalUse(dZeroTol, adMatrix);
    }
} catch (...) {
    RethrowLogged("OzmCompRepScope::TransformCompRepScope");
}

void OzmCompRepScope::OnDeleteElement() try {
    // Children go first, while the scope is still linked to its owner; the base class comes last.
    m_zChildElementsRUH.DeleteAllElement();
    m_zOwnerRUH.Detach(true);
    OzmElementOwnerScope::OnDeleteElement();
} catch (...) {
    RethrowLogged("OzmCompRepScope::OnDeleteElement");
}

void OzmCompRepScope::SerializeContents(OzmArchive& ar) try {
    OzmElementOwnerScope::SerializeContents(ar);
    // Storing and loading share this condition and the order below, since the stream is read back
    // by position.
    const bool bWithFiles = ar.IsUndoing() || ar.SchemaMajor(_GetOzmClass()) >= kFirstSchemaWithAttachedFiles;
    if (ar.IsStoring()) {
        if (bWithFiles) ar << m_zAttachedFiles;
        if (ar.IsUndoing()) ar << m_iLastElementId;
    } else {
        // Done even if the archive has no file map, so a loaded scope has its storage, and done
        // before the map is read.
        PrepareFileStorage();
        if (bWithFiles) ar >> m_zAttachedFiles;
        if (ar.IsUndoing()) {
            std::int32_t iLast = 0;
            ar >> iLast;
            SetLastElementId(iLast);
        }
    }
} catch (...) {
    RethrowLogged("OzmCompRepScope::SerializeContents");
}

// SerializeRelations handles the extra relations itself, after the owner and the child list.
bool OzmCompRepScope::IsSerializeExtraElementRelationInElementOwnerScope() const { return false; }

void OzmCompRepScope::SerializeRelations(OzmArchive& ar) try {
    OzmElementOwnerScope::SerializeRelations(ar);
    // Archives with rings use the base class's form. Those without use lists, and only outside the
    // contents phase.
    if (HasBackNetRings(ar, _GetOzmClass())) {
        OzmCompRepBackNet::SerializeRelations(ar);
    } else if (!ar.IsSerializeContentsPhase()) {
        SerializeBackNet(ar);
    }
    SerializeOwnerHandle(ar, m_zOwnerRUH);
    ar.Delay(m_zChildElementsRUH);
    SerializeExtraElementRelation(ar);
} catch (...) {
    RethrowLogged("OzmCompRepScope::SerializeRelations");
}

void OzmCompRepScope::SerializeBackNet(OzmArchive& ar) try { SerializeAsLists(ar); } catch (...) {
    RethrowLogged("OzmCompRepScope::SerializeBackNet");
}

void OzmCompRepScope::OnPostSerialize(const OzmArchive& ar) {
    // Undo has already restored the counter from the archive, so nothing is worked out again.
    if (ar.IsUndoing()) return;
    if (!HasBackNetRings(ar, _GetOzmClass())) RegisterShellAndLoopToBackNet();
    RaiseElementIdCounter();
}

void OzmCompRepScope::RaiseElementIdCounter() {
    HighestIdVisitor zVisitor;
    const auto noteAll = [&zVisitor](const auto& zElements) {
        for (const auto& pzElement : zElements) zVisitor.Note(*pzElement);
    };
    // The walk misses what has its first use in another representation, and the back net what was registered there.
    noteAll(GetBrepVolumeList());
    noteAll(GetBrepFaceList());
    noteAll(GetBrepTSurfaceList());
    noteAll(GetBrepEdgeList());
    noteAll(GetBrepVertexList());
    for (const OzmCompRepChildElementPtr& pzChild : m_zChildElementsRUH) {
        // The child is noted apart from its walk, so its own id counts whether or not the walk
        // reports it.
        zVisitor.Note(*pzChild);
        zVisitor.DoOperation(pzChild.Get());
    }
    // With a counter of 0 and elements numbered 4, 9 and 7, the result is 9; a counter already
    // higher is kept.
    SetLastElementId(std::max(m_iLastElementId, zVisitor.iHighestId));
}

std::int32_t OzmCompRepScope::IncreaseBrepIdNearTheEnd() {
    SetLastElementId(OzaNextId(m_iLastElementId));
    return m_iLastElementId;
}

void OzmCompRepScope::SetLastElementId(std::int32_t iId) {
    m_iLastElementId = iId;
    // Tested after the assignment, so that the new value is the one judged.
    if (IsShortOfIds()) NoteFewIdsLeft();
}

void OzmCompRepScope::RequireIdsLeft(std::size_t nIds) const {
    // Subtracting in 64 bits keeps a negative counter from overflowing. At 2147483640 there are 7
    // ids left, so a request for 7 passes and one for 8 is refused.
    OZN_REQUIRE(nIds <= static_cast<std::size_t>(INT32_MAX - static_cast<std::int64_t>(m_iLastElementId)),
                "iLast < INT32_MAX");
}

}  // namespace ozn
