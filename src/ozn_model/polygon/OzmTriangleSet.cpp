// The triangle set as a mesh that lives in a volume. OzmTriangleSetQuery.cpp has it as a polygon set.
#include "ozn/model/polygon/OzmTriangleSet.h"

#include <memory>
#include <optional>
#include <utility>

#include "ozn/model/object/OzmGlobalFuncs.h"
#include "ozn/model/polygon/OzmPolygonVolume.h"
#include "ozn/model/polygon/OzmTriangleSetSection.h"
#include "ozn_model/mesh/facade/OzmTgMeshAccess.h"
#include "ozn_model/session/OzmFireModelEvent.h"

namespace ozn {
namespace {

bool s_bSkipPreChange = false;

// A vertex or a triangle that gives a set new sections has changed the model once their elements are made: the
// sections stay, bound to them. What a listener throws at the notices after that, of the new sections and of the
// sections that a triangle touches, no longer stops the edit. Nor does it stop the return of edited primitives to
// their compact form, which follows the edits. Both are spans of the volume's session's edit state.

void st_SectionPreChange(std::uint64_t nElementId) {
    // The handler serves every mesh in the process, and a section bound without an element carries id 0.
    if (s_bSkipPreChange || nElementId == 0) return;
    if (auto* pzElement = OzaDynamicCast<OzmTriangleSetSection>(OzmObjectHeader::FromID(nElementId)->GetObject())) {
        pzElement->PreChange();
    }
}

OzmTgMultiTriangleBaseWithPrimitiveOperation* st_EditLayerOf(OzmTriangleSet* pzSet) {
    return pzSet ? &OzmTgMeshAccess::Layers(*pzSet) : nullptr;
}

}  // namespace

OzmTgStatusNotificationCache::OzmTgStatusNotificationCache(OzmTriangleSet* pzSet)
    : OzmTgStatusNotificationCache(st_EditLayerOf(pzSet), 0) {}

OzmTgAvoidFrequentlyMinMaxBoxUpdate::OzmTgAvoidFrequentlyMinMaxBoxUpdate(OzmTriangleSet* pzSet)
    : OzmTgAvoidFrequentlyMinMaxBoxUpdate(st_EditLayerOf(pzSet), 0) {}

OzmTriangleSet::OzmTriangleSetSkipPreChangeForInternalUse::OzmTriangleSetSkipPreChangeForInternalUse() {
    s_bSkipPreChange = true;
}

OzmTriangleSet::OzmTriangleSetSkipPreChangeForInternalUse::~OzmTriangleSetSkipPreChangeForInternalUse() {
    s_bSkipPreChange = false;
}

OzmTriangleSet::OzmTriangleSet() { OzmTgSection::s_pfnSectionPreChange = &st_SectionPreChange; }

OzmTriangleSet::~OzmTriangleSet() {
    SpanGoingToEnd(m_zGrownEdit, false);
    SpanGoingToEnd(m_zRestoring, false);
    ReleaseSectionElements();
}

bool OzmTriangleSet::IsValid() const { return OzmTgMultiTriangle::IsValid(); }

bool OzmTriangleSet::IsSameData(const OzmTriangleSet& zOther) const { return OzmTgMultiTriangle::IsSameData(zOther); }

// ---- Copies ----

OzmTriangleSet* OzmTriangleSet::CreateClone() const try {
    auto pzClone = std::make_unique<OzmTriangleSet>();
    return Duplicate_TgDefMultiTriangle(*pzClone) ? pzClone.release() : Refuse(nullptr);
} catch (...) {
    RethrowLogged("OzmTriangleSet::CreateClone");
}

bool OzmTriangleSet::Duplicate_TgDefMultiTriangle(OzmTriangleSet& zTarget) const {
    zTarget.PreChangeVolume();
    if (!Duplicate_OzmTgMultiTriangle(zTarget)) return Refuse();
    // The target's elements are left with the sections that it had.
    zTarget.ReleaseSectionElements();
    zTarget.OnCreate();
    return true;
}

bool OzmTriangleSet::Clear() { return OzmTriangleSet().Duplicate_TgDefMultiTriangle(*this); }

OzmArchive& operator<<(OzmArchive& ar, const std::pair<const OzmTriangleSet*, bool>& zSet) {
    return ar << std::pair<const OzmTgMultiTriangle*, bool>(zSet);
}

OzmArchive& operator>>(OzmArchive& ar, const std::pair<OzmTriangleSet*, bool>& zSet) {
    return ar >> std::pair<OzmTgMultiTriangle*, bool>(zSet);
}

// ---- The volume ----

OzmPolygonVolumePtr OzmTriangleSet::GetOwnerPolygonVolume() const { return m_pzOwnerVolume; }

void OzmTriangleSet::PreChangeVolume() {
    if (m_pzOwnerVolume) m_pzOwnerVolume->PreChange();
}

void OzmTriangleSet::OnAttachToVolume(const OzmPolygonVolumePtr& pzVolume) try {
    if (!pzVolume) return CallAssertHook();
    m_pzOwnerVolume = pzVolume.Get();
    OnCreate();
} catch (...) {
    RethrowLogged("OzmTriangleSet::OnAttachToVolume");
}

void OzmTriangleSet::OnDetachFromVolume() try {
    if (!m_pzOwnerVolume) CallAssertHook();
    for (const OzmTriangleSetSectionPtr& pzElement : m_zSectionElements) pzElement->UnConbineSection(this);
    m_pzOwnerVolume = nullptr;
    ReleaseSectionElements();
} catch (...) {
    RethrowLogged("OzmTriangleSet::OnDetachFromVolume");
}

// ---- Section elements ----

bool OzmTriangleSet::IsSectionElement(const OzmTriangleSetSection& zElement) const {
    const auto iSection = static_cast<std::size_t>(zElement.GetTgSectionID());
    return iSection < m_zSectionElements.size() && m_zSectionElements[iSection].Get() == &zElement;
}

bool OzmTriangleSet::BindSectionElement(OzmTriangleSetSection& zElement, std::uint64_t iSection, bool bGiveToMesh) {
    zElement.SetOutOfCoreManagerKey(GetOutOfCoreManagerKey());
    zElement.SetTriangleSet(this);
    return zElement.ConbineSection(static_cast<std::uint32_t>(iSection), this, bGiveToMesh, true) || Refuse();
}

bool OzmTriangleSet::AddSectionElement() {
    m_zSectionElements.push_back(OzaCreateObject<OzmTriangleSetSection>(m_pzOwnerVolume->GetObjectFamily()));
    return BindSectionElement(*m_zSectionElements.back(), m_zSectionElements.size() - 1, false);
}

void OzmTriangleSet::ReleaseSectionElements() {
    // Undo may keep an element for longer than the set lives. It may also have given it to the set's successor.
    for (const OzmTriangleSetSectionPtr& pzElement : m_zSectionElements) {
        if (pzElement->m_pzOwnerSet == this) pzElement->SetTriangleSet(nullptr);
    }
    m_zSectionElements.clear();
}

void OzmTriangleSet::OnCreate() try {
    if (!m_pzOwnerVolume || !IsInitialized()) return;
    m_zSectionElements.reserve(GetSectionCount());
    while (m_zSectionElements.size() < GetSectionCount()) AddSectionElement();
} catch (...) {
    RethrowLogged("OzmTriangleSet::OnCreate");
}

bool OzmTriangleSet::InitializeExtendedSectionAdditionalData(std::uint64_t, const std::uint64_t aiChild[2]) {
    if (!GetSection(aiChild[0]) || !GetSection(aiChild[1])) return Refuse();
    return AttachKeysToSection(aiChild[0]) && AttachKeysToSection(aiChild[1]);
}

bool OzmTriangleSet::ConvineExtendedSection(std::uint64_t, const std::uint64_t aiChild[2]) {
    if (!m_pzOwnerVolume || m_zSectionElements.empty()) return true;
    const std::uint64_t nBefore = m_zSectionElements.size();
    if (nBefore + 2 != GetSectionCount() || aiChild[0] != nBefore || aiChild[1] != nBefore + 1) return Refuse();
    // Room for both first. An element made for the first half goes again when the second cannot be made, thrown or
    // refused, so that the elements stay one for each section when the mesh takes the pair back.
    m_zSectionElements.reserve(nBefore + 2);
    try {
        if (AddSectionElement() && AddSectionElement()) {
            if (!m_zGrownEdit.pzState) SpanGoingToEnd(m_zGrownEdit, true);
            return true;
        }
    } catch (...) {
        m_zSectionElements.resize(nBefore);
        throw;
    }
    m_zSectionElements.resize(nBefore);
    return false;
}

void OzmTriangleSet::SpanGoingToEnd(OpenSpan& zSpan, bool bOpen) noexcept {
    if (bOpen) {
        OzmEditState& zState = EditStateOf(m_pzOwnerVolume ? OzmObjectAccess::GetSession(*m_pzOwnerVolume) : nullptr);
        ++zState.nGoingToEnd;
        zSpan.pzState = &zState;
    } else if (zSpan.pzState) {
        --static_cast<OzmEditState*>(std::exchange(zSpan.pzState, nullptr))->nGoingToEnd;
    }
}

void OzmTriangleSet::OnGrownEditEnd() noexcept { SpanGoingToEnd(m_zGrownEdit, false); }

void OzmTriangleSet::OnRestoreRichFormat(bool bBegin) noexcept {
    SpanGoingToEnd(m_zRestoring, false);
    if (bBegin) SpanGoingToEnd(m_zRestoring, true);
}

void OzmTriangleSet::ValidateTgSection(bool bUndoing) try {
    if (!m_pzOwnerVolume || !IsInitialized() || !HasAllSectionElements()) return CallAssertHook();
    for (std::uint64_t iSection = 0; iSection < GetSectionCount(); ++iSection) {
        if (BindSectionElement(*m_zSectionElements[iSection], iSection, bUndoing)) {
            GetSection(iSection)->OnPostLoadMultiSection();
        }
    }
} catch (...) {
    RethrowLogged("OzmTriangleSet::ValidateTgSection");
}

}  // namespace ozn
