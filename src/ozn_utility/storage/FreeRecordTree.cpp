/*
 * Keeps free records in a search tree whose nodes are read from the file and written back to it;
 * only the root offset is held in memory. Adding a record writes its frame first and then links it
 * in. Taking one out prepares a replacement for its place and then redirects the parent or the
 * root. Each node in memory is a copy, so a changed link counts only after WriteLinks, and the
 * walks are bounded against links that form a loop.
 */
#include "ozn_utility/storage/FreeRecordTree.h"

#include <utility>

#include "ozn/utility/error/OzuGuard.h"
#include "ozn_utility/file/FileRange.h"

namespace ozn::single_file {

namespace {

constexpr const char* kNotFound = "not found. Inconsistent status";
/// The smallest record that the tree holds: links in a short frame.
constexpr std::uint64_t kMinTreeRecordSize = FreeRecordTree::UNUSED_RECORD_FILE_SIZE + 7;

}  // namespace

// A file of 3100 bytes has room for at most 100 records of 31 bytes, so the walk may take 100
// steps.
BoundedWalk FreeRecordTree::StartWalk() const {
    return {m_zRecords.File().GetLength() / kMinTreeRecordSize, "the free-record tree leads back into itself"};
}

FreeRecordTree::Node FreeRecordTree::ReadNode(std::uint64_t nOffset) {
    Node zNode{m_zRecords.ReadHead(nOffset)};
    // A link must lead to a free record marked as holding links; anything else would have its body
    // misread as offsets.
    OZN_REQUIRE(!zNode.bUsed && zNode.nFileSize == UNUSED_RECORD_FILE_SIZE, "bOk");
    for (std::uint64_t* pLink : {&zNode.nNext, &zNode.nLeft, &zNode.nRight}) {
        *pLink = m_zRecords.ReadRecordInt(RecordType::LONG);
    }
    return zNode;
}

void FreeRecordTree::WriteLinks(const Node& zNode) {
    SeekTo(m_zRecords.File(), zNode.BodyOffset());
    for (const std::uint64_t nLink : {zNode.nNext, zNode.nLeft, zNode.nRight}) {
        m_zRecords.WriteRecordInt(RecordType::LONG, nLink);
    }
}

// Remembers the last node that fits while descending. With 50 at the root, 30 to its left and 40
// to the right of 30, a request for 35 notes 50, passes 30 and ends with 40. A parent of 0 means
// that the node is the root.
std::optional<FreeRecordTree::Place> FreeRecordTree::FindBestFit(std::uint64_t nBodySize) {
    std::optional<Place> zBest;
    BoundedWalk zWalk = StartWalk();
    for (std::uint64_t nOffset = m_nRoot, nParent = 0; nOffset != 0;) {
        zWalk.Step();
        const Node zNode = ReadNode(nOffset);
        // After a fit the walk goes left, so a later fit is smaller and may replace this one.
        if (zNode.nBodySize >= nBodySize) zBest = Place{zNode, nParent};
        if (zNode.nBodySize == nBodySize) break;
        nParent = std::exchange(nOffset, nBodySize < zNode.nBodySize ? zNode.nLeft : zNode.nRight);
    }
    return zBest;
}

FreeRecordTree::Place FreeRecordTree::FindExactSize(std::uint64_t nBodySize) {
    const std::optional<Place> zPlace = FindBestFit(nBodySize);
    OZN_REQUIRE(zPlace && zPlace->zNode.nBodySize == nBodySize, kNotFound);
    return *zPlace;
}

// Gives the chain member whose next link is `nOffset`. The chain head itself has no predecessor
// here, so callers compare it first.
FreeRecordTree::Node FreeRecordTree::FindPredecessor(const Node& zChainHead, std::uint64_t nOffset) {
    Node zNode = zChainHead;
    BoundedWalk zWalk = StartWalk();
    while (zNode.nNext != nOffset) {
        OZN_REQUIRE(zNode.nNext != 0, kNotFound);
        zWalk.Step();
        zNode = ReadNode(zNode.nNext);
    }
    return zNode;
}

void FreeRecordTree::Add(Record zRecord) {
    const bool bHasRoom = zRecord.nBodySize >= UNUSED_RECORD_FILE_SIZE;
    zRecord.bUsed = false;
    // The file size doubles as the mark of membership: 24 for a record in the tree, 0 for one too
    // small for it.
    zRecord.nFileSize = bHasRoom ? UNUSED_RECORD_FILE_SIZE : 0;
    m_zRecords.WriteFrame(zRecord);
    if (bHasRoom) InsertToUnusedRecordTree({zRecord});
}

void FreeRecordTree::InsertToUnusedRecordTree(Node zNew) try {
    if (m_nRoot == 0) {
        WriteLinks(zNew);
        m_nRoot = zNew.nOffset;
        return;
    }
    Node zNode = ReadNode(m_nRoot);
    for (BoundedWalk zWalk = StartWalk();; zWalk.Step()) {
        const bool bSameSize = zNew.nBodySize == zNode.nBodySize;
        std::uint64_t& nLink = bSameSize ? zNode.nNext : zNew.nBodySize < zNode.nBodySize ? zNode.nLeft : zNode.nRight;
        if (bSameSize || nLink == 0) {
            // A record of equal size goes in right behind the node and takes over the rest of the
            // chain; at an empty left or right link the old value is 0, so the chain ends there.
            zNew.nNext = std::exchange(nLink, zNew.nOffset);
            break;
        }
        zNode = ReadNode(nLink);
    }
    // The new node gets its links before anything points to it.
    WriteLinks(zNew);
    WriteLinks(zNode);
} catch (...) {
    RethrowLogged("SingleFileFileContainer::InsertToUnusedRecordTree");
}

/// Arranges what will stand in the place of a node that leaves, and returns its offset.
std::uint64_t FreeRecordTree::MakeReplacement(const Node& zNode) {
    if (zNode.nNext != 0) {
        // The next record of the same size inherits both subtrees, and the order by size still
        // holds.
        Node zNext = ReadNode(zNode.nNext);
        zNext.nLeft = zNode.nLeft;
        zNext.nRight = zNode.nRight;
        WriteLinks(zNext);
        return zNext.nOffset;
    }
    if (zNode.nLeft == 0) return zNode.nRight;
    if (zNode.nRight == 0) return zNode.nLeft;

    // With both subtrees present, the left one is hung below the smallest node of the right one.
    // If 50 leaves with 30 on its left and 80 on its right, and 80 has 60 on its left, then 30
    // goes under 60 and 80 moves up.
    Node zLeftmost = ReadNode(zNode.nRight);
    for (BoundedWalk zWalk = StartWalk(); zLeftmost.nLeft != 0; zWalk.Step()) zLeftmost = ReadNode(zLeftmost.nLeft);
    zLeftmost.nLeft = zNode.nLeft;
    WriteLinks(zLeftmost);
    return zNode.nRight;
}

void FreeRecordTree::Unlink(const Place& zPlace) {
    const std::uint64_t nReplacement = MakeReplacement(zPlace.zNode);
    if (zPlace.nParent == 0) {
        m_nRoot = nReplacement;
        return;
    }
    Node zParent = ReadNode(zPlace.nParent);
    std::uint64_t& nLink = zParent.nLeft == zPlace.zNode.nOffset ? zParent.nLeft : zParent.nRight;
    // If neither side of the parent leads to the node, nothing in the parent is overwritten.
    OZN_REQUIRE(nLink == zPlace.zNode.nOffset, kNotFound);
    nLink = nReplacement;
    WriteLinks(zParent);
}

void FreeRecordTree::RemoveFromUnusedRecordTree(const Record& zRecord) try {
    if (zRecord.nFileSize != UNUSED_RECORD_FILE_SIZE) return;
    const Place zPlace = FindExactSize(zRecord.nBodySize);
    if (zPlace.zNode.nOffset == zRecord.nOffset) return Unlink(zPlace);
    Node zPredecessor = FindPredecessor(zPlace.zNode, zRecord.nOffset);
    // The record passed in carries no links, so its successor is read from the file before the
    // chain closes over it.
    zPredecessor.nNext = ReadNode(zRecord.nOffset).nNext;
    WriteLinks(zPredecessor);
} catch (...) {
    RethrowLogged("SingleFileFileContainer::RemoveFromUnusedRecordTree");
}

std::optional<Record> FreeRecordTree::TakeBestFit(std::uint64_t nBodySize) {
    const std::optional<Place> zPlace = FindBestFit(nBodySize);
    if (!zPlace) return std::nullopt;
    Unlink(*zPlace);
    return zPlace->zNode;
}

void FreeRecordTree::CheckContains(const Record& zRecord) {
    OZN_REQUIRE(zRecord.nFileSize == UNUSED_RECORD_FILE_SIZE, "UNUSED_RECORD_FILE_SIZE == iFileSize");
    const Node zNode = FindExactSize(zRecord.nBodySize).zNode;
    if (zNode.nOffset != zRecord.nOffset) FindPredecessor(zNode, zRecord.nOffset);
}

}  // namespace ozn::single_file
