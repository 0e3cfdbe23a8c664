#pragma once

#include <cstdint>
#include <typeinfo>
#include <vector>

#include "ozn/Export.h"

namespace ozn {

class OzmArchive;
class OzmObjectBase;
class OzmRuntimeClass;
class OzmSymbolDefinable;
class OzuString;

/// Stands, while loading, for an object, class or handle that this process cannot create. Never dereference it.
inline void* const UNKNOWN_OBJECT = reinterpret_cast<void*>(~std::uintptr_t{0});

/// Numbers the pointers and meaning codes of one archive, which it must outlive.
///
/// The archive makes the same map calls in the same order when storing and when loading, and a mapper answers them
/// with the same indices. Index 0 is null, and is also the answer for whatever was not mapped.
class OZN_API OzmArchiveMapper {
public:
    OzmArchiveMapper() = default;
    virtual ~OzmArchiveMapper();

    /// An override calls this one first.
    virtual void OnInitialize(OzmArchive* pzArchive);
    virtual void OnTerminate();

    virtual std::uint64_t OnMapClassPointer(const OzmRuntimeClass* pzClass) = 0;
    virtual std::uint64_t OnMapObjPointer(const OzmObjectBase* pzObject) = 0;
    /// Uses up an index either way, but a storing mapper finds the pointer again only with `bRecord`.
    virtual std::uint64_t OnMapVoidPointer(const void* pVoid, bool bRecord) = 0;
    virtual OzmRuntimeClass* OnGetClassPointer(std::uint64_t nIndex) = 0;
    virtual OzmObjectBase* OnGetObjPointer(std::uint64_t nIndex) = 0;
    virtual void* OnGetVoidPointer(std::uint64_t nIndex) = 0;
    virtual std::uint64_t OnGetClassIndex(const OzmRuntimeClass* pzClass) = 0;
    virtual std::uint64_t OnGetObjIndex(const OzmObjectBase* pzObject) = 0;
    virtual std::uint64_t OnGetVoidIndex(const void* pVoid) = 0;

    virtual std::uint32_t OnMapMeaningCode(std::int32_t iCode) = 0;
    virtual std::int32_t OnGetMeaningCode(std::uint32_t nIndex) = 0;
    virtual std::uint32_t OnGetMeaningCodeIndex(std::int32_t iCode) = 0;

    virtual void OnMapPointerSymbol(const OzuString& strSymbol, OzmSymbolDefinable* pzObject) = 0;
    virtual OzuString OnMapPointerSymbol(OzmSymbolDefinable* pzObject) = 0;
    virtual OzuString OnGetPointerSymbol(OzmSymbolDefinable* pzObject) = 0;
    virtual OzmSymbolDefinable* OnGetPointerFromSymbol(const OzuString& strSymbol) = 0;

    /// While a document loads: notes what the void pointer just mapped points to, and later says whether a reference
    /// may be used as that type. By default nothing is noted and everything passes.
    virtual void OnSetVoidPointerType(std::uint64_t nIndex, const std::type_info& zType);
    virtual bool OnIsVoidPointerOfType(std::uint64_t nIndex, const std::type_info& zType);

protected:
    OzmArchiveMapper(const OzmArchiveMapper&) = default;
    OzmArchiveMapper& operator=(const OzmArchiveMapper&) = default;

    bool IsStoring() const;
    bool IsLoading() const;
    std::int32_t GetRecursiveNestCount() const;

    OzmArchive* m_pzArchive = nullptr;
};

/// A plain record of pointers and their numbers, for callers' mappers.
struct OZN_API OzmPtrToDwordMapper {
    OzmPtrToDwordMapper() = default;
    OzmPtrToDwordMapper(const OzmPtrToDwordMapper&) = default;
    OzmPtrToDwordMapper& operator=(const OzmPtrToDwordMapper&) = default;
    virtual ~OzmPtrToDwordMapper();

    std::vector<void*> m_zPointers;
    std::vector<std::uint32_t> m_zValues;
    std::uint32_t m_nCount = 0;
};

}  // namespace ozn
