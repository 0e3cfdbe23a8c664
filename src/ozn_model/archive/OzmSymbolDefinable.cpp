/*
 * Builds symbols from a type name, a colon and the postfix that OnGetSymbolPostfix supplies, so a
 * component with the postfix "x" gets "Component:x".
 */
#include "ozn/model/archive/OzmSymbolDefinable.h"

#include "ozn/utility/error/OzuGuard.h"

namespace ozn {

OzmSymbolDefinable::~OzmSymbolDefinable() = default;

OzuString OzmSymbolDefinable::MakeSymbol() const try {
    const OzuString strPostfix = OnGetSymbolPostfix();
    return GetStrigOfSymbolType(GetSymbolType()).GetString() + ':' + strPostfix.GetString();
} catch (...) {
    RethrowLogged("OzmSymbolDefinable::MakeSymbol");
}

// Only a hatching pattern may be asked for a symbol by id. If the postfix for the id is "7", the
// result is "HatchingPattern:7".
OzuString OzmSymbolDefinable::MakeSymbolById(std::int32_t iId) const try {
    OZN_ASSERT(GetSymbolType() == OzmSymbolDefinable::HatchingPattern);
    return GetStrigOfSymbolType(HatchingPattern).GetString() + ':' + OnGetSymbolPostfix(iId).GetString();
} catch (...) {
    RethrowLogged("OzmSymbolDefinable::MakeSymbolById");
}

OzuString OzmSymbolDefinable::GetStrigOfSymbolType(SymbolType eType) try {
    switch (eType) {
        case Component:
            return "Component";
        case HatchingPattern:
            return "HatchingPattern";
    }
    // A type outside the two cases has an empty name, and a symbol made from it would start with
    // the colon.
    return {};
} catch (...) {
    RethrowLogged("OzmSymbolDefinable::GetStrigOfSymbolType");
}

}  // namespace ozn
