#include "ozn_model/relation/OzmGenericRUHListSpares.h"

#include "ozn/model/element/OzmElement.h"

namespace ozn {
namespace {

template <class T, class Make>
void st_Fill(std::vector<std::unique_ptr<T>>& zStore, std::uint64_t nCount, Make make) {
    zStore.reserve(static_cast<std::size_t>(nCount));
    while (zStore.size() < nCount) zStore.emplace_back(make());
}

template <class T>
T* st_Take(std::vector<std::unique_ptr<T>>& zStore) {
    if (zStore.empty()) return nullptr;
    T* p = zStore.back().release();
    zStore.pop_back();
    return p;
}

}  // namespace

void OzmGenericRUHListSpares::Prepare(std::uint64_t nLists, std::uint64_t nHooks, std::uint64_t nRelations) try {
    st_Fill(m_zLists, nLists, [] { return std::make_unique<OzmGenericRUHList>(nullptr); });
    st_Fill(m_zHooks, nHooks, [] { return std::make_unique<OzmGenericRUHListRelationHook>(0); });
    st_Fill(m_zRelations, nRelations, [] { return std::make_unique<OzmGenericRUHListRelation>(false, false); });
} catch (...) {
    RethrowLogged("OzmGenericRUHListSpares::Prepare");
}

OzmGenericRUHList* OzmGenericRUHListSpares::PrepareList(OzmElement& zElement, OzmGenericRUHListSpares* pzSpares) {
    if (zElement.m_pzGenericRUHList) return zElement.m_pzGenericRUHList.get();
    if (OzmGenericRUHList* pzList = pzSpares ? st_Take(pzSpares->m_zLists) : nullptr) {
        pzList->m_pOwner = &zElement;
        zElement.m_pzGenericRUHList.reset(pzList);
        return pzList;
    }
    return zElement.GetGenericRUHList();
}

OzmGenericRUHListRelationHook* OzmGenericRUHListSpares::TakeHook(std::int32_t iCode) {
    OzmGenericRUHListRelationHook* pHook = st_Take(m_zHooks);
    if (!pHook) return new OzmGenericRUHListRelationHook(iCode);
    pHook->m_iMeaningCode = iCode;
    return pHook;
}

OzmGenericRUHListRelation* OzmGenericRUHListSpares::TakeRelation(bool bIncRefForMaster, bool bIncRefForSlave) {
    OzmGenericRUHListRelation* pRelation = st_Take(m_zRelations);
    if (!pRelation) return new OzmGenericRUHListRelation(bIncRefForMaster, bIncRefForSlave);
    pRelation->m_bIncRefForMaster = bIncRefForMaster;
    pRelation->m_bIncRefForSlave = bIncRefForSlave;
    return pRelation;
}

}  // namespace ozn
