#pragma once

#include <utility>

#include "ozn/Export.h"
#include "ozn/model/object/OzmSmartPtr.h"

namespace ozn {

/// The untyped part of OzmWeakPtr: it keeps a header registered with the header manager.
class OZN_API OzmWeakPtrCore {
public:
    OzmWeakPtrCore() = default;
    explicit OzmWeakPtrCore(OzmObjectHeader* pHeader);
    OzmWeakPtrCore(const OzmWeakPtrCore& other) : OzmWeakPtrCore(other.m_pHeader) {}
    OzmWeakPtrCore& operator=(OzmWeakPtrCore other) noexcept {
        std::swap(m_pHeader, other.m_pHeader);
        return *this;
    }
    ~OzmWeakPtrCore();

    /// For an undo record, which remembers the object even while that is deleted.
    void SerializeForUndo(OzmArchive& ar);

protected:
    OzmObjectHeader* m_pHeader = nullptr;
};

/// A pointer that does not keep its object alive, but sees its end, and its return by undo.
template <class T>
class OzmWeakPtr : public OzmWeakPtrCore {
public:
    OzmWeakPtr() = default;
    OzmWeakPtr(const OzmSmartPtr<T, 1>& pzObject) : OzmWeakPtrCore(pzObject.GetObjectHeader()) {}

    /// Null while the object is gone.
    OzmSmartPtr<T, 1> Lock() const { return m_pHeader ? static_cast<T*>(m_pHeader->GetObject()) : nullptr; }
};

}  // namespace ozn
