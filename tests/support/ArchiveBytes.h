#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "ozn/model/archive/OzmArchive.h"
#include "support/TestFiles.h"

namespace ozn::test {

using ByteVector = std::vector<std::uint8_t>;

/// Spells out the bytes of an archive by hand, with none of the archive's own code:
///
///     Bytes().I32(2).Block(Bytes().F64(0.5)).Get()
class Bytes {
public:
    explicit Bytes(bool compress = false, bool bigEndian = false) : m_compress(compress), m_bigEndian(bigEndian) {}

    /// An empty sequence of the same form, for the content of a block.
    Bytes Inner() const { return Bytes(m_compress, m_bigEndian); }
    Bytes& Compress(bool compress) {
        m_compress = compress;
        return *this;
    }

    Bytes& Raw(std::initializer_list<std::uint8_t> bytes) { return Append(bytes); }
    Bytes& Raw(std::string_view text) { return Append(text); }
    Bytes& Raw(const Bytes& other) { return Append(other.m_bytes); }
    Bytes& U8(std::uint8_t value) { return Raw({value}); }
    Bytes& U16(std::uint16_t value) { return Integer(value); }
    Bytes& I32(std::int64_t value) { return Integer(static_cast<std::uint32_t>(value)); }
    Bytes& I64(std::int64_t value) { return Integer(static_cast<std::uint64_t>(value)); }
    Bytes& F32(float value) { return Fixed(value); }
    Bytes& F64(double value) { return Fixed(value); }
    Bytes& Xyz(double x, double y, double z) { return F64(x).F64(y).F64(z); }

    /// A string with no well-known prefix taken off.
    Bytes& String(std::string_view text) {
        if (m_compress) U8(255);
        return I32(std::ssize(text)).Raw(text);
    }

    Bytes& Block(const Bytes& content) { return I32(std::ssize(content.m_bytes)).Raw(content); }
    Bytes& Block64(const Bytes& content) { return I64(std::ssize(content.m_bytes)).Raw(content); }
    Bytes& ClassRecord(std::uint16_t schema, std::string_view name) {
        return U16(schema).U16(static_cast<std::uint16_t>(name.size())).Raw(name);
    }

    const ByteVector& Get() const { return m_bytes; }

private:
    template <class Range>
    Bytes& Append(const Range& bytes) {
        for (const auto byte : bytes) m_bytes.push_back(static_cast<std::uint8_t>(byte));
        return *this;
    }

    template <class T>
    Bytes& Fixed(T value) {
        std::uint8_t bytes[sizeof value];
        std::memcpy(bytes, &value, sizeof value);
        if (m_bigEndian) std::reverse(std::begin(bytes), std::end(bytes));
        return Append(bytes);
    }

    template <class T>
    Bytes& Integer(T value) {
        if (m_compress && value < 255) return U8(static_cast<std::uint8_t>(value));
        if (m_compress) U8(255);
        return Fixed(value);
    }

    bool m_compress;
    bool m_bigEndian;
    ByteVector m_bytes;
};

/// The whole file. Its position stays.
inline ByteVector BytesOf(OzuFile& file) {
    const std::string content = ContentOf(file);
    return {content.begin(), content.end()};
}

/// What `write(ar)` puts into an archive without a mapper, and so without a header.
template <class Write>
ByteVector StoreBare(Write&& write, bool compress = false, std::int32_t bufferSize = 4096) {
    OzuMemFile file;
    OzmArchive ar(&file, OzmArchive::STORE, nullptr, nullptr, OzmArchive::OZN_COMPATIBLE_MODE, {}, bufferSize,
                  compress);
    ar.StartToApplayCompressSetting();
    write(ar);
    ar.Close();
    return BytesOf(file);
}

/// Runs `read(ar)` on such bytes.
template <class Read>
void LoadBare(const ByteVector& bytes, Read&& read, bool compress = false, std::int32_t bufferSize = 4096) {
    BytesFile file(bytes);
    OzmArchive ar(&file, OzmArchive::LOAD, nullptr, nullptr, OzmArchive::OZN_COMPATIBLE_MODE, {}, bufferSize, compress);
    ar.StartToApplayCompressSetting();
    read(ar);
}

/// The cause of the archive exception with which `action` fails; `none` when it does not fail.
template <class Action>
std::int32_t ArchiveFailureOf(Action&& action) {
    try {
        action();
    } catch (const OzmArchiveException& e) {
        return e.GetCause();
    }
    return OzmArchiveException::none;
}

}  // namespace ozn::test
