#pragma once

#include <vector>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/object/OzmSmartPtr.h"
#include "ozn/model/session/OzmModelSession.h"

// Handing the content of one session to another, with its assembly graph, colours, hatching patterns and attached
// files. The objects join the target's family and are announced there as created; `pzMovedObjects`, if given, has them
// appended. The source stays usable, but loses its undo history. A failure rolls nothing back.

namespace ozn {

/// Adds the source's components to the target's model, under new ids where theirs are taken.
///
/// The top trees are attached anew, without the properties of their placements. The attributes, extra elements,
/// references and properties of the model's own component pass to the target's; its representations and trees stay
/// behind, and their links with what has moved are cut. Unloaded representations are loaded if the source has hatching
/// patterns, since their holders may name those.
OZN_API void OzaMoveModelToExistingModel(OzmModelSessionPtr pzSource, OzmModelSessionPtr pzTarget,
                                         std::vector<OzmObjectPtr>* pzMovedObjects);

/// Gives the target the source's model in place of its own, and the source an empty one. The target's undo must be off.
OZN_API void OzaMoveModelToNewModel(OzmModelSessionPtr pzSource, OzmModelSessionPtr pzTarget,
                                    std::vector<OzmObjectPtr>* pzMovedObjects);

}  // namespace ozn
