/*
 * Backs the holder that keeps a representation's contents while they are unloaded. The three
 * sub-file calls throw a runtime error here, and saving hands the work on to OnSave.
 */
#include "ozn/model/representation/OzmCompRepUnloadedData.h"

#include "ozn/utility/error/OzuGuard.h"

namespace ozn {

constexpr char kNoSubFile[] = "Only for RYL3 data (internal error)";

OzmCompRepUnloadedData::OzmCompRepUnloadedData() = default;

OzmCompRepUnloadedData::~OzmCompRepUnloadedData() = default;

OzuRefCountPtr<OzmAbstractStoredFile> OzmCompRepUnloadedData::GetSubFile() const { ThrowRuntimeError(kNoSubFile); }

void OzmCompRepUnloadedData::CopySubFileTo(const std::string&) const { ThrowRuntimeError(kNoSubFile); }

void OzmCompRepUnloadedData::UpdateSubFileForNoxInternalUse(OzuRefCountPtr<OzmAbstractStoredFile>) {
    ThrowRuntimeError(kNoSubFile);
}

void OzmCompRepUnloadedData::Save(const OzmCompRepPtr& pzRep,
                                  const OzuRefCountPtr<OzmPointerSymbolTable>& pzSymbolTable) {
    // Set first, because OnSave is passed only the representation; if OnSave throws, the new table
    // stays.
    m_pzSymbolTable = pzSymbolTable;
    OnSave(pzRep);
}

OzmCompRepUnloadedDataFactory::~OzmCompRepUnloadedDataFactory() = default;

}  // namespace ozn
