#pragma once

#include <map>
#include <utility>
#include <vector>

#include "ozn/Export.h"
#include "ozn/utility/core/OzuNonCopyable.h"

namespace ozn {

/// The adapter through which a caller shows a tree of opaque nodes. Null means "no node" in a
/// result, and fails an assertion as an argument.
class OZN_API OzuTreeComparableBase : private OzuNonCopyable {
public:
    void* GetRootNode() const { return OnGetRootNode(); }
    void* GetFirstChildNode(void* pzNode) const;
    void* GetNextSiblingNode(void* pzNode) const;
    void* GetParentNode(void* pzNode) const;

    /// The direct children, in sibling order.
    std::vector<void*> GetAllChildNode(void* pzNode) const;

    /// All descendants, each before its own descendants and those before its next sibling.
    std::vector<void*> GetAllChildNodeRecursive(void* pzNode) const;

protected:
    ~OzuTreeComparableBase() override;

    virtual void* OnGetRootNode() const = 0;
    virtual void* OnGetFirstChildNode(void* pzNode) const = 0;
    virtual void* OnGetNextSiblingNode(void* pzNode) const = 0;
    virtual void* OnGetParentNode(void* pzNode) const = 0;
};

/// Keeps the pairs that a derived comparator finds between the nodes of tree 0 and tree 1.
class OZN_API OzuTreeComparatorBase {
public:
    using NodePair = std::pair<void*, void*>;
    using NodeMap = std::map<void*, void*>;

    // The partner in the other tree, or null.
    void* FindPairNodeFromNode0(void* pzNode0) const { return FindPairNodeImpl(pzNode0, m_zMap0To1); }
    void* FindPairNodeFromNode1(void* pzNode1) const { return FindPairNodeImpl(pzNode1, m_zMap1To0); }

    bool IsPairedNode0(void* pzNode0) const { return m_zMap0To1.contains(pzNode0); }
    bool IsPairedNode1(void* pzNode1) const { return m_zMap1To0.contains(pzNode1); }

    /// Replaces the contents of `pzPairs`; ordered by the address of the node of tree 0.
    void GetAllNodePairs(std::vector<NodePair>* pzPairs) const;

protected:
    ~OzuTreeComparatorBase() = default;

    /// When a node is paired anew, its former partner goes on naming it until ClearNodePairs.
    void AddPair(void* pzNode0, void* pzNode1);
    void AddPair(const NodePair& pair) { AddPair(pair.first, pair.second); }
    void AddPairs(const std::vector<NodePair>& pairs);
    void ClearNodePairs();

    const NodeMap& GetPairedNodeMap0To1() const { return m_zMap0To1; }
    const NodeMap& GetPairedNodeMap1To0() const { return m_zMap1To0; }

    static void* FindPairNodeImpl(void* pzNode, const NodeMap& map);

    /// The nodes that are not keys of the map, in their order.
    static std::vector<void*> ErasePairedNode(const std::vector<void*>& nodes, const NodeMap& map);

    /// The nodes below the root that are not keys of the map. The root itself is never listed.
    static std::vector<void*> GetAllNonPairedNode(OzuTreeComparableBase* pzTree, const NodeMap& map);

private:
    NodeMap m_zMap0To1;
    NodeMap m_zMap1To0;
};

}  // namespace ozn
