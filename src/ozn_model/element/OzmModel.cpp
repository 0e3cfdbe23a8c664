/*
 * Takes a model's own state, which is its components, last component id, hatching patterns and
 * attach map, through deletion, transfer to another model and archiving. Deleting, copying and
 * handing out the pattern container for change call PreChange before the recorded state is
 * altered.
 */
#include "ozn/model/element/OzmModel.h"

#include <utility>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/component/OzmComponent.h"
#include "ozn/utility/error/OzuGuard.h"

namespace ozn {

OzmModel::OzmModel() : m_zComponentsRUH(this) { m_zHatchingPatterns.m_pzModel = this; }

OzmModel::~OzmModel() = default;

void OzmModel::DeleteElement() try {
    // The map is only an index that can be rebuilt from the occurrence trees, so it may go before
    // PreChange.
    m_zAttachMap.clear();
    PreChange();
    m_zHatchingPatterns.Clear();
    // The loop runs over a copy, as deleting a component may change the list itself. It goes
    // backwards, so components added last go first.
    const std::vector<OzmComponentPtr> zComponents = m_zComponentsRUH.Snapshot();
    for (auto it = zComponents.rbegin(); it != zComponents.rend(); ++it) (*it)->DeleteElement();
    SetLastComponentId(0);
} catch (...) {
    RethrowLogged("OzmModel::DeleteElement");
}

OzmHatchingPatternContainer* OzmModel::ModifyHatchingPatternContainer() {
    PreChange();
    return &m_zHatchingPatterns;
}

void OzmModel::CopyModelContentsFromForInternalUse(OzmModelPtr pzModel) try {
    // Without this return, a model given itself would lose all its components to RemoveAll below.
    if (pzModel == this) return;
    OZN_ASSERT(!pzModel.IsNull());
    OZN_ASSERT(GetModelSession() == pzModel->GetModelSession());
    PreChange();
    m_zComponentsRUH.RemoveAll(true);
    // The components are moved, not cloned: each Insert must take the pair out of the source list,
    // or this loop would not end.
    while (ComponentRUH::PairRUH* pzFirst = pzModel->m_zComponentsRUH.GetFirstRUH()) {
        m_zComponentsRUH.Insert(nullptr, pzFirst);
    }
    m_nLastComponentId = pzModel->m_nLastComponentId;
    // The source has no components left, so an empty index that is not stale is right for it.
    m_zAttachMap = std::exchange(pzModel->m_zAttachMap, {});
    m_bAttachMapStale = std::exchange(pzModel->m_bAttachMapStale, false);
    m_zHatchingPatterns.ShareContentsOf(pzModel->m_zHatchingPatterns);
} catch (...) {
    RethrowLogged("OzmModel::CopyModelContentsFromForInternalUse");
}

void OzmModel::SerializeContents(OzmArchive& ar) try {
    if (ar.IsStoring()) {
        ar << m_nLastComponentId;
    } else {
        ar >> m_nLastComponentId;
        // The counter only grows from 0: a negative one would give new components the ids of deleted ones.
        if (m_nLastComponentId < 0) ar.Fail();
    }
    m_zHatchingPatterns.Serialize(ar);
} catch (...) {
    RethrowLogged("OzmModel::SerializeContents");
}

void OzmModel::SerializeRelations(OzmArchive& ar) try { ar.Delay(m_zComponentsRUH); } catch (...) {
    RethrowLogged("OzmModel::SerializeRelations");
}

void OzmModel::OnGetRelations(std::list<OzmObjectPtr>& zRelated) {
    zRelated.insert(zRelated.end(), m_zComponentsRUH.begin(), m_zComponentsRUH.end());
}

void OzmModel::OnDeleteRelations() { m_zComponentsRUH.RemoveAll(true); }

void OzmModel::SerializeHatchingPatterns(OzmArchive& ar) try {
    if (ar.IsStoring()) {
        ar << m_zHatchingPatterns;
    } else {
        // Loading merges into the patterns the model already has, where SerializeContents reads
        // the container itself.
        m_zHatchingPatterns.MergeFrom(ar);
    }
} catch (...) {
    RethrowLogged("OzmModel::SerializeHatchingPatterns");
}

void OzmModel::SerializeHatchingPatternsAsSymbol(OzmArchive& ar,
                                                 const OzuRefCountPtr<OzmPointerSymbolTable>& pzSymbolTable) try {
    OzuRefCountPtr<OzmPointerSymbolTable> pzTable = pzSymbolTable;
    // Without a table from the caller, one is made from this model's own patterns; the caller does
    // not get to see it.
    if (pzTable.IsNull()) pzTable = m_zHatchingPatterns.MakeHatchingPatternSymbolMapper();
    m_zHatchingPatterns.SerializeForRyl3_3(ar, pzTable);
} catch (...) {
    RethrowLogged("OzmModel::SerializeHatchingPatternsAsSymbol");
}

}  // namespace ozn
