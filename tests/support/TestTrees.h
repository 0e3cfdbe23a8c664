#pragma once

#include <initializer_list>
#include <vector>

#include "ozn/model/occurrence/OzmOccInst.h"
#include "ozn/model/occurrence/OzmOccTree.h"
#include "support/TestAssembly.h"

namespace ozn::test {

/// The tree of a new component, with a representation of its own and the given trees placed under its root.
inline OzmOccTreePtr AddTree(const TestModel& model, std::initializer_list<OzmOccTreePtr> placed = {}) {
    const OzmCompRepPtr rep = AddRep(model);
    OzmOccTreePtr tree = rep->GetOwnerComponent()->CreateOccTree(rep);
    for (const OzmOccTreePtr& child : placed) tree->GetRootOccurrence()->AddChildOccurrenceFromOccTree(child);
    return tree;
}

/// The occurrence that the positions lead to from the root. The lists on the way get built.
inline OzmOccurrencePtr OccurrenceAt(const OzmOccTreePtr& tree, const std::vector<int>& path = {}) {
    OzmOccurrencePtr occurrence = tree->GetRootOccurrence();
    for (const int position : path) {
        occurrence = occurrence->GetChildOccInstList().Snapshot().at(position)->GetChildOccurrence();
    }
    return occurrence;
}

inline OzmOccInstPtr InstanceAt(const OzmOccTreePtr& tree, const std::vector<int>& path) {
    return OccurrenceAt(tree, path)->GetParentOccInst();
}

}  // namespace ozn::test
