#pragma once

#include "ozn/model/OzmForward.h"

namespace ozn {

/// Marks what a getter builds on first use from state the model already has (an owner's scope, an occurrence's
/// children). Undo keeps such records apart from the caller's edits: they open no step and end no redo.
class OzmDerivedStateScope {
public:
    explicit OzmDerivedStateScope(const OzmObject& zBuilder);
    ~OzmDerivedStateScope();
    OzmDerivedStateScope(const OzmDerivedStateScope&) = delete;
    OzmDerivedStateScope& operator=(const OzmDerivedStateScope&) = delete;

private:
    OzmUndoManager* m_pzUndo = nullptr;
};

}  // namespace ozn
