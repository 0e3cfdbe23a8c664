#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "ozn/Export.h"
#include "ozn/model/archive/OzmPointerSymbolTable.h"
#include "ozn/model/session/OzmSessionHandle.h"

namespace ozn {

/// Resolves symbols to the patterns that a session holds under given ids at the time of asking.
class OZN_API OzmHatchingPatternSymbolMapper : public OzmPointerSymbolTable {
public:
    explicit OzmHatchingPatternSymbolMapper(OzmModelSession* pzModel) : m_zModelSession(pzModel) {}
    ~OzmHatchingPatternSymbolMapper() override;

    /// The first id given for a symbol stays.
    void MapPointerSymbol(const OzuString& strSymbol, std::int32_t iId);
    /// The table that is asked for symbols which are not mapped here.
    void SetBaseTable(const OzuRefCountPtr<OzmPointerSymbolTable>& pzBaseTable) { m_pzBaseTable = pzBaseTable; }

protected:
    OzmSymbolDefinable* OnFindPointer(const OzuString& strSymbol) override;
    std::int32_t OnGetHatchingPatternSymbolSize() override;
    /// Whether the table still names exactly the session's patterns, each by its own symbol.
    bool OnHasRecentStatus() override;

private:
    std::map<std::string, std::int32_t> m_zIds;  ///< By the UTF-8 form of the symbol.
    OzuRefCountPtr<OzmPointerSymbolTable> m_pzBaseTable;
    OzmSessionHandle m_zModelSession;
};

}  // namespace ozn
