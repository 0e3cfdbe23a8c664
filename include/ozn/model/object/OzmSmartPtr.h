#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

#include "ozn/model/OzmForward.h"
#include "ozn/model/object/OzmObject.h"
#include "ozn/model/object/OzmObjectHeader.h"

namespace ozn {

/// A pointer to a persistent object, through its header: it follows the object across undo and redo.
///
/// With n = 1 it counts, and the last one deletes the object; a deletion that fails is logged, not thrown. With n = 0
/// it does not count, and may be used only while something else keeps the object alive.
/// Pointers compare and sort by the identity of their object. Copying and destroying need no definition of T.
template <class T, int n>
class OzmSmartPtr {
    static_assert(n == 0 || n == 1);

    // Not std::is_convertible, which would remember its answer for a class that is still incomplete.
    static void Accept(T*);
    template <class U>
    using IfDerived = decltype(Accept(static_cast<U*>(nullptr)));

public:
    using ObjectType = T;
    static constexpr bool kCounted = n == 1;

    OzmSmartPtr() noexcept = default;
    OzmSmartPtr(std::nullptr_t) noexcept {}
    OzmSmartPtr(T* pObject) { Hold(pObject ? pObject->PrepareObjectHeader() : nullptr); }
    OzmSmartPtr(const OzmSmartPtr& other) noexcept { Hold(other.m_pHeader); }
    OzmSmartPtr(OzmSmartPtr&& other) noexcept : m_pHeader(std::exchange(other.m_pHeader, nullptr)) {}
    /// Widens, or changes between counted and uncounted. A source whose object was deleted gives null.
    template <class U, int m, class = IfDerived<U>>
    OzmSmartPtr(const OzmSmartPtr<U, m>& other) noexcept {
        Hold(other.GetLiveHeader());
    }
    ~OzmSmartPtr() {
        if (kCounted && m_pHeader) m_pHeader->DecRefBySmartPtrNoThrow();
    }

    /// The old object is released last, since its deletion may reach this pointer or the source.
    OzmSmartPtr& operator=(OzmSmartPtr other) noexcept {
        if (other.IsNull()) other.Reset();
        swap(other);
        return *this;
    }
    void Reset() noexcept { OzmSmartPtr().swap(*this); }
    void swap(OzmSmartPtr& other) noexcept { std::swap(m_pHeader, other.m_pHeader); }

    T* Get() const noexcept { return m_pHeader ? static_cast<T*>(m_pHeader->GetObject()) : nullptr; }
    T* operator->() const noexcept { return Get(); }
    T& operator*() const noexcept { return *Get(); }
    /// True also when the object has been deleted.
    bool IsNull() const noexcept { return !GetLiveHeader(); }
    explicit operator bool() const noexcept { return !IsNull(); }

    OzmObjectHeader* GetObjectHeader() const noexcept { return m_pHeader; }
    /// The identity of the object; 0 for null.
    std::uint64_t GetID() const noexcept { return reinterpret_cast<std::uintptr_t>(m_pHeader); }

    /// Null unless the object is a U.
    template <class U>
    OzmSmartPtr<U, 1> DynamicCast() const {
        return !IsNull() && m_pHeader->GetObject()->IsKindOf(U::_GetOzmClass()) ? StaticCast<U>() : nullptr;
    }
    template <class U>
    bool DynamicCast(OzmSmartPtr<U, 1>& out) const {
        out = DynamicCast<U>();
        return !out.IsNull();
    }
    /// For an object that is known to be a U.
    template <class U>
    OzmSmartPtr<U, 1> StaticCast() const noexcept {
        OzmSmartPtr<U, 1> result;
        result.Hold(GetLiveHeader());
        return result;
    }

    template <class U, int m>
    bool operator==(const OzmSmartPtr<U, m>& other) const noexcept {
        return m_pHeader == other.m_pHeader;
    }
    template <class U, int m>
    std::strong_ordering operator<=>(const OzmSmartPtr<U, m>& other) const noexcept {
        return GetID() <=> other.GetID();
    }
    bool operator==(const OzmObject* pObject) const noexcept {
        return pObject ? m_pHeader && m_pHeader == pObject->GetObjectHeader() : IsNull();
    }

private:
    template <class, int>
    friend class OzmSmartPtr;

    void Hold(OzmObjectHeader* pHeader) noexcept {
        m_pHeader = pHeader;
        if (kCounted && pHeader) pHeader->IncRef();
    }
    OzmObjectHeader* GetLiveHeader() const noexcept {
        return m_pHeader && m_pHeader->GetObject() ? m_pHeader : nullptr;
    }

    OzmObjectHeader* m_pHeader = nullptr;
};

}  // namespace ozn

template <class T, int n>
struct std::hash<ozn::OzmSmartPtr<T, n>> {
    std::size_t operator()(const ozn::OzmSmartPtr<T, n>& p) const noexcept { return p.GetID(); }
};
