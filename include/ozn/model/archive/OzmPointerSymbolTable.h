#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "ozn/Export.h"
#include "ozn/utility/core/OzuRefCountPtr.h"

namespace ozn {

class OzmSymbolDefinable;
class OzuString;

/// Finds the object that a symbol text names. Held by OzuRefCountPtr.
class OZN_API OzmPointerSymbolTable {
public:
    OzmPointerSymbolTable() = default;
    OzmPointerSymbolTable(const OzmPointerSymbolTable&) = delete;
    OzmPointerSymbolTable& operator=(const OzmPointerSymbolTable&) = delete;
    virtual ~OzmPointerSymbolTable();

    void IncRef() { ++m_nRefCount; }
    void DecRef();

    /// Null for an unknown symbol.
    OzmSymbolDefinable* FindPointer(const OzuString& strSymbol) { return OnFindPointer(strSymbol); }
    std::int32_t GetHatchingPatternSymbolSize() { return OnGetHatchingPatternSymbolSize(); }
    /// Whether the table still describes the session's hatching patterns.
    bool HasRecentStatus() { return OnHasRecentStatus(); }

protected:
    virtual OzmSymbolDefinable* OnFindPointer(const OzuString& strSymbol) = 0;
    virtual std::int32_t OnGetHatchingPatternSymbolSize() = 0;
    virtual bool OnHasRecentStatus() = 0;

private:
    std::uint32_t m_nRefCount = 0;
};

/// A table of symbols and the objects themselves, which it does not own. Symbols must not be empty.
class OZN_API OzmPointerSymbolMapper : public OzmPointerSymbolTable {
public:
    OzmPointerSymbolMapper();
    ~OzmPointerSymbolMapper() override;

    /// The first object mapped under a symbol stays.
    void MapPointerSymbol(const OzuString& strSymbol, OzmSymbolDefinable* pzObject);
    /// Looks here, then in the base table.
    OzmSymbolDefinable* GetPointerFromSymbol(const OzuString& strSymbol);
    /// Those mapped here, by their UTF-8 form.
    const std::map<std::string, OzmSymbolDefinable*>& GetSymbols() const { return m_zSymbolMap; }
    void SetBaseTable(const OzuRefCountPtr<OzmPointerSymbolTable>& pzBaseTable) { m_pzBaseTable = pzBaseTable; }

protected:
    OzmSymbolDefinable* OnFindPointer(const OzuString& strSymbol) override;
    std::int32_t OnGetHatchingPatternSymbolSize() override;
    /// Always fails: this table knows no session to compare with.
    bool OnHasRecentStatus() override;

private:
    std::map<std::string, OzmSymbolDefinable*> m_zSymbolMap;  ///< By the UTF-8 form.
    OzuRefCountPtr<OzmPointerSymbolTable> m_pzBaseTable;
};

}  // namespace ozn
