#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "ozn/utility/file/OzuFile.h"
#include "ozn_utility/storage/ContainerSupport.h"

namespace ozn {

/// The free records of an OzuFastFileContainer, ordered by size in a tree that lives in a file of its own.
///
/// Each node covers a closed range of sizes, which its children divide among them; neighbours share their
/// boundary. The tree is not balanced and can grow deep, so nothing here recurses.
class UnusedRecordTree {
public:
    static constexpr std::uint32_t kMaxOrder = 20;
    static constexpr std::uint64_t kHeaderSize = 8;
    static constexpr std::uint64_t kNodeSize = 360;

    struct Entry {
        std::uint64_t nSize;
        std::uint64_t nOffset;
    };

    /// Writes an empty tree to the file, which must be empty.
    UnusedRecordTree(OzuFile& zFile, std::uint32_t nOrder);

    /// The node slots in the file, taken or free. One AddInfo appends at most two.
    std::uint64_t GetNodeNum() const { return m_nNodeNum; }

    void AddInfo(Entry zEntry);
    void DeleteInfo(Entry zEntry);
    /// The smallest record of at least that size.
    std::optional<Entry> FindDataForReuse(std::uint64_t nWanted);
    std::vector<Entry> CollectEntries();

private:
    /// Stored as it stands. Nodes refer to each other by their offsets in the file.
    struct Node {
        std::uint8_t bUsed = 1;
        std::uint8_t bInternal = 0;
        std::uint8_t nCount = 0;
        std::uint8_t acPadding[5] = {};
        std::uint64_t nMin = 0;
        std::uint64_t nMax = 0;
        std::uint64_t nParent = 0;
        std::uint64_t nSelf = 0;
        union {
            Entry aEntries[kMaxOrder] = {};
            std::uint64_t aChildren[kMaxOrder];
        };
    };
    static_assert(sizeof(Node) == kNodeSize && offsetof(Node, aEntries) == 40);

    void ReadAt(std::uint64_t nPosition, void* pBuffer, std::uint64_t nCount);
    Node ReadNodeInfo(std::uint64_t nPosition);
    BoundedWalk StartWalk() const;
    Node ReadChild(std::uint64_t nPosition, std::uint64_t nParent);
    void WriteNodeInfo(const Node& zNode);
    std::optional<std::uint64_t> ProbeForFreeSlot();
    Node GetEmptyNode();
    void FreeNode(Node& zNode);

    template <class Accept>
    std::optional<Node> FindLeaf(std::uint64_t nSize, Accept accept);
    std::pair<Node, Node> DivideNode(const Node& zLeaf);
    void ReplaceLeaf(Node& zLeaf, Node& zLeft, Node& zRight);
    void InsertIntoLeaf(Node& zLeaf, Entry zEntry);
    void DeleteNode(Node zNode);
    void MaintainChildNodeRange(Node zNode);

    OzuFile& m_zFile;
    std::uint32_t m_nOrder;
    std::uint64_t m_nValidNodeNum = 0;
    std::uint64_t m_nNodeNum = 0;
    std::uint64_t m_nRootPosition = 0;
    std::uint64_t m_iProbeCursor = 0;
};

}  // namespace ozn
