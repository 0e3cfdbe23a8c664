#include "ozn/model/element/OzmModel.h"

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/utility/error/OzuGuard.h"

namespace ozn {

OzmModel::OzmModel() = default;

OzmModel::~OzmModel() = default;

void OzmModel::CopyModelContentsFromForInternalUse(OzmModelPtr pzModel) try {
    if (pzModel == this) return;
    OZN_ASSERT(!pzModel.IsNull());
    OZN_ASSERT(GetModelSession() == pzModel->GetModelSession());
    m_nLastComponentId = pzModel->m_nLastComponentId;
} catch (...) {
    RethrowLogged("OzmModel::CopyModelContentsFromForInternalUse");
}

void OzmModel::SerializeContents(OzmArchive& ar) try {
    if (ar.IsStoring()) {
        ar << m_nLastComponentId;
    } else {
        ar >> m_nLastComponentId;
    }
} catch (...) {
    RethrowLogged("OzmModel::SerializeContents");
}

void OzmModel::OnGetRelations(std::list<OzmObjectPtr>&) {}

void OzmModel::OnDeleteRelations() {}

}  // namespace ozn
