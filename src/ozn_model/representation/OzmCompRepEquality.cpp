/*
 * Keeps the relation from one equality object to its representations, which are added one at a
 * time, and hands it to the archive as a delayed relation.
 */
#include "ozn/model/representation/OzmCompRepEquality.h"

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/representation/OzmCompRep.h"

namespace ozn {

OzmCompRepEquality::OzmCompRepEquality() : m_zCompRepsRUH(this) {}

OzmCompRepEquality::~OzmCompRepEquality() = default;

// The caller passes a pair end of the relation, not the representation itself.
void OzmCompRepEquality::AddCompRepForOznInternalUse(CompRepRUH::PairRUH* pzEqualityRUH) try {
    m_zCompRepsRUH.Insert(nullptr, pzEqualityRUH);
} catch (...) {
    RethrowLogged("OzmCompRepEquality::AddCompRepForOznInternalUse");
}

void OzmCompRepEquality::SerializeRelations(OzmArchive& ar) try { ar.Delay(m_zCompRepsRUH); } catch (...) {
    RethrowLogged("OzmCompRepEquality::SerializeRelations");
}

}  // namespace ozn
