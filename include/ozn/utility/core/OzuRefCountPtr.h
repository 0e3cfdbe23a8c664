#pragma once

#include <compare>
#include <cstddef>
#include <type_traits>
#include <utility>

#include "ozn/utility/core/OzuRefCountPointeeBase.h"

namespace ozn {

/// The counting policy of OzuRefCountPtr. `Counter` names the class that carries the count: the
/// common base, or a class that counts itself. Either is reached through the pointee's IncRef and DecRef.
template <class Counter>
struct OzuRefCountPtrBase {
    template <class T>
    static void Count(T* pPointee, bool add) {
        auto* pCounted = const_cast<std::remove_const_t<T>*>(pPointee);
        if (add) {
            pCounted->IncRef();
        } else {
            pCounted->DecRef();
        }
    }
};

/// A counted pointer; may be null.
///
/// T has to be complete only where a raw pointer is taken over or converted. The pointer remembers
/// how to count from there, so it can be copied and destroyed by code that never sees the class.
template <class T, class Policy = OzuRefCountPtrBase<OzuRefCountPointeeBase>>
class OzuRefCountPtr {
public:
    constexpr OzuRefCountPtr() = default;
    constexpr OzuRefCountPtr(std::nullptr_t) {}
    OzuRefCountPtr(T* pPointee) : m_pPointee(pPointee), m_pfnCount(&Policy::template Count<T>) { Acquire(); }
    OzuRefCountPtr(const OzuRefCountPtr& other) : m_pPointee(other.m_pPointee), m_pfnCount(other.m_pfnCount) {
        Acquire();
    }
    OzuRefCountPtr(OzuRefCountPtr&& other) noexcept
        : m_pPointee(std::exchange(other.m_pPointee, nullptr)), m_pfnCount(other.m_pfnCount) {}

    template <class U, class OtherPolicy, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    OzuRefCountPtr(const OzuRefCountPtr<U, OtherPolicy>& other) : OzuRefCountPtr(other.Get()) {}

    ~OzuRefCountPtr() {
        if (m_pPointee) m_pfnCount(m_pPointee, false);
    }

    /// The old pointee is released last, when this pointer already holds the new one.
    OzuRefCountPtr& operator=(OzuRefCountPtr other) noexcept {
        std::swap(m_pPointee, other.m_pPointee);
        std::swap(m_pfnCount, other.m_pfnCount);
        return *this;
    }

    T* Get() const { return m_pPointee; }
    T* operator->() const { return m_pPointee; }
    T& operator*() const { return *m_pPointee; }
    bool IsNull() const { return m_pPointee == nullptr; }
    explicit operator bool() const { return m_pPointee != nullptr; }

    bool operator==(const OzuRefCountPtr& other) const { return m_pPointee == other.m_pPointee; }
    bool operator==(const T* pOther) const { return m_pPointee == pOther; }

    /// Orders by address.
    std::strong_ordering operator<=>(const OzuRefCountPtr& other) const {
        return std::compare_three_way()(m_pPointee, other.m_pPointee);
    }

private:
    void Acquire() {
        if (m_pPointee) m_pfnCount(m_pPointee, true);
    }

    T* m_pPointee = nullptr;
    void (*m_pfnCount)(T*, bool) = nullptr;
};

}  // namespace ozn
