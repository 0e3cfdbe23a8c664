#pragma once

#include <cstddef>

#include "ozn_model/archive/FlatPointerMap.h"

namespace ozn {

/// Room for numbering the elements below an element that joins a representation. While one lives on this thread, the
/// numbering keeps track of what it visited here instead of in room of its own, so that an edit that made the room
/// ahead does not run out of memory halfway through.
class NumberingRoom {
public:
    /// Room for a walk over this many elements.
    explicit NumberingRoom(std::size_t nElements);
    ~NumberingRoom();
    NumberingRoom(const NumberingRoom&) = delete;
    NumberingRoom& operator=(const NumberingRoom&) = delete;

    /// The innermost room on this thread that no walk is using, emptied and taken until Give; or null.
    static FlatPointerMap<bool>* Take() noexcept;
    static void Give() noexcept;

private:
    FlatPointerMap<bool> m_zVisited;
    NumberingRoom* m_pzOuter;
    bool m_bTaken = false;
};

}  // namespace ozn
