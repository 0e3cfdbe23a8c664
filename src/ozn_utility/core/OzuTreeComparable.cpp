#include "ozn/utility/core/OzuTreeComparable.h"

#include "ozn/utility/error/OzuGuard.h"

namespace ozn {

OzuTreeComparableBase::~OzuTreeComparableBase() = default;

void* OzuTreeComparableBase::GetFirstChildNode(void* pzNode) const {
    OZN_REQUIRE(pzNode, "pzNode!=NULL");
    return OnGetFirstChildNode(pzNode);
}

void* OzuTreeComparableBase::GetNextSiblingNode(void* pzNode) const {
    OZN_REQUIRE(pzNode, "pzNode!=NULL");
    return OnGetNextSiblingNode(pzNode);
}

void* OzuTreeComparableBase::GetParentNode(void* pzNode) const {
    OZN_REQUIRE(pzNode, "pzNode!=NULL");
    return OnGetParentNode(pzNode);
}

std::vector<void*> OzuTreeComparableBase::GetAllChildNode(void* pzNode) const try {
    std::vector<void*> children;
    for (void* pzChild = GetFirstChildNode(pzNode); pzChild; pzChild = GetNextSiblingNode(pzChild)) {
        children.push_back(pzChild);
    }
    return children;
} catch (...) {
    RethrowLogged("OzuTreeComparableBase::GetAllChildNode");
}

std::vector<void*> OzuTreeComparableBase::GetAllChildNodeRecursive(void* pzNode) const try {
    std::vector<void*> descendants;
    std::vector<void*> ancestors;  // not on the call stack, which a deep tree would exhaust
    for (void* pzNext = GetFirstChildNode(pzNode); pzNext || !ancestors.empty();) {
        if (pzNext) {
            descendants.push_back(pzNext);
            ancestors.push_back(pzNext);
            pzNext = GetFirstChildNode(pzNext);
        } else {
            pzNext = GetNextSiblingNode(ancestors.back());
            ancestors.pop_back();
        }
    }
    return descendants;
} catch (...) {
    RethrowLogged("OzuTreeComparableBase::GetAllChildNodeRecursive");
}

void OzuTreeComparatorBase::GetAllNodePairs(std::vector<NodePair>* pzPairs) const try {
    OZN_REQUIRE(pzPairs, "pzPairs != NULL");
    pzPairs->assign(m_zMap0To1.begin(), m_zMap0To1.end());
} catch (...) {
    RethrowLogged("OzuTreeComparatorBase::GetAllNodePairs");
}

void OzuTreeComparatorBase::AddPair(void* pzNode0, void* pzNode1) {
    m_zMap0To1[pzNode0] = pzNode1;
    m_zMap1To0[pzNode1] = pzNode0;
}

void OzuTreeComparatorBase::AddPairs(const std::vector<NodePair>& pairs) {
    for (const NodePair& pair : pairs) AddPair(pair);
}

void OzuTreeComparatorBase::ClearNodePairs() {
    m_zMap0To1.clear();
    m_zMap1To0.clear();
}

void* OzuTreeComparatorBase::FindPairNodeImpl(void* pzNode, const NodeMap& map) {
    const auto found = map.find(pzNode);
    return found == map.end() ? nullptr : found->second;
}

std::vector<void*> OzuTreeComparatorBase::ErasePairedNode(const std::vector<void*>& nodes, const NodeMap& map) try {
    std::vector<void*> unpaired = nodes;
    std::erase_if(unpaired, [&](void* pzNode) { return map.contains(pzNode); });
    return unpaired;
} catch (...) {
    RethrowLogged("OzuTreeComparatorBase::ErasePairedNode");
}

std::vector<void*> OzuTreeComparatorBase::GetAllNonPairedNode(OzuTreeComparableBase* pzTree, const NodeMap& map) try {
    return ErasePairedNode(pzTree->GetAllChildNodeRecursive(pzTree->GetRootNode()), map);
} catch (...) {
    RethrowLogged("OzuTreeComparatorBase::GetAllNonPairedNode");
}

}  // namespace ozn
