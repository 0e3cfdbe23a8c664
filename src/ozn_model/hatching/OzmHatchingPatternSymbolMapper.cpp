/*
 * Resolves symbols to the hatching patterns of a session's model. MapPointerSymbol records an id
 * per UTF-8 symbol, and a lookup turns that id into a pattern through the session's container at
 * the time of the call, so no pattern pointers are stored here. Symbols that were not mapped go on
 * to the base table, if there is one.
 */
#include "ozn/model/hatching/OzmHatchingPatternSymbolMapper.h"

#include <algorithm>

#include "ozn/model/hatching/OzmHatchingPatternContainer.h"
#include "ozn/model/session/OzmModelSession.h"
#include "ozn/utility/error/OzuGuard.h"

namespace ozn {

namespace {

const OzmHatchingPatternContainer& st_GetPatterns(const OzmSessionHandle& zModelSession) {
    const OzmModelSession* pzModel = zModelSession.Get();
    OZN_REQUIRE(pzModel, "m_pzModel != NULL");
    return pzModel->GetHatchingPatternContainer();
}

}  // namespace

OzmHatchingPatternSymbolMapper::~OzmHatchingPatternSymbolMapper() = default;

void OzmHatchingPatternSymbolMapper::MapPointerSymbol(const OzuString& strSymbol, std::int32_t iId) try {
    OZN_ASSERT(!strSymbol.empty());
    // If the symbol is already mapped, emplace keeps the earlier id.
    m_zIds.emplace(strSymbol.GetUTF8String(), iId);
} catch (...) {
    RethrowLogged("OzmHatchingPatternSymbolMapper::MapPointerSymbol");
}

OzmSymbolDefinable* OzmHatchingPatternSymbolMapper::OnFindPointer(const OzuString& strSymbol) try {
    OZN_ASSERT(!strSymbol.empty());
    const OzmHatchingPatternContainer& zPatterns = st_GetPatterns(m_zModelSession);
    if (const auto it = m_zIds.find(strSymbol.GetUTF8String()); it != m_zIds.end()) {
        // A mapped symbol ends the search, even if the container does not find its id. The base
        // table is not asked then.
        return zPatterns.FindHatchingPattern(it->second).Get();
    }
    return m_pzBaseTable ? m_pzBaseTable->FindPointer(strSymbol) : nullptr;
} catch (...) {
    RethrowLogged("OzmHatchingPatternSymbolMapper::OnFindPointer");
}

std::int32_t OzmHatchingPatternSymbolMapper::OnGetHatchingPatternSymbolSize() {
    return static_cast<std::int32_t>(m_zIds.size());
}

bool OzmHatchingPatternSymbolMapper::OnHasRecentStatus() try {
    const OzmHatchingPatternContainer& zPatterns = st_GetPatterns(m_zModelSession);
    // The count reveals patterns added since the mapping, which the walk over the entries cannot
    // see. The walk reveals mapped patterns that are gone or now make another symbol.
    return m_zIds.size() == zPatterns.GetAllHatchingPattern(nullptr) &&
           std::all_of(m_zIds.begin(), m_zIds.end(), [&](const auto& zEntry) {
               const OzmHatchingPatternPtr pzPattern = zPatterns.FindHatchingPattern(zEntry.second);
               return pzPattern && pzPattern->MakeSymbol().GetUTF8String() == zEntry.first;
           });
} catch (...) {
    RethrowLogged("OzmHatchingPatternSymbolMapper::OnFindPointer");
}

}  // namespace ozn
