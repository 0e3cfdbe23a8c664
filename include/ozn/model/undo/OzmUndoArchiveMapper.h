#pragma once

#include <cstdint>

#include "ozn/Export.h"
#include "ozn/model/archive/OzmDocArchiveMapper.h"

namespace ozn {

class OzmOpMemento;

/// The mapper of undo records, which only the writing process can read: an object's index is the address of its
/// header, and void pointers and meaning codes stand for themselves. Only the outermost object is written in full.
class OZN_API OzmUndoArchiveMapper : public OzmDocArchiveMapper {
public:
    /// `pzMemento`, if given, keeps every header that is written, so that reading finds it even if its object is gone.
    /// `pzReadFrom`, if given, is the memento whose records are read: an index that names a header it does not keep
    /// comes from a damaged storage file, and is never followed.
    explicit OzmUndoArchiveMapper(OzmOpMemento* pzMemento = nullptr, const OzmOpMemento* pzReadFrom = nullptr)
        : m_pzMemento(pzMemento), m_pzReadFrom(pzReadFrom) {}

    /// From here on, such an index reads as an object that is gone, for a phase that must not fail; before, it is
    /// refused as damage.
    void TakeUnknownAsGone() { m_bUnknownIsGone = true; }

    std::uint64_t OnMapObjPointer(const OzmObjectBase* pzObject) override;
    std::uint64_t OnGetObjIndex(const OzmObjectBase* pzObject) override;
    /// Null for an object that is gone.
    OzmObjectBase* OnGetObjPointer(std::uint64_t nIndex) override;

    std::uint64_t OnMapVoidPointer(const void* pVoid, bool /*bRecord*/) override { return OnGetVoidIndex(pVoid); }
    std::uint64_t OnGetVoidIndex(const void* pVoid) override { return reinterpret_cast<std::uintptr_t>(pVoid); }
    void* OnGetVoidPointer(std::uint64_t nIndex) override { return reinterpret_cast<void*>(nIndex); }
    void OnSetVoidPointerType(std::uint64_t, const std::type_info&) override {}
    bool OnIsVoidPointerOfType(std::uint64_t, const std::type_info&) override { return true; }

    std::uint32_t OnMapMeaningCode(std::int32_t iCode) override { return OnGetMeaningCodeIndex(iCode); }
    std::uint32_t OnGetMeaningCodeIndex(std::int32_t iCode) override { return static_cast<std::uint32_t>(iCode); }
    std::int32_t OnGetMeaningCode(std::uint32_t nIndex) override { return static_cast<std::int32_t>(nIndex); }

private:
    std::uint64_t GetHeaderIndex(const OzmObjectBase* pzObject);

    OzmOpMemento* m_pzMemento;
    const OzmOpMemento* m_pzReadFrom;
    bool m_bUnknownIsGone = false;
};

}  // namespace ozn
