#pragma once

#include <cstdint>
#include <vector>

#include "ozn/model/archive/OzmDocArchiveMapper.h"
#include "support/ArchiveBytes.h"
#include "support/TestModel.h"

namespace ozn::test {

/// How a document is written. A reader is given the same mode; the rest it learns from the header.
struct DocumentForm {
    bool compress = false;
    OzmArchive::SerializeMode mode = OzmArchive::OZN_COMPATIBLE_MODE;
    /// The library version to write for; 0 for the latest.
    std::uint32_t libVersion = 0;
};

/// Writes a document of the given form into `file`: the model first, when it is given, then the other top objects.
inline void StoreDocument(OzuFile& file, OzmObjectFamily* family, const std::vector<OzmObjectPtr>& roots,
                          const DocumentForm& form = {}) {
    OzmLibInfoTable table;
    if (form.libVersion) table[OzaGetLibName()] = form.libVersion;
    OzmDocArchiveMapper mapper;
    OzmArchive ar(&file, OzmArchive::STORE, &mapper, family, form.mode, table, OzmArchive::DEFAULT_BUFFER_SIZE,
                  form.compress);
    for (const OzmObjectPtr& root : roots) ar << root;
    ar.Close();
}

/// A document whose top object is this one.
inline ByteVector SaveObject(const OzmObjectPtr& object, bool compress = false) {
    OzuMemFile file;
    StoreDocument(file, object->GetObjectFamily(), {object}, {.compress = compress});
    return BytesOf(file);
}

template <class T>
OzmSmartPtr<T> LoadObject(const TestModel& model, const ByteVector& bytes) {
    BytesFile file(bytes);
    OzmDocArchiveMapper mapper;
    OzmArchive ar(&file, OzmArchive::LOAD, &mapper, model.Family());
    return ar.ReadValue<OzmSmartPtr<T>>();
}

inline ByteVector SaveModel(const TestModel& model, bool compress = false) {
    return SaveObject(model.Model(), compress);
}

/// Loads a document that starts with a model into the session's own model, and returns the other top objects, of
/// which it expects `others`.
inline std::vector<OzmObjectPtr> LoadDocument(const TestModel& model, OzuFile& file, std::size_t others = 0,
                                              const DocumentForm& form = {}) {
    OzmDocArchiveMapper mapper;
    OzmArchive ar(&file, OzmArchive::LOAD, &mapper, model.Family(), form.mode);
    model->Serialize(ar);
    std::vector<OzmObjectPtr> roots(others);
    for (OzmObjectPtr& root : roots) root = ar.ReadValue<OzmObjectPtr>();
    return roots;
}

inline void LoadModel(const TestModel& model, const ByteVector& bytes) {
    BytesFile file(bytes);
    LoadDocument(model, file);
}

}  // namespace ozn::test
