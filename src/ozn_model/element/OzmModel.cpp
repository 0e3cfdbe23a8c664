#include "ozn/model/element/OzmModel.h"

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/utility/error/OzuGuard.h"

namespace ozn {

OzmModel::OzmModel() { m_zHatchingPatterns.m_pzModel = this; }

OzmModel::~OzmModel() = default;

OzmHatchingPatternContainer* OzmModel::ModifyHatchingPatternContainer() {
    PreChange();
    return &m_zHatchingPatterns;
}

void OzmModel::CopyModelContentsFromForInternalUse(OzmModelPtr pzModel) try {
    if (pzModel == this) return;
    OZN_ASSERT(!pzModel.IsNull());
    OZN_ASSERT(GetModelSession() == pzModel->GetModelSession());
    m_nLastComponentId = pzModel->m_nLastComponentId;
    m_zHatchingPatterns.ShareContentsOf(pzModel->m_zHatchingPatterns);
} catch (...) {
    RethrowLogged("OzmModel::CopyModelContentsFromForInternalUse");
}

void OzmModel::SerializeContents(OzmArchive& ar) try {
    if (ar.IsStoring()) {
        ar << m_nLastComponentId;
    } else {
        ar >> m_nLastComponentId;
    }
    m_zHatchingPatterns.Serialize(ar);
} catch (...) {
    RethrowLogged("OzmModel::SerializeContents");
}

void OzmModel::OnGetRelations(std::list<OzmObjectPtr>&) {}

void OzmModel::OnDeleteRelations() {}

void OzmModel::SerializeHatchingPatterns(OzmArchive& ar) try {
    if (ar.IsStoring()) {
        ar << m_zHatchingPatterns;
    } else {
        m_zHatchingPatterns.MergeFrom(ar);
    }
} catch (...) {
    RethrowLogged("OzmModel::SerializeHatchingPatterns");
}

void OzmModel::SerializeHatchingPatternsAsSymbol(OzmArchive& ar,
                                                 const OzuRefCountPtr<OzmPointerSymbolTable>& pzSymbolTable) try {
    OzuRefCountPtr<OzmPointerSymbolTable> pzTable = pzSymbolTable;
    if (pzTable.IsNull()) pzTable = m_zHatchingPatterns.MakeHatchingPatternSymbolMapper();
    m_zHatchingPatterns.SerializeForRyl3_3(ar, pzTable);
} catch (...) {
    RethrowLogged("OzmModel::SerializeHatchingPatternsAsSymbol");
}

}  // namespace ozn
