#pragma once

#include <cstddef>
#include <optional>
#include <span>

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

/// Where a call that links a shell keeps the room that the link's pre-attach hook makes for numbering the shell
/// afresh, so that the room lasts until the post-attach hook has used it, and goes however the call ends.
class NumberingRoomPlace {
public:
    NumberingRoomPlace() noexcept;
    ~NumberingRoomPlace();
    NumberingRoomPlace(const NumberingRoomPlace&) = delete;
    NumberingRoomPlace& operator=(const NumberingRoomPlace&) = delete;

    /// Makes room for a walk over this many elements in the innermost place on this thread, unless it has some
    /// already. Without a place, the numbering makes its own room as it goes.
    static void Fill(std::size_t nElements);

private:
    std::optional<NumberingRoom> m_zRoom;
    NumberingRoomPlace* m_pzOuter;
};

/// Whether numbering the element anew in a representation changes it: it gets a number there, or, as a shell or a
/// loop, which have none, a place in the back net.
bool ChangesWithNumbering(const OzmElement& zElement);

/// Walks from each of the children, once each, to what numbering it anew in a representation reaches: the child and
/// what it holds. With `bRecord` it records those elements that numbering changes. It answers the most elements that
/// one of these walks reaches, which is the room that numbering the children one by one needs.
std::size_t PrepareNumbering(std::span<const OzmCompRepChildElementPtr> zChildren, bool bRecord);

/// Readies a child element's joining the back net of `zScope`, before the link is made: with undo on, it records now
/// the scope and every element that joining will register or renumber there, and it answers how many elements the
/// numbering may walk, for its room: 0 when the numbering needs none.
std::size_t PrepareToJoinBackNet(OzmCompRepScope& zScope, OzmCompRepChildElement& zChild);

/// Refuses, before the links are made, taking the children into `zScope` when numbering them there may take more ids
/// than its counter has left, which a damaged file can bring about. Only a counter near its end has them counted.
void RequireIdsToTakeIn(OzmCompRepScope& zScope, std::span<const OzmCompRepChildElementPtr> zChildren);

/// Tells the links of B-rep parts, which do not look for their scope unless they must, that some counter has few ids
/// left and they must count what they number.
void NoteFewIdsLeft() noexcept;

}  // namespace ozn
