#pragma once

#include "ozn/model/archive/OzmDocArchiveMapper.h"
#include "support/ArchiveBytes.h"
#include "support/TestModel.h"

namespace ozn::test {

/// A document whose top object is this one.
inline ByteVector SaveObject(const OzmObjectPtr& object, bool compress = false) {
    OzuMemFile file;
    OzmDocArchiveMapper mapper;
    OzmArchive ar(&file, OzmArchive::STORE, &mapper, object->GetObjectFamily(), OzmArchive::OZN_COMPATIBLE_MODE, {},
                  OzmArchive::DEFAULT_BUFFER_SIZE, compress);
    ar << object;
    ar.Close();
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

inline void LoadModel(const TestModel& model, const ByteVector& bytes) {
    BytesFile file(bytes);
    OzmDocArchiveMapper mapper;
    OzmArchive ar(&file, OzmArchive::LOAD, &mapper, model.Family());
    model->Serialize(ar);
}

}  // namespace ozn::test
