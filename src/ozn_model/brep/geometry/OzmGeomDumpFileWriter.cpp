/*
 * Writes points and curves, sorted under named groups, to a binary archive file. Open writes the
 * opening mark, the Add methods and SetCurrentGroup append records that begin with a tag, and
 * Close ends the file with the closing mark. A group record applies to what is written after it
 * until the next one.
 */
#include "ozn/model/brep/geometry/OzmGeomDumpFileWriter.h"

#include <optional>
#include <utility>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/archive/OzmDocArchiveMapper.h"
#include "ozn/model/archive/OzmNurbsArchive.h"
#include "ozn/utility/file/OzuStdioFile.h"

namespace ozn {

constexpr std::int32_t kOpeningMark = 1;
// Stands where a record's tag would, so it must differ from the tags below.
constexpr std::int32_t kClosingMark = 0;
constexpr std::int32_t kGroupTag = 1;
constexpr std::int32_t kPointTag = 2;
constexpr std::int32_t kCurveTag = 3;

// The archive holds pointers to the file and the mapper. It is declared last and so destroyed
// first, while both still exist.
struct OzmGeomDumpFileWriter::Output {
    OzuStdioFile zFile;
    OzmDocArchiveMapper zMapper;
    OzuString strGroup;
    std::optional<OzmArchive> zArchive;
};

OzmGeomDumpFileWriter::OzmGeomDumpFileWriter() = default;

OzmGeomDumpFileWriter::~OzmGeomDumpFileWriter() {
    try {
        // Close can throw, and an exception that left the destructor would end the program.
        Close();
    } catch (...) {
        ClearCaught("OzmGeomDumpFileWriter::~OzmGeomDumpFileWriter", "ignore unexpected exception");
    }
}

bool OzmGeomDumpFileWriter::Open(const std::string& strPath) {
    Close();
    auto pzOutput = std::make_unique<Output>();
    if (!pzOutput->zFile.Open(strPath.c_str(), "wb")) return false;
    pzOutput->zArchive.emplace(&pzOutput->zFile, OzmArchive::STORE, &pzOutput->zMapper, m_pzObjectFamily);
    *pzOutput->zArchive << kOpeningMark;
    // Installed once the opening mark is written, so a failed Open leaves the writer closed.
    // Moving the pointer does not move the Output, and the addresses inside the archive stay
    // valid.
    m_pzOutput = std::move(pzOutput);
    return true;
}

void OzmGeomDumpFileWriter::Close() {
    // Takes the output away first: after a failure the writer counts as closed, and a second Close
    // does nothing.
    const std::unique_ptr<Output> pzOutput = std::move(m_pzOutput);
    if (!pzOutput) return;
    try {
        *pzOutput->zArchive << kClosingMark;
        // The archive is closed while its file is still open.
        pzOutput->zArchive->Close();
        pzOutput->zFile.Close();
    } catch (...) {
        PushCaught("OzmGeomDumpFileWriter::Close");
        ThrowRuntimeError("fail to write geometry dump file");
    }
}

OzmArchive& OzmGeomDumpFileWriter::GetArchive() const {
    OZN_ASSERT(IsOpened());
    return *m_pzOutput->zArchive;
}

void OzmGeomDumpFileWriter::SetCurrentGroup(const std::string& strBodyName) try {
    OzmArchive& ar = GetArchive();
    OZN_ASSERT(!strBodyName.empty());
    const OzuString strGroup(strBodyName);
    // A repeated name writes no new record. The stored name starts out empty and empty names are
    // refused above, so the first call after Open does write one.
    if (strGroup == m_pzOutput->strGroup) return;
    m_pzOutput->strGroup = strGroup;
    ar << kGroupTag;
    const OzmArchiveSizeBlock zBlock(ar);
    ar << strGroup;
} catch (...) {
    RethrowLogged("OzmGeomDumpFileWriter::SetCurrentGroup");
}

void OzmGeomDumpFileWriter::AddPoint(const double adXyz[3], std::int32_t iValue1, std::int32_t iValue2) try {
    OzmArchive& ar = GetArchive();
    ar << kPointTag;
    // The tag is written before the block opens and stays outside it. The block lasts until the
    // function ends and so spans the values below.
    const OzmArchiveSizeBlock zBlock(ar);
    ar << adXyz[0] << adXyz[1] << adXyz[2] << iValue1 << iValue2;
} catch (...) {
    RethrowLogged("OzmGeomDumpFileWriter::AddPoint");
}

void OzmGeomDumpFileWriter::AddNbc(const _nw_curv* pzCurve, std::int32_t iValue1, std::int32_t iValue2) try {
    OzmArchive& ar = GetArchive();
    ar << kCurveTag;
    const OzmArchiveSizeBlock zBlock(ar);
    OzaSerializeNwCurve(ar, pzCurve);
    ar << iValue1 << iValue2;
} catch (...) {
    RethrowLogged("OzmGeomDumpFileWriter::AddNbc");
}

}  // namespace ozn
