#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "ozn/model/relation/OzmRUHCore.h"

namespace ozn {

/// A counted reference that is yet to be released. Unlike a smart pointer, it deletes with the event "delete".
///
/// Any release can delete objects and re-enter the handles. So operations first finish their links, gathering these.
class OzmRUHReference {
public:
    OzmRUHReference() = default;
    OzmRUHReference(OzmRUHReference&& other) noexcept : m_pHeader(std::exchange(other.m_pHeader, nullptr)) {}
    OzmRUHReference& operator=(OzmRUHReference&& other) noexcept {
        std::swap(m_pHeader, other.m_pHeader);
        return *this;
    }
    ~OzmRUHReference() {
        if (m_pHeader) m_pHeader->DecRefNoThrow();
    }

    /// Takes over what a broken link held on one of its sides.
    static OzmRUHReference Adopt(const OzmRUHRelation::Side& zSide, const OzmObject* pObject) {
        return OzmRUHReference(zSide.bCounted ? pObject->GetObjectHeader() : nullptr);
    }

    /// Keeps an object alive for a while. One that nothing counts is left alone, since the release would delete it.
    static OzmRUHReference Hold(const OzmObject* pObject) {
        const OzmObjectHeader* pHeader = pObject->GetObjectHeader();
        if (!pHeader || pHeader->GetRefCount() == 0) return {};
        pHeader->IncRef();
        return OzmRUHReference(pHeader);
    }

    /// Lets the failure of a deletion pass, which the destructor only logs.
    void Release() {
        if (m_pHeader) std::exchange(m_pHeader, nullptr)->DecRef();
    }

private:
    explicit OzmRUHReference(const OzmObjectHeader* pHeader) : m_pHeader(pHeader) {}

    const OzmObjectHeader* m_pHeader = nullptr;
};

/// What one link held on the two sides of its OzmRUHRelation.
struct OzmRUHReferences {
    void Release() {
        zFirst.Release();
        zSecond.Release();
    }

    OzmRUHReference zSecond;
    OzmRUHReference zFirst;  // declared last, to be destroyed first
};

namespace ruh {

/// Takes the references of a new link.
void TakeReferences(const OzmRUHRelation& zRelation, const OzmObject* pFirst, const OzmObject* pSecond);

/// For destructors, which must go on to cut their links.
void PreChangeWithoutFailing(const OzmRUHRelation::Side& zSide, OzmObject* pObject) noexcept;

/// The byte that says whether a link follows.
void WriteLinkTag(OzmArchive& ar, bool bLinked);
bool ReadLinkTag(OzmArchive& ar);

/// In the contents phase: has the archive take a counted object along.
void WriteHeldObject(OzmArchive& ar, OzmObject* pObject);

/// An undo record outlives the instances it refers to, so it names a handle by its object and its distance from that
/// object's start. Reading gives the handle in the present instance, or null when the object is gone.
void WriteHandleForUndo(OzmArchive& ar, OzmObject* pObject, const void* pHandle);
void* ReadHandleForUndo(OzmArchive& ar);

inline std::size_t GetDistance(const OzmObject* pObject, const void* pHandle) {
    return reinterpret_cast<std::uintptr_t>(pHandle) - reinterpret_cast<std::uintptr_t>(pObject);
}

inline void* GetHandleAt(OzmObject* pObject, std::size_t nDistance) {
    return reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(pObject) + nDistance);
}

}  // namespace ruh
}  // namespace ozn
