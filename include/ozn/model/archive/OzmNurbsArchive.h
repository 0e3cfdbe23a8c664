#pragma once

#include "ozn/support/Nurbs.h"

// The stored form of NURBS values: a version, a block of NURBS data and a block with the analytic shape.
namespace ozn {

class OzmArchive;

OZN_API void OzaSerializeNwCurve(OzmArchive& ar, const _nw_curv* pzNbs);
OZN_API void OzaSerializeNfSurface(OzmArchive& ar, const _nf_surf* pzNbf);

/// The caller frees the result with nwFreNbs.
OZN_API _nw_curv* OzaDeserializeNwCurve(OzmArchive& ar);

/// The caller frees the result with nfFreNbf.
OZN_API _nf_surf* OzaDeserializeNfSurface(OzmArchive& ar);

}  // namespace ozn
