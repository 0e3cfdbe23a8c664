#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn_model/archive/FlatPointerMap.h"

namespace ozn {

/// A reference as the file holds it.
struct OzmArchive::Tag {
    enum Kind { INDEX, CLASS_INDEX, NEW_CLASS };

    Kind eKind;
    std::uint64_t nIndex;
};

/// What the library table says about storing the objects of one class.
struct OzmArchive::ClassTargets {
    bool bKnown;    ///< The other two have been worked out.
    bool bStored;   ///< The library of its root concrete class is listed.
    bool bDerived;  ///< Its own library is listed, so the ...ForDerivedProject hooks write.
    bool bCallers;  ///< Its own library is not this one, so its hooks may write where the library's write nothing.
};

struct OzmArchive::ClassTables {
    FlatPointerMap<std::uint32_t> zSchemas;
    FlatPointerMap<ClassTargets> zTargets;
    /// The relation kinds made while loading for indices that the document's table of kinds leaves out, by index.
    std::unordered_map<std::uint32_t, std::int32_t> zKindsOutsideTable;
};

/// Raises a counter for a scope.
class NestScope {
public:
    explicit NestScope(std::int32_t& nCount) : m_nCount(nCount) { ++m_nCount; }
    NestScope(const NestScope&) = delete;
    NestScope& operator=(const NestScope&) = delete;
    ~NestScope() { --m_nCount; }

private:
    std::int32_t& m_nCount;
};

/// Sets a value for a scope and puts back what it was.
template <class T>
class ValueScope {
public:
    ValueScope(T& zValue, T zScoped) : m_zValue(zValue), m_zWas(std::exchange(zValue, zScoped)) {}
    ValueScope(const ValueScope&) = delete;
    ValueScope& operator=(const ValueScope&) = delete;
    ~ValueScope() { m_zValue = m_zWas; }

private:
    T& m_zValue;
    const T m_zWas;
};

}  // namespace ozn
