/*
 * Makes wrapper elements in a test model's family and turns one into document bytes and back;
 * loading has to read in the order in which saving wrote.
 */
#pragma once

#include "ozn/model/archive/OzmDocArchiveMapper.h"
#include "ozn/model/element/OzmElementWrapper.h"
#include "support/ArchiveBytes.h"
#include "support/TestModel.h"

namespace ozn::test {

inline OzmElementPtr NewElement(const TestModel& model) { return OzaCreateObject<OzmElementWrapper>(model.Family()); }

/// A document with one element for its top object.
inline ByteVector SaveElement(const OzmElementPtr& element, std::uint32_t libVersion = 2) {
    OzuMemFile file;
    OzmDocArchiveMapper mapper;
    OzmArchive ar(&file, OzmArchive::STORE, &mapper, element->GetObjectFamily(), OzmArchive::OZN_COMPATIBLE_MODE,
                  {{OzaGetLibName(), libVersion}});
    // Version 1 puts the model's contents ahead of the element, and LoadElement reads them at the
    // same place.
    if (libVersion == 1) element->GetModelSession()->SerializeModelContents(ar, true);
    ar << element;
    // The bytes are taken only after the close, so they hold the finished document.
    ar.Close();
    return BytesOf(file);
}

inline OzmElementPtr LoadElement(const TestModel& model, const ByteVector& bytes) {
    BytesFile file(bytes);
    OzmDocArchiveMapper mapper;
    OzmArchive ar(&file, OzmArchive::LOAD, &mapper, model.Family());
    // The version comes from the document itself, so callers need not pass the one they saved
    // with.
    if (ar.GetOznLibVersion() == 1) model->SerializeModelContents(ar, true);
    OzmElementPtr element;
    ar >> element;
    return element;
}

}  // namespace ozn::test
