#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/support/Nurbs.h"

namespace ozn {

/// Writes points and curves, in named groups, to a file for inspection.
///
/// The file holds an archive header, the number 1, the records, and the number 0. A record is a tag (1 for a group, 2
/// for a point, 3 for a curve) and a block with a byte count.
class OZN_API OzmGeomDumpFileWriter {
public:
    OzmGeomDumpFileWriter();
    /// Closes, but can only log a failure.
    virtual ~OzmGeomDumpFileWriter();

    /// The family whose libraries the headers of later files list. Not owned.
    void SetObjectFamily(OzmObjectFamily* pzFamily) { m_pzObjectFamily = pzFamily; }

    /// Closes an open file first. False when the new one cannot be created.
    bool Open(const std::string& strPath);
    bool IsOpened() const { return m_pzOutput != nullptr; }
    /// Throws OzuRuntimeError when the file could not be written in full. The writer is closed either way.
    void Close();

    /// Writes nothing when that group is the current one.
    void SetCurrentGroup(const std::string& strBodyName);
    /// The two values are stored with the record as they are.
    void AddPoint(const double adXyz[3], std::int32_t iValue1, std::int32_t iValue2);
    void AddNbc(const _nw_curv* pzCurve, std::int32_t iValue1, std::int32_t iValue2);

private:
    struct Output;

    OzmArchive& GetArchive() const;

    std::unique_ptr<Output> m_pzOutput;
    OzmObjectFamily* m_pzObjectFamily = nullptr;
};

}  // namespace ozn
