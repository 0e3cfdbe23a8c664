#include "ozn/model/representation/OzmCompRepScope.h"

#include <algorithm>
#include <vector>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/representation/OzmCompRep.h"
#include "ozn/model/representation/OzmCompRepChildElement.h"
#include "ozn/model/representation/OzmRUHObserverForBackNet.h"
#include "ozn_model/component/OwnerScopeLink.h"

namespace ozn {

constexpr std::uint32_t kFirstSchemaWithAttachedFiles = 4;

OzmCompRepScope::OzmCompRepScope() : m_zOwnerRUH(this), m_zChildElementsRUH(this) {}

OzmCompRepScope::~OzmCompRepScope() = default;

OzmCompRepPtr OzmCompRepScope::GetOwnerCompRep() const { return m_zOwnerRUH.GetPair(); }

OzmElementOwnerPtr OzmCompRepScope::OnGetOwnerElement() const { return GetOwnerCompRep(); }

void OzmCompRepScope::AddChildElement(const OzmCompRepChildElementPtr& pzChild) try {
    m_zChildElementsRUH.Insert(nullptr, pzChild ? &pzChild->m_zOwnerScopeRUH : nullptr);
} catch (...) {
    RethrowLogged("OzmCompRepScope::AddChildElement");
}

OzmAttachedFileMap& OzmCompRepScope::ModifyAttachedFileMap() try {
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
        ModifyAttachedFileMap().AddAttachedFile(strId, zSourceFiles.GetAttachedFile(strId));
    }
} catch (...) {
    RethrowLogged("OzmCompRepScope::CopyAttachedFileMap");
}

void OzmCompRepScope::TransformCompRepScope(double dZeroTol, const double* adMatrix) try {
    TransformElementOwnerScope(dZeroTol, adMatrix);
    for (const OzmCompRepChildElementPtr& pzChild : m_zChildElementsRUH) {
        pzChild->TransformForNoxInternalUse(dZeroTol, adMatrix);
    }
} catch (...) {
    RethrowLogged("OzmCompRepScope::TransformCompRepScope");
}

void OzmCompRepScope::OnDeleteElement() try {
    m_zChildElementsRUH.DeleteAllElement();
    m_zOwnerRUH.Detach(true);
    OzmElementOwnerScope::OnDeleteElement();
} catch (...) {
    RethrowLogged("OzmCompRepScope::OnDeleteElement");
}

void OzmCompRepScope::SerializeContents(OzmArchive& ar) try {
    OzmElementOwnerScope::SerializeContents(ar);
    const bool bWithFiles = ar.IsUndoing() || ar.SchemaMajor(_GetOzmClass()) >= kFirstSchemaWithAttachedFiles;
    if (ar.IsStoring()) {
        if (bWithFiles) ar << m_zAttachedFiles;
        if (ar.IsUndoing()) ar << m_iLastElementId;
    } else {
        PrepareFileStorage();
        if (bWithFiles) ar >> m_zAttachedFiles;
        if (ar.IsUndoing()) ar >> m_iLastElementId;
    }
} catch (...) {
    RethrowLogged("OzmCompRepScope::SerializeContents");
}

bool OzmCompRepScope::IsSerializeExtraElementRelationInElementOwnerScope() const { return false; }

void OzmCompRepScope::SerializeRelations(OzmArchive& ar) try {
    OzmElementOwnerScope::SerializeRelations(ar);
    SerializeOwnerHandle(ar, m_zOwnerRUH);
    ar.Delay(m_zChildElementsRUH);
    SerializeExtraElementRelation(ar);
} catch (...) {
    RethrowLogged("OzmCompRepScope::SerializeRelations");
}

void OzmCompRepScope::OnPostSerialize(const OzmArchive& ar) {
    if (!ar.IsUndoing()) RaiseElementIdCounter();
}

void OzmCompRepScope::RaiseElementIdCounter() {
    for (const OzmCompRepChildElementPtr& pzChild : m_zChildElementsRUH) {
        m_iLastElementId = std::max(m_iLastElementId, pzChild->GetId());
    }
}

}  // namespace ozn
