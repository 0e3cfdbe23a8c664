#pragma once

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

/// Whether placing an occurrence derived from `zPlacedBase` in `zHost`'s tree would have that tree contain itself: the
/// base lies in the same tree, or in one that places the host's tree, however far up. It builds no lists.
bool WouldContainItself(const OzmOccurrence& zHost, const OzmOccurrence& zPlacedBase);

/// The text of the refusal.
inline constexpr const char* kTreeWouldContainItself = "an occurrence tree would contain itself";

inline bool IsLoadingDocument(const OzmArchive& ar) { return ar.IsLoading() && !ar.IsUndoing(); }

}  // namespace ozn
