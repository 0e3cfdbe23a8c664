/*
 * Carries an OzmTgAdditionalData in and out of its swap record, as the bytes of an archive written
 * to a memory file. OnStore and OnLoad mirror each other and turn an exception from the archive
 * into a refusal, while OnClear drops the contents from memory. The base class calls them as the
 * payload is swapped.
 */
#include "ozn/model/mesh/data/OzmTgOutOfCoreAdditionalData.h"

#include <vector>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/mesh/data/OzmTgAssert.h"
#include "ozn/utility/file/OzuMemFile.h"

namespace ozn {

bool OzmTgOutOfCoreAdditionalData::Duplicate_OzmTgOutOfCoreAdditionalData(OzmTgOutOfCoreAdditionalData& target,
                                                                          std::uint32_t key) const {
    // Activate comes before the copy, since the contents may be swapped out at this time.
    if (!Duplicate_OzmTgOutOfCoreData(target, key) || !Activate()) return Refuse();
    return m_zData.Duplicate_OzmTgAdditionalData(target.ModifyAdditionalData(), key);
}

bool OzmTgOutOfCoreAdditionalData::OnStore() {
    OzuMemFile file;
    try {
        OzmArchive ar(&file, OzmArchive::STORE | OzmArchive::NO_CLOSE_ON_DELETE);
        ar << m_zData;
        ar.Close();
    } catch (...) {
        return Refuse();
    }
    std::vector<char> bytes(file.GetLength());
    file.Seek(0, OzuFile::FROM_BEGIN);
    file.Read(bytes.data(), bytes.size());
    return StoreData(bytes.data(), bytes.size()) || Refuse();
}

bool OzmTgOutOfCoreAdditionalData::OnLoad() {
    m_zData = {};
    // With nothing stored, the payload starts empty.
    if (GetDataSize() == 0) return true;
    std::vector<char> bytes(GetDataSize());
    if (!LoadData(bytes.data(), bytes.size())) return Refuse();
    try {
        OzuMemFile file;
        file.Write(bytes.data(), bytes.size());
        file.Seek(0, OzuFile::FROM_BEGIN);
        OzmArchive ar(&file, OzmArchive::LOAD | OzmArchive::NO_CLOSE_ON_DELETE);
        ar >> m_zData;
    } catch (...) {
        return Refuse();
    }
    return true;
}

bool OzmTgOutOfCoreAdditionalData::OnClear() {
    m_zData = {};
    return true;
}

std::uint64_t OzmTgOutOfCoreAdditionalData::DecideFileSize(std::uint64_t nSize) {
    // A payload of 1000 bytes gets 1050, so that it can grow a little and still be replaced in
    // place.
    return static_cast<std::uint64_t>(static_cast<double>(nSize) * 1.05);
}

}  // namespace ozn
