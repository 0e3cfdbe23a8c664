#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "ozn/utility/core/OzuMemory.h"
#include "ozn/utility/core/OzuNonCopyable.h"
#include "ozn/utility/error/OzuGuard.h"
#include "ozn/utility/text/OzuGlobalFuncs.h"
#include "ozn_utility/text/FormatText.h"

// The numbers in an attribute's lines, and the C strings in which callers receive those lines.

namespace ozn {

/// 25 columns a number, with enough digits to read back exactly.
inline std::string FormatRealFields(std::span<const double> zValues) {
    std::string strText;
    for (const double dValue : zValues) strText += FormatText("%25.16E", dValue);
    return strText;
}

inline std::string FormatIntegerField(std::int32_t iValue) { return FormatText("%8d", iValue); }

/// Reads a known quantity of numbers from the start of a text, which must outlive it.
class OzmAttributeNumberReader {
public:
    OzmAttributeNumberReader(const std::string& strText, std::size_t nExpected)
        : m_pcNext(strText.c_str()), m_nExpected(nExpected) {}

    double ReadReal() {
        char* pcEnd = nullptr;
        const double dValue = oza_strtod(m_pcNext, &pcEnd);
        AdvanceTo(pcEnd);
        return dValue;
    }

    int ReadInteger() {
        char* pcEnd = nullptr;
        const int iValue = oza_strtol(m_pcNext, &pcEnd, 10);
        AdvanceTo(pcEnd);
        return iValue;
    }

private:
    void AdvanceTo(const char* pcEnd) {
        OZN_REQUIRE(pcEnd != m_pcNext, ("iRcF == " + std::to_string(m_nExpected)).c_str());
        m_pcNext = pcEnd;
    }

    const char* m_pcNext;
    std::size_t m_nExpected;
};

/// A copy that the caller frees with OzaFreeMemory.
inline char* AllocateText(std::string_view strText) {
    char* pcCopy = static_cast<char*>(OzaCallocMemory(strText.size() + 1, 1));
    strText.copy(pcCopy, strText.size());
    return pcCopy;
}

/// Texts on their way to a caller who frees them with OzaFreeDoubleArray.
class OzmAttributeTextArray : private OzuNonCopyable {
public:
    explicit OzmAttributeTextArray(std::size_t nCapacity)
        : m_ppRows(static_cast<char**>(OzaCallocMemory(nCapacity, sizeof(char*)))) {}
    ~OzmAttributeTextArray() { OzaFreeDoubleArray(m_nCount, &m_ppRows); }

    void Add(std::string_view strText) { m_ppRows[m_nCount++] = AllocateText(strText); }

    void HandTo(char*** pppRows) {
        if (pppRows) *pppRows = std::exchange(m_ppRows, nullptr);
    }

private:
    char** m_ppRows;
    std::int32_t m_nCount = 0;
};

}  // namespace ozn
