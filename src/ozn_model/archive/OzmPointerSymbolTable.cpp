/*
 * Resolves symbol text to object pointers through a map, and asks a base table, if there is one,
 * for symbols the map lacks. Tables are reference-counted and delete themselves when the count
 * reaches zero.
 */
#include "ozn/model/archive/OzmPointerSymbolTable.h"

#include <algorithm>

#include "ozn/model/archive/OzmSymbolDefinable.h"
#include "ozn/utility/error/OzuGuard.h"

namespace ozn {

OzmPointerSymbolTable::~OzmPointerSymbolTable() = default;

// The table must have been made with new, and a caller must not touch it after giving up its
// reference.
void OzmPointerSymbolTable::DecRef() {
    if (--m_nRefCount == 0) delete this;
}

OzmPointerSymbolMapper::OzmPointerSymbolMapper() = default;
OzmPointerSymbolMapper::~OzmPointerSymbolMapper() = default;

void OzmPointerSymbolMapper::MapPointerSymbol(const OzuString& strSymbol, OzmSymbolDefinable* pzObject) try {
    OZN_ASSERT(!strSymbol.empty());
    // The first mapping of a symbol wins: mapping it again to another object changes nothing and
    // reports nothing.
    m_zSymbolMap.try_emplace(strSymbol.GetUTF8String(), pzObject);
} catch (...) {
    RethrowLogged("OzmPointerSymbolMapper::MapPointerSymbol");
}

OzmSymbolDefinable* OzmPointerSymbolMapper::GetPointerFromSymbol(const OzuString& strSymbol) try {
    OZN_ASSERT(!strSymbol.empty());
    const auto it = m_zSymbolMap.find(strSymbol.GetUTF8String());
    // An entry found here ends the search even when its pointer is null, so it hides the base
    // table's entry.
    if (it != m_zSymbolMap.end()) return it->second;
    return m_pzBaseTable ? m_pzBaseTable->FindPointer(strSymbol) : nullptr;
} catch (...) {
    RethrowLogged("OzmPointerSymbolMapper::GetPointerFromSymbol");
}

OzmSymbolDefinable* OzmPointerSymbolMapper::OnFindPointer(const OzuString& strSymbol) {
    return GetPointerFromSymbol(strSymbol);
}

// Counts this mapper's own entries only, not those of the base table, and skips null pointers.
std::int32_t OzmPointerSymbolMapper::OnGetHatchingPatternSymbolSize() {
    return static_cast<std::int32_t>(std::count_if(m_zSymbolMap.begin(), m_zSymbolMap.end(), [](const auto& zEntry) {
        return zEntry.second && zEntry.second->GetSymbolType() == OzmSymbolDefinable::HatchingPattern;
    }));
}

bool OzmPointerSymbolMapper::OnHasRecentStatus() try { ThrowRuntimeError("not implemented"); } catch (...) {
    RethrowLogged("OzmPointerSymbolMapper::OnFindPointer");
}

}  // namespace ozn
