#pragma once

#include <functional>
#include <vector>

#include "ozn/model/archive/OzmArchive.h"

namespace ozn {

/// The first node that `isWanted` accepts in the chain of bases from `pNode` on, or else the last.
template <class Node, class Handle, class IsWanted>
Node* FindAlongBases(Node* pNode, Handle pBaseRUH, IsWanted isWanted) {
    while (!isWanted(*pNode) && (pNode->*pBaseRUH).IsPairSet()) pNode = (pNode->*pBaseRUH).GetRawPair();
    return pNode;
}

/// Whether the node is among its own bases. It must be part of any cycle that the chain has.
template <class Node, class Handle>
bool IsOwnBase(const Node* pNode, Handle pBaseRUH) {
    const Node* pBase = pNode;
    do {
        pBase = (pBase->*pBaseRUH).GetRawPair();
    } while (pBase && pBase != pNode);
    return pBase != nullptr;
}

/// Whether `zHigh` is `zLow` or lies on the way from `zLow` up to its root. The tree holds no cycle, so this ends.
bool IsAtOrBelow(const OzmOccurrence& zLow, const OzmOccurrence& zHigh);

/// Whether climbing from `zStarts` to everything that reaches them through children and bases (the starts included)
/// meets an occurrence that `isSought` picks. Expanding an occurrence follows its children and its base, so an
/// occurrence that reaches itself this way would expand without end; the loading check refuses exactly that. It builds
/// no lists and looks at each occurrence once.
bool MeetsOnTheWayUp(const std::vector<const OzmOccurrence*>& zStarts,
                     const std::function<bool(const OzmOccurrence&)>& isSought);

/// Whether `zTo` is `zFrom` or is reached from it through children and bases.
bool Reaches(const OzmOccurrence& zFrom, const OzmOccurrence& zTo);

/// Whether placing an occurrence derived from `zPlacedBase` under `zHost` would let an occurrence reach itself: the
/// base lies in the host's own tree, or reaches the host, however far up and through whichever occurrence of another
/// tree it is placed.
bool WouldContainItself(const OzmOccurrence& zHost, const OzmOccurrence& zPlacedBase);

/// The text of the refusal.
inline constexpr const char* kTreeWouldContainItself = "an occurrence tree would contain itself";

inline bool IsLoadingDocument(const OzmArchive& ar) { return ar.IsLoading() && !ar.IsUndoing(); }

}  // namespace ozn
