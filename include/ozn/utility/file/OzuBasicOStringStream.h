#pragma once

#include <cstdint>
#include <ostream>
#include <streambuf>
#include <string>

#include "ozn/Export.h"

namespace ozn {

/// A stream buffer over a string of its own. Output is appended; input runs from the string's start.
class OZN_API OzuStringBuf : public std::streambuf {
public:
    OzuStringBuf() = default;
    explicit OzuStringBuf(const std::string& strText) : m_strText(strText) {}

    std::string& str() { return m_strText; }
    const std::string& str() const { return m_strText; }
    /// Reading goes on at the same index in the new text.
    void SetString(const std::string& strText) { m_strText = strText; }
    void Reserve(std::uint64_t nSize) { m_strText.reserve(nSize); }

protected:
    int_type underflow() override;
    int_type uflow() override;
    int_type overflow(int_type c) override;

private:
    std::uint64_t m_iRead = 0;
    std::string m_strText;
};

/// The library's output stream.
class OZN_API OzuOstream : public std::ostream {
public:
    explicit OzuOstream(std::streambuf* pzBuf);
    ~OzuOstream() override;
};

/// Builds a string. Numbers are written in the "C" locale, whatever the process uses.
class OZN_API OzuBasicOStringStream : public OzuOstream {
public:
    OzuBasicOStringStream();
    /// Output is appended to the text.
    explicit OzuBasicOStringStream(const std::string& strText);
    ~OzuBasicOStringStream() override;

    std::string& str() { return m_zBuf.str(); }
    const std::string& str() const { return m_zBuf.str(); }
    void str(const std::string& strText) { m_zBuf.SetString(strText); }

private:
    OzuStringBuf m_zBuf;
};

}  // namespace ozn
