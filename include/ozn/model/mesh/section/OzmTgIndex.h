#pragma once

#include <cstdint>

/// How the primitives of a mesh are numbered.
///
/// A mesh is a list of sections. A primitive has a 15-bit local index in its section, and a global index made of
/// the section's position and that local index. Negative global values are codes, never indices.
namespace ozn::tg {

/// The kinds of primitive, for the operations that take one.
inline constexpr std::uint32_t kVertex = 0;
inline constexpr std::uint32_t kEdge = 1;
inline constexpr std::uint32_t kTriangle = 2;
inline constexpr std::uint32_t kKindCount = 3;

inline constexpr int kLocalBits = 15;
/// A section holds at most this many records of a kind.
inline constexpr std::uint32_t kMaxRecords = 0x7FFF;
/// The local index that names nothing.
inline constexpr std::uint16_t kNoLocal = 0x7FFF;
/// References from -1 down to minus this number name an entry of the section's external index table.
inline constexpr std::int16_t kMaxExternal = 30000;

/// No neighbour; as a vertex's state, used by no edge.
inline constexpr std::int16_t kNone = -30001;
/// A free slot, or the index that a failed operation reports.
inline constexpr std::int16_t kInvalid = -30002;
/// This code and all below it say that a vertex or an edge keeps its neighbours in a list ("rich format").
inline constexpr std::int16_t kRich = -30100;
inline constexpr std::int16_t kNonManifold = -30101;
inline constexpr std::int16_t kEditing = -30102;
inline constexpr std::int16_t kEditingNonManifold = -30103;
/// Being edited, and an insertion has added to the list.
inline constexpr std::int16_t kEditingAppended = -30104;

/// How many primitive sets, and how many maps, of one kind can keep their members in the mesh's work data.
inline constexpr std::uint32_t kNativeSlots = 7;
/// The work keys that hold the sequential indices, by kind.
inline constexpr const char* kSequentialIndexKeyNames[kKindCount] = {
    "OzmVertexSequentialIndex", "OzmEdgeSequentialIndex", "OzmTriangleSequentialIndex"};

constexpr std::int64_t JoinIndex(std::uint64_t section, std::uint16_t local) {
    return static_cast<std::int64_t>((section << kLocalBits) + local);
}
constexpr std::uint16_t LocalOf(std::int64_t index) { return static_cast<std::uint16_t>(index & kNoLocal); }

}  // namespace ozn::tg
