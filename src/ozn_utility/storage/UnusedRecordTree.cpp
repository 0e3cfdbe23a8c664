#include "ozn_utility/storage/UnusedRecordTree.h"

#include <algorithm>
#include <limits>

#include "ozn/utility/error/OzuGuard.h"
#include "ozn_utility/file/FileRange.h"

namespace ozn {

namespace {

using Entry = UnusedRecordTree::Entry;

constexpr int kMaxProbes = 10;
constexpr double kProbeStride = 0.31415926;

std::uint64_t st_GetSlotPosition(std::uint64_t iSlot) {
    return UnusedRecordTree::kHeaderSize + UnusedRecordTree::kNodeSize * iSlot;
}

// The used part of a node's array is its first `nCount` items.

template <class Item, class Match>
std::size_t st_FindIf(const Item* pItems, std::size_t nCount, Match match) {
    return std::find_if(pItems, pItems + nCount, match) - pItems;
}

template <class Item>
void st_Insert(Item* pItems, std::uint8_t& nCount, std::size_t i, Item item) {
    std::copy_backward(pItems + i, pItems + nCount, pItems + nCount + 1);
    pItems[i] = item;
    ++nCount;
}

template <class Item>
void st_Erase(Item* pItems, std::uint8_t& nCount, std::size_t i) {
    std::copy(pItems + i + 1, pItems + nCount, pItems + i);
    --nCount;
}

std::size_t st_FindChild(const std::uint64_t* pChildren, std::size_t nCount, std::uint64_t nPosition) {
    const std::size_t iChild = st_FindIf(pChildren, nCount, [&](std::uint64_t nChild) { return nChild == nPosition; });
    OZN_ASSERT(iChild < nCount);
    return iChild;
}

std::size_t st_FindFit(const Entry* pEntries, std::size_t nCount, std::uint64_t nSize) {
    return st_FindIf(pEntries, nCount, [&](const Entry& zEntry) { return zEntry.nSize >= nSize; });
}

}  // namespace

UnusedRecordTree::UnusedRecordTree(OzuFile& zFile, std::uint32_t nOrder)
    : m_zFile(zFile), m_nOrder(std::clamp<std::uint32_t>(nOrder & ~1u, 2, kMaxOrder)) {
    constexpr unsigned char acHeader[kHeaderSize] = {};
    m_zFile.Write(acHeader, sizeof acHeader);
    Node zRoot = GetEmptyNode();
    zRoot.nMax = std::numeric_limits<std::uint64_t>::max();
    WriteNodeInfo(zRoot);
    m_nRootPosition = zRoot.nSelf;
}

void UnusedRecordTree::ReadAt(std::uint64_t nPosition, void* pBuffer, std::uint64_t nCount) {
    SeekTo(m_zFile, nPosition);
    OZN_REQUIRE(m_zFile.Read(pBuffer, nCount) == nCount, "nRead == sizeof(Position)");
}

UnusedRecordTree::Node UnusedRecordTree::ReadNodeInfo(std::uint64_t nPosition) {
    Node zNode;
    ReadAt(nPosition, &zNode, sizeof zNode);
    OZN_ASSERT(zNode.nCount <= m_nOrder);
    // Nodes name each other by position, and a node is written where it says it is: a damaged position must not
    // send a write anywhere else.
    const auto isSlot = [this](std::uint64_t nSlot) {
        return nSlot >= kHeaderSize && (nSlot - kHeaderSize) % kNodeSize == 0 &&
               (nSlot - kHeaderSize) / kNodeSize < m_nNodeNum;
    };
    OZN_REQUIRE(zNode.nSelf == nPosition && (zNode.nParent == 0 || isSlot(zNode.nParent)) &&
                    (!zNode.bInternal || std::all_of(zNode.aChildren, zNode.aChildren + zNode.nCount, isSlot)),
                "the tree's node lies within its file");
    return zNode;
}

/// A sound tree has each node once, so no walk reads more nodes than the file has slots.
BoundedWalk UnusedRecordTree::StartWalk() const {
    return {m_nNodeNum, "the tree of free records leads back into itself"};
}

/// Each node names its parent, and each parent a child once: with both checked, links read from the file form a
/// tree, whatever they say.
UnusedRecordTree::Node UnusedRecordTree::ReadChild(std::uint64_t nPosition, std::uint64_t nParent) {
    const Node zNode = ReadNodeInfo(nPosition);
    OZN_REQUIRE(zNode.nParent == nParent, "the tree's node is its parent's child");
    if (zNode.bInternal) {
        std::uint64_t aChildren[kMaxOrder];
        const auto pEnd = std::copy_n(zNode.aChildren, zNode.nCount, aChildren);
        std::sort(aChildren, pEnd);
        OZN_REQUIRE(std::adjacent_find(aChildren, pEnd) == pEnd, "the tree's node names each child once");
    }
    return zNode;
}

void UnusedRecordTree::WriteNodeInfo(const Node& zNode) {
    SeekTo(m_zFile, zNode.nSelf);
    m_zFile.Write(&zNode, sizeof zNode);
}

std::optional<std::uint64_t> UnusedRecordTree::ProbeForFreeSlot() {
    for (int i = 0; i < kMaxProbes && m_nValidNodeNum < m_nNodeNum; ++i) {
        const auto nStride = static_cast<std::uint64_t>(static_cast<double>(m_iProbeCursor) * kProbeStride);
        m_iProbeCursor = (m_iProbeCursor + 1 + nStride) % m_nNodeNum;
        unsigned char acFlags[offsetof(Node, nMin)];
        ReadAt(st_GetSlotPosition(m_iProbeCursor), acFlags, sizeof acFlags);
        if (!acFlags[offsetof(Node, bUsed)]) return m_iProbeCursor;
    }
    return std::nullopt;
}

UnusedRecordTree::Node UnusedRecordTree::GetEmptyNode() {
    const std::optional<std::uint64_t> iFreeSlot = ProbeForFreeSlot();
    Node zNode;
    zNode.nSelf = st_GetSlotPosition(iFreeSlot.value_or(m_nNodeNum));
    // Marked as taken at once, or the next call could hand out the same slot.
    WriteNodeInfo(zNode);
    if (!iFreeSlot) ++m_nNodeNum;
    ++m_nValidNodeNum;
    return zNode;
}

void UnusedRecordTree::FreeNode(Node& zNode) {
    zNode.bUsed = 0;
    WriteNodeInfo(zNode);
    --m_nValidNodeNum;
}

/// Goes through the leaves whose range reaches `nSize`, in ascending order, until one is accepted.
template <class Accept>
std::optional<UnusedRecordTree::Node> UnusedRecordTree::FindLeaf(std::uint64_t nSize, Accept accept) {
    struct Pending {
        std::uint64_t nPosition;
        std::uint64_t nParent;
    };
    std::vector<Pending> zPending{{m_nRootPosition, 0}};
    BoundedWalk zWalk = StartWalk();
    while (!zPending.empty()) {
        const Pending zNext = zPending.back();
        zPending.pop_back();
        zWalk.Step();
        const Node zNode = ReadChild(zNext.nPosition, zNext.nParent);
        if (!zNode.bUsed) continue;
        if (!zNode.bInternal) {
            if (accept(zNode)) return zNode;
            continue;
        }
        const std::uint64_t* pEnd = zNode.aChildren + zNode.nCount;
        const auto isBelow = [&](std::uint64_t nChild) { return ReadNodeInfo(nChild).nMax < nSize; };
        const std::uint64_t* pFirst =
            nSize <= zNode.nMin ? zNode.aChildren : std::partition_point(zNode.aChildren, pEnd, isBelow);
        for (const std::uint64_t* pChild = pEnd; pChild != pFirst;) zPending.push_back({*--pChild, zNode.nSelf});
    }
    return std::nullopt;
}

std::optional<Entry> UnusedRecordTree::FindDataForReuse(std::uint64_t nWanted) {
    std::optional<Entry> zBest;
    FindLeaf(nWanted, [&](const Node& zLeaf) {
        const std::size_t iFit = st_FindFit(zLeaf.aEntries, zLeaf.nCount, nWanted);
        if (iFit < zLeaf.nCount) zBest = zLeaf.aEntries[iFit];
        return zBest.has_value();
    });
    return zBest;
}

std::vector<Entry> UnusedRecordTree::CollectEntries() {
    std::vector<Entry> zEntries;
    FindLeaf(0, [&](const Node& zLeaf) {
        zEntries.insert(zEntries.end(), zLeaf.aEntries, zLeaf.aEntries + zLeaf.nCount);
        return false;
    });
    return zEntries;
}

void UnusedRecordTree::AddInfo(Entry zEntry) {
    std::optional<Node> zLeaf = FindLeaf(zEntry.nSize, [](const Node&) { return true; });
    OZN_ASSERT(zLeaf.has_value());
    if (zLeaf->nCount < m_nOrder) return InsertIntoLeaf(*zLeaf, zEntry);

    auto [zLeft, zRight] = DivideNode(*zLeaf);
    ReplaceLeaf(*zLeaf, zLeft, zRight);
    InsertIntoLeaf(zEntry.nSize <= zLeft.nMax ? zLeft : zRight, zEntry);
}

void UnusedRecordTree::InsertIntoLeaf(Node& zLeaf, Entry zEntry) {
    st_Insert(zLeaf.aEntries, zLeaf.nCount, st_FindFit(zLeaf.aEntries, zLeaf.nCount, zEntry.nSize), zEntry);
    WriteNodeInfo(zLeaf);
}

/// Two new leaves that share the entries and the range of a full one. ReplaceLeaf writes them.
std::pair<UnusedRecordTree::Node, UnusedRecordTree::Node> UnusedRecordTree::DivideNode(const Node& zLeaf) {
    const auto nHalf = static_cast<std::uint8_t>(m_nOrder / 2);
    const auto makeHalf = [&](std::size_t iFirst, std::uint64_t nMin, std::uint64_t nMax) {
        Node zHalf = GetEmptyNode();
        zHalf.nCount = nHalf;
        zHalf.nMin = nMin;
        zHalf.nMax = nMax;
        std::copy_n(zLeaf.aEntries + iFirst, nHalf, zHalf.aEntries);
        return zHalf;
    };
    const std::uint64_t nSplit = zLeaf.aEntries[nHalf - 1].nSize;
    return {makeHalf(0, zLeaf.nMin, nSplit), makeHalf(nHalf, nSplit, zLeaf.nMax)};
}

/// The halves take the leaf's place in its parent if that has room, and otherwise become its children.
void UnusedRecordTree::ReplaceLeaf(Node& zLeaf, Node& zLeft, Node& zRight) {
    Node zParent = zLeaf.nParent != 0 ? ReadNodeInfo(zLeaf.nParent) : Node();
    const bool bHasRoom = zLeaf.nParent != 0 && zParent.nCount < m_nOrder;
    zLeft.nParent = zRight.nParent = bHasRoom ? zParent.nSelf : zLeaf.nSelf;
    WriteNodeInfo(zLeft);
    WriteNodeInfo(zRight);
    if (bHasRoom) {
        const std::size_t iLeaf = st_FindChild(zParent.aChildren, zParent.nCount, zLeaf.nSelf);
        zParent.aChildren[iLeaf] = zLeft.nSelf;
        st_Insert(zParent.aChildren, zParent.nCount, iLeaf + 1, zRight.nSelf);
        WriteNodeInfo(zParent);
        FreeNode(zLeaf);
    } else {
        zLeaf.bInternal = 1;
        zLeaf.nCount = 2;
        zLeaf.aChildren[0] = zLeft.nSelf;
        zLeaf.aChildren[1] = zRight.nSelf;
        WriteNodeInfo(zLeaf);
    }
}

void UnusedRecordTree::DeleteInfo(Entry zEntry) {
    // Records of one size can fill many leaves. The search ends at the first leaf beyond that size.
    std::size_t iEntry = 0;
    std::optional<Node> zLeaf = FindLeaf(zEntry.nSize, [&](const Node& zNode) {
        iEntry = st_FindIf(zNode.aEntries, zNode.nCount, [&](const Entry& z) { return z.nOffset == zEntry.nOffset; });
        return iEntry < zNode.nCount || zNode.nMin > zEntry.nSize;
    });
    if (!zLeaf || iEntry == zLeaf->nCount) return;
    st_Erase(zLeaf->aEntries, zLeaf->nCount, iEntry);
    if (zLeaf->nCount > 0) {
        WriteNodeInfo(*zLeaf);
    } else {
        DeleteNode(*zLeaf);
    }
}

/// Removes an emptied node, and each ancestor that has no other child. A neighbour inherits its range.
void UnusedRecordTree::DeleteNode(Node zNode) {
    for (BoundedWalk zWalk = StartWalk(); zNode.nParent != 0; zWalk.Step()) {
        FreeNode(zNode);
        Node zParent = ReadNodeInfo(zNode.nParent);
        const std::size_t iNode = st_FindChild(zParent.aChildren, zParent.nCount, zNode.nSelf);
        if (zParent.nCount > 1) {
            Node zNeighbour = ReadNodeInfo(zParent.aChildren[iNode == 0 ? 1 : iNode - 1]);
            zNeighbour.nMin = std::min(zNeighbour.nMin, zNode.nMin);
            zNeighbour.nMax = std::max(zNeighbour.nMax, zNode.nMax);
            WriteNodeInfo(zNeighbour);
            MaintainChildNodeRange(zNeighbour);
            st_Erase(zParent.aChildren, zParent.nCount, iNode);
            WriteNodeInfo(zParent);
            return;
        }
        zNode = zParent;
    }
    zNode.bInternal = 0;
    zNode.nCount = 0;
    WriteNodeInfo(zNode);
}

/// Passes a range that grew at one end down to the descendants at that end.
void UnusedRecordTree::MaintainChildNodeRange(Node zNode) {
    for (BoundedWalk zWalk = StartWalk(); zNode.bInternal && zNode.nCount > 0; zWalk.Step()) {
        Node zChild = ReadChild(zNode.aChildren[0], zNode.nSelf);
        if (zChild.nMin > zNode.nMin) {
            zChild.nMin = zNode.nMin;
        } else {
            zChild = ReadChild(zNode.aChildren[zNode.nCount - 1], zNode.nSelf);
            if (zChild.nMax >= zNode.nMax) return;
            zChild.nMax = zNode.nMax;
        }
        WriteNodeInfo(zChild);
        zNode = zChild;
    }
}

}  // namespace ozn
