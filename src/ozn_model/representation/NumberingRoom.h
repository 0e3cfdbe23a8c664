#pragma once

#include <cstddef>

#include "ozn/model/OzmForward.h"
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
    /// Whether an edit on this thread has made room, and with it everything else that its elements' numbering needs.
    static bool IsMade() noexcept;

private:
    FlatPointerMap<bool> m_zVisited;
    NumberingRoom* m_pzOuter;
    bool m_bTaken = false;
};

/// Readies a child element's joining the back net of `zScope`, before the link is made: with undo on, it records now
/// the scope and every element that joining will register or renumber there, and it answers how many elements the
/// numbering may walk, for its room: 0 when the numbering needs none.
std::size_t PrepareToJoinBackNet(OzmCompRepScope& zScope, OzmCompRepChildElement& zChild);

}  // namespace ozn
