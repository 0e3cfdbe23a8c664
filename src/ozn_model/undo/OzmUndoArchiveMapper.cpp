#include "ozn/model/undo/OzmUndoArchiveMapper.h"

#include "ozn/model/archive/OzmArchiveException.h"
#include "ozn/model/object/OzmObject.h"
#include "ozn/model/undo/OzmOpMemento.h"

namespace ozn {

std::uint64_t OzmUndoArchiveMapper::GetHeaderIndex(const OzmObjectBase* pzObject) {
    // Not IsKindOf: a record may refer to an object whose destructor is running.
    const auto* pObject = dynamic_cast<const OzmObject*>(pzObject);
    OzmObjectHeader* pHeader = pObject ? pObject->GetObjectHeader() : nullptr;
    if (!pHeader) return 0;
    if (m_pzMemento) m_pzMemento->Include(pHeader);
    return pHeader->GetID();
}

std::uint64_t OzmUndoArchiveMapper::OnMapObjPointer(const OzmObjectBase* pzObject) {
    OzmDocArchiveMapper::OnMapObjPointer(pzObject);
    return GetHeaderIndex(pzObject);
}

std::uint64_t OzmUndoArchiveMapper::OnGetObjIndex(const OzmObjectBase* pzObject) {
    if (GetRecursiveNestCount() == 1 && OzmDocArchiveMapper::OnGetVoidIndex(pzObject) == 0) return 0;
    return GetHeaderIndex(pzObject);
}

OzmObjectBase* OzmUndoArchiveMapper::OnGetObjPointer(std::uint64_t nIndex) {
    if (nIndex == 0) return nullptr;
    OzmObjectHeader* pHeader = OzmObjectHeader::FromID(nIndex);
    // Looked up by its value alone: an address that the memento does not keep is not one to follow.
    if (m_pzReadFrom && !m_pzReadFrom->IsIncluded(pHeader)) {
        if (m_bUnknownIsGone) return nullptr;
        OzaThrowArchiveException(OzmArchiveException::badIndex);
    }
    return pHeader->GetObject();
}

}  // namespace ozn
