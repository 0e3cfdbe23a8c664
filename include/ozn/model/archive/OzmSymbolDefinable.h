#pragma once

#include <cstdint>

#include "ozn/Export.h"
#include "ozn/utility/text/OzuString.h"

namespace ozn {

/// Something that archives name by a short stable text, such as "HatchingPattern:12", in place of an index.
class OZN_API OzmSymbolDefinable {
public:
    enum SymbolType : std::int32_t { Component = 0, HatchingPattern = 1 };

    virtual ~OzmSymbolDefinable();

    SymbolType GetSymbolType() const { return OnGetSymbolType(); }
    OzuString MakeSymbol() const;
    /// The symbol that a hatching pattern of that id would have. Fails for a component.
    OzuString MakeSymbolById(std::int32_t iId) const;

protected:
    OzmSymbolDefinable() = default;
    OzmSymbolDefinable(const OzmSymbolDefinable&) = default;
    OzmSymbolDefinable& operator=(const OzmSymbolDefinable&) = default;

    virtual SymbolType OnGetSymbolType() const = 0;
    virtual OzuString OnGetSymbolPostfix(std::int32_t iId) const = 0;
    virtual OzuString OnGetSymbolPostfix() const = 0;

private:
    static OzuString GetStrigOfSymbolType(SymbolType eType);
};

}  // namespace ozn
