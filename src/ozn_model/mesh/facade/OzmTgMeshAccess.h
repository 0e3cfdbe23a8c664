#pragma once

#include "ozn/model/mesh/facade/OzmTgMultiTriangle.h"

namespace ozn {

/// The way to a mesh's layers for the library's own code. Edits made on them leave the sequential indices as they are.
struct OzmTgMeshAccess {
    static OzmTgMultiTriangleBaseWithIterativeAccess& Layers(OzmTgMultiTriangle& mesh) { return mesh; }
    static const OzmTgMultiTriangleBaseWithIterativeAccess& Layers(const OzmTgMultiTriangle& mesh) { return mesh; }
    static void OnCreate(OzmTgMultiTriangle& mesh) { mesh.OnCreate(); }
};

}  // namespace ozn
