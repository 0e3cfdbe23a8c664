/*
 * Supplies the basic behaviour of archive mappers: OnInitialize stores the archive, and the
 * questions about direction and nesting are passed on to it, so they may be asked only after that
 * call.
 */
#include "ozn/model/archive/OzmArchiveMapper.h"

#include "ozn/model/archive/OzmArchive.h"

namespace ozn {

OzmArchiveMapper::~OzmArchiveMapper() = default;

void OzmArchiveMapper::OnInitialize(OzmArchive* pzArchive) { m_pzArchive = pzArchive; }
void OzmArchiveMapper::OnTerminate() {}

void OzmArchiveMapper::OnSetVoidPointerType(std::uint64_t, const std::type_info&) {}
// The function above records no types, so every question is answered with yes.
bool OzmArchiveMapper::OnIsVoidPointerOfType(std::uint64_t, const std::type_info&) { return true; }

bool OzmArchiveMapper::IsStoring() const { return m_pzArchive->IsStoring(); }
bool OzmArchiveMapper::IsLoading() const { return m_pzArchive->IsLoading(); }
std::int32_t OzmArchiveMapper::GetRecursiveNestCount() const { return m_pzArchive->GetRecursiveNestCount(); }

OzmPtrToDwordMapper::~OzmPtrToDwordMapper() = default;

}  // namespace ozn
