#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "ozn/Export.h"
#include "ozn/model/archive/OzmArchiveMapper.h"
#include "ozn/model/archive/OzmPointerSymbolTable.h"
#include "ozn/utility/text/OzuString.h"

namespace ozn {

class OzmObjectHeader;
template <class Value>
class FlatPointerMap;

/// The mapper of model files. It numbers classes, objects and void pointers in one sequence from 1, in the order in
/// which the archive meets them, and meaning codes in another. Use a new one for each archive.
///
/// Loaded objects are held until the archive is destroyed; those that nothing else holds are deleted then. An index
/// from the file that names nothing, or a thing of another kind, throws badIndex; that of a void pointer, when it is
/// out of range, throws std::out_of_range.
class OZN_API OzmDocArchiveMapper : public OzmArchiveMapper {
public:
    OzmDocArchiveMapper();
    OzmDocArchiveMapper(const OzmDocArchiveMapper&) = delete;
    OzmDocArchiveMapper& operator=(const OzmDocArchiveMapper&) = delete;
    ~OzmDocArchiveMapper() override;

    /// The values are kept, and have no effect.
    void SetStoreParams(std::uint32_t nHashSize, std::uint32_t nBlockSize);
    /// Resolves the symbols that the file does not define. Set it before constructing the archive.
    void SetInitialPointerSymbolTableForLoading(const OzuRefCountPtr<OzmPointerSymbolTable>& pzTable);
    /// The symbols that the archive has met.
    OzuRefCountPtr<OzmPointerSymbolMapper> GetPointerSymbolMapper() const { return m_pzPointerSymbolMapper; }
    /// Empty for null.
    static OzuString MakePointerSymbol(OzmSymbolDefinable* pzObject);

    void OnInitialize(OzmArchive* pzArchive) override;
    void OnTerminate() override;
    std::uint64_t OnMapClassPointer(const OzmRuntimeClass* pzClass) override;
    std::uint64_t OnMapObjPointer(const OzmObjectBase* pzObject) override;
    std::uint64_t OnMapVoidPointer(const void* pVoid, bool bRecord) override;
    OzmRuntimeClass* OnGetClassPointer(std::uint64_t nIndex) override;
    OzmObjectBase* OnGetObjPointer(std::uint64_t nIndex) override;
    void* OnGetVoidPointer(std::uint64_t nIndex) override;
    std::uint64_t OnGetClassIndex(const OzmRuntimeClass* pzClass) override;
    std::uint64_t OnGetObjIndex(const OzmObjectBase* pzObject) override;
    std::uint64_t OnGetVoidIndex(const void* pVoid) override;
    std::uint32_t OnMapMeaningCode(std::int32_t iCode) override;
    std::int32_t OnGetMeaningCode(std::uint32_t nIndex) override;
    std::uint32_t OnGetMeaningCodeIndex(std::int32_t iCode) override;
    void OnMapPointerSymbol(const OzuString& strSymbol, OzmSymbolDefinable* pzObject) override;
    OzuString OnMapPointerSymbol(OzmSymbolDefinable* pzObject) override;
    OzuString OnGetPointerSymbol(OzmSymbolDefinable* pzObject) override;
    OzmSymbolDefinable* OnGetPointerFromSymbol(const OzuString& strSymbol) override;
    void OnSetVoidPointerType(std::uint64_t nIndex, const std::type_info& zType) override;
    bool OnIsVoidPointerOfType(std::uint64_t nIndex, const std::type_info& zType) override;

protected:
    enum LoadType : std::uint8_t { LOAD_NONE = 0, LOAD_VOID = 1, LOAD_CLASS = 2, LOAD_OBJECT = 3 };

    /// Returns the index given. Null takes none, and gets the last one given.
    std::uint64_t MapPointer(const void* pVoid, LoadType eType, bool bRecord);
    void CheckCount() const;
    /// Releases the loaded objects, the last one first.
    void UnlockXmObjects();

private:
    struct Loaded {
        void* pVoid;
        const std::type_info* pzType;  ///< Of a void pointer that was mapped with one.
        LoadType eType;
    };

    std::uint64_t GetIndex(const void* pVoid) const;
    void* GetLoaded(std::uint64_t nIndex, LoadType eType);
    bool WasLoadedAs(const void* pVoid, LoadType eType);

    std::uint64_t m_nMapCount = 1;                               ///< The next index.
    std::unique_ptr<FlatPointerMap<std::uint64_t>> m_pzIndices;  ///< Storing.
    std::deque<Loaded> m_zLoaded;  ///< Loading, from index 1 on. It grows to millions, without copying.
    std::vector<const OzmObjectHeader*> m_zLocked;
    /// The addresses of classes and objects. Filled only once an index of another kind is asked for as one of them.
    std::unique_ptr<FlatPointerMap<LoadType>> m_pzLoadTypes;
    std::size_t m_nLoadTypesEntered = 0;

    std::uint32_t m_nMeaningCodeCount = 1;
    std::unordered_map<std::int32_t, std::uint32_t> m_zMeaningCodeIndices;  ///< Storing.
    std::vector<std::int32_t> m_zMeaningCodes;                              ///< Loading, from index 1 on.

    OzuRefCountPtr<OzmPointerSymbolMapper> m_pzPointerSymbolMapper;
    OzuRefCountPtr<OzmPointerSymbolTable> m_pzInitialPointerSymbolTable;
    std::uint32_t m_nHashSize = 0;
    std::uint32_t m_nBlockSize = 0;
};

}  // namespace ozn
