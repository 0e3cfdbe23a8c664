#pragma once

// The fourteen B-rep classes. A source that walks a B-rep needs most of them.
#include "ozn/model/brep/geometry/OzmBrepCurve.h"
#include "ozn/model/brep/geometry/OzmBrepPoint.h"
#include "ozn/model/brep/geometry/OzmBrepSurface.h"
#include "ozn/model/brep/geometry/OzmBrepUVGeom.h"
#include "ozn/model/brep/topology/OzmBrepEdge.h"
#include "ozn/model/brep/topology/OzmBrepFace.h"
#include "ozn/model/brep/topology/OzmBrepLoop.h"
#include "ozn/model/brep/topology/OzmBrepShell.h"
#include "ozn/model/brep/topology/OzmBrepTEdge.h"
#include "ozn/model/brep/topology/OzmBrepTFace.h"
#include "ozn/model/brep/topology/OzmBrepTSurface.h"
#include "ozn/model/brep/topology/OzmBrepTVertex.h"
#include "ozn/model/brep/topology/OzmBrepVertex.h"
#include "ozn/model/brep/topology/OzmBrepVolume.h"
