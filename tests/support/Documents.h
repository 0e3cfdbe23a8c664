#pragma once

#include "ozn/model/archive/OzmDocArchiveMapper.h"
#include "support/ArchiveBytes.h"
#include "support/TestModel.h"

namespace ozn::test {

inline ByteVector SaveModel(const TestModel& model, bool compress = false) {
    OzuMemFile file;
    OzmDocArchiveMapper mapper;
    OzmArchive ar(&file, OzmArchive::STORE, &mapper, model.Family(), OzmArchive::OZN_COMPATIBLE_MODE, {},
                  OzmArchive::DEFAULT_BUFFER_SIZE, compress);
    model->Serialize(ar);
    ar.Close();
    return BytesOf(file);
}

inline void LoadModel(const TestModel& model, const ByteVector& bytes) {
    BytesFile file(bytes);
    OzmDocArchiveMapper mapper;
    OzmArchive ar(&file, OzmArchive::LOAD, &mapper, model.Family());
    model->Serialize(ar);
}

}  // namespace ozn::test
