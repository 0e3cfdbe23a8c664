#pragma once

#include <cstdint>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/support/ElementType.h"

namespace ozn {

/// The type and id by which the neutral format knows an element.
struct OZN_API OzmRyl2ElementHeadInfo {
    OzmRyl2ElementHeadInfo() = default;
    OzmRyl2ElementHeadInfo(_tag_TQ_ELMTYP eType, std::int32_t nId) : m_eElementType(eType), m_nElementId(nId) {}

    _tag_TQ_ELMTYP m_eElementType = TQ_ELMTYP_NONE;
    std::int32_t m_nElementId = 0;
};

/// The identity and the reference count of a persistent object.
///
/// Pointers hold the header, not the object, so that undo can put another instance behind them. A header is made with
/// `new` and freed by OzmHeaderManager once its object is gone.
class OZN_API OzmObjectHeader : public OzmRyl2ElementHeadInfo {
public:
    OzmObjectHeader();
    /// Binds header and object to each other.
    explicit OzmObjectHeader(OzmObject* pObject);
    OzmObjectHeader(const OzmObjectHeader&) = delete;
    OzmObjectHeader& operator=(const OzmObjectHeader&) = delete;
    ~OzmObjectHeader();

    /// Null once the object has been deleted.
    OzmObject* GetObject() const noexcept { return m_pObject; }
    /// Binds the header to another object. The count stays, and the previous object is not touched.
    void AlternativeObject(OzmObject* pObject);

    std::uint64_t GetID() const noexcept { return reinterpret_cast<std::uintptr_t>(this); }
    static OzmObjectHeader* FromID(std::uint64_t nId) noexcept { return reinterpret_cast<OzmObjectHeader*>(nId); }

    void IncRef() const noexcept { m_nCountWord += kOneReference; }
    /// The last release deletes the object with the model event "delete". When a deletion hook throws, the exception
    /// passes and the object stays, without a reference.
    void DecRef() const {
        if (DropReference()) Terminate();
    }
    /// The same with the model event "delete by smart pointer".
    void DecRefBySmartPtr() const {
        if (DropReference()) TerminateBySmartPtr();
    }
    /// The two releases for destructors: a failure goes to the error log.
    ///@{
    void DecRefNoThrow() const noexcept {
        if (DropReference()) TerminateNoThrow(&OzmObjectHeader::Terminate);
    }
    void DecRefBySmartPtrNoThrow() const noexcept {
        if (DropReference()) TerminateNoThrow(&OzmObjectHeader::TerminateBySmartPtr);
    }
    ///@}
    int GetRefCount() const noexcept { return static_cast<int>(m_nCountWord / kOneReference); }

    /// The lock is a mark only: it does not keep the object alive.
    void SetLockForNoxInternalUse(bool bLock) noexcept { m_nCountWord = (m_nCountWord & ~kLock) | (bLock ? kLock : 0); }
    bool IsLockedForNoxInternalUse() const noexcept { return (m_nCountWord & kLock) != 0; }

private:
    friend class OzmHeaderManager;
    friend struct OzmObjectAccess;

    static constexpr std::uint32_t kLock = 1;
    static constexpr std::uint32_t kOneReference = 2;

    /// True when that was the last one.
    bool DropReference() const noexcept { return (m_nCountWord -= kOneReference) < kOneReference; }
    void Terminate() const;
    void TerminateBySmartPtr() const;
    void TerminateBy(void (OzmObject::*pfnDelete)()) const;
    void TerminateNoThrow(void (OzmObjectHeader::*pfnTerminate)() const) const noexcept;

    mutable OzmObject* m_pObject = nullptr;
    mutable std::uint32_t m_nCountWord = 0;
    /// The object is gone, but pointers taken while it died are not: the last of them gives the header up.
    bool m_bOutlivesObject = false;
};

}  // namespace ozn
