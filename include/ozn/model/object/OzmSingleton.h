#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/utility/text/OzuString.h"

namespace ozn {

class OzmMaterialColorContainer;
class OzmSingleton;

using OzmSingletonPtr = OzuRefCountPtr<OzmSingleton, OzuRefCountPtrBase<OzmSingleton>>;

/// What all sessions share: the meaning codes, which are small numbers for key texts, and the interned colours.
///
/// It lives while a session, or an object made in one, does. Codes and colours end with it: keep none in a static.
class OZN_API OzmSingleton {
public:
    /// Each category numbers its keys on its own, from 1.
    enum CodeCategory : std::int32_t {
        CODE_CATEGORY_GENERIC_RELATION = 0,
        CODE_CATEGORY_PROPERTY_KEY = 1,
        CODE_CATEGORY_ENUM_COUNT = 2,
    };

    OzmSingleton(const OzmSingleton&) = delete;
    OzmSingleton& operator=(const OzmSingleton&) = delete;

    static OzmSingletonPtr GetInstance();
    void IncRef() noexcept { ++m_nRefCount; }
    void DecRef() noexcept;

    OzmMaterialColorContainer* GetMaterialColorContainer();

    /// The code of a key, made if the key is new. Keys are equal when their UTF-8 forms are.
    int PrepareMeaningCodeForOznInternalUse(CodeCategory eCategory, const OzuString& strKey);
    /// A code that no key leads to. Its own key is empty.
    int MakeNewMeaningCodeForOznInternalUse(CodeCategory eCategory);
    OzuString GetKeyFromMeaningCodeForOznInternalUse(CodeCategory eCategory, int iCode) const;
    /// The same without a copy. The reference lasts until the next code is made.
    const OzuString& PeekKey(CodeCategory eCategory, int iCode) const;
    /// How many codes the category has made: the last code made.
    std::size_t CountMeaningCodesForOznInternalUse(CodeCategory eCategory) const noexcept;
    /// Forgets the last codes made without a key, while more than `nCount` codes remain. Only a read that failed may
    /// do this, once nothing of what it read uses them.
    void TakeBackKeylessCodesForOznInternalUse(CodeCategory eCategory, std::size_t nCount) noexcept;

    /// The keys of the generic-relation codes that have one, each with the index that stands for it in the archive. A
    /// code without a key is left out: the archive gives it an index past these when a relation names it.
    void StoreMeaningCodeForOznInternalUse(OzmArchive& ar);
    void LoadMeaningCodeForOznInternalUse(OzmArchive& ar);

    /// Null while nobody holds the instance.
    static OzmSingleton* s_pzSingleton;

private:
    OzmSingleton();
    virtual ~OzmSingleton();

    std::uint32_t m_nRefCount = 0;
    std::unordered_map<std::string, int> m_zKeyToMeaningCode[CODE_CATEGORY_ENUM_COUNT];
    std::vector<OzuString> m_zMeaningCodeToPropertyKey[CODE_CATEGORY_ENUM_COUNT];
    std::unique_ptr<OzmMaterialColorContainer> m_pzMaterialColorContainer;
};

}  // namespace ozn
