#pragma once

#include <cstdint>
#include <optional>

#include "ozn_utility/storage/ContainerSupport.h"
#include "ozn_utility/storage/RecordFile.h"

namespace ozn::single_file {

/// The free records of a single-file container, as an unbalanced search tree on body size whose links
/// lie in the records' own bodies. Records of one size hang in a chain from that size's node.
class FreeRecordTree {
public:
    /// Three links. A record with a smaller body stays outside the tree.
    static constexpr std::uint64_t UNUSED_RECORD_FILE_SIZE = 24;

    explicit FreeRecordTree(RecordFile& zRecords) : m_zRecords(zRecords) {}

    /// Writes the record's frame as free, and enters it if it has room for the links.
    void Add(Record zRecord);
    /// Takes a free record out, if it is in the tree.
    void RemoveFromUnusedRecordTree(const Record& zRecord);
    /// Takes out the record with the smallest body of at least that size.
    std::optional<Record> TakeBestFit(std::uint64_t nBodySize);
    /// Fails an assertion unless the record is in the tree.
    void CheckContains(const Record& zRecord);

private:
    /// The links are offsets; 0 is none.
    struct Node : Record {
        std::uint64_t nNext = 0;
        std::uint64_t nLeft = 0;
        std::uint64_t nRight = 0;
    };

    struct Place {
        Node zNode;
        std::uint64_t nParent;
    };

    BoundedWalk StartWalk() const;

    Node ReadNode(std::uint64_t nOffset);
    void WriteLinks(const Node& zNode);
    std::optional<Place> FindBestFit(std::uint64_t nBodySize);
    Place FindExactSize(std::uint64_t nBodySize);
    Node FindPredecessor(const Node& zChainHead, std::uint64_t nOffset);
    void InsertToUnusedRecordTree(Node zNew);
    void Unlink(const Place& zPlace);
    std::uint64_t MakeReplacement(const Node& zNode);

    RecordFile& m_zRecords;
    std::uint64_t m_nRoot = 0;
};

}  // namespace ozn::single_file
