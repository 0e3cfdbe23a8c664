#pragma once

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/archive/OzmPointerSymbolTable.h"

namespace ozn {

/// Writes the contents of one representation to a file of their own, and reads them back: what an
/// OzmCompRepUnloadedData needs. The file is neither opened nor closed here.
class OZN_API OzmCompRepScopeSerializer {
public:
    using SymbolTablePtr = OzuRefCountPtr<OzmPointerSymbolTable>;

    /// The arguments are those of OzmArchive.
    OzmCompRepScopeSerializer(const OzmLibInfoTable& zLibInfoTable, OzmArchive::SerializeMode eSerializeMode);
    OzmCompRepScopeSerializer(const OzmCompRepScopeSerializer&) = default;
    OzmCompRepScopeSerializer& operator=(const OzmCompRepScopeSerializer&) = default;
    virtual ~OzmCompRepScopeSerializer();

    /// Flushes the file, so that no write error is left for later. Without `bFullContents`, the hatching patterns are
    /// written as symbols. Keep the result for Load: it outlasts edits and undo, and finds nothing for what is deleted.
    SymbolTablePtr Store(const OzmCompRepPtr& pzRep, OzuFile* pzFile, bool bFullContents);
    /// Replaces the representation's contents. `bFullContents` must be that of Store. The model keeps its hatching
    /// patterns, and gains those of the file that it lacks.
    void Load(const OzmCompRepPtr& pzRep, OzuFile* pzFile, const SymbolTablePtr& pzSymbolTable, bool bFullContents);
    void Load(const OzmCompRepPtr& pzRep, OzuFile* pzFile, bool bFullContents);

protected:
    /// Stores or loads a subclass's own data, in a block ahead of the contents.
    virtual void OnPreSerializeScope(OzmArchive& ar, const OzmCompRepPtr& pzRep);

private:
    friend class OzmCompRep;

    /// Returns the scope that was stored or loaded.
    OzmCompRepScopePtr SerializeImpl(OzmArchive& ar, const OzmCompRepPtr& pzRep, const OzmCompRepScopePtr& pzScope);
    static void SetElementIdToAllDescendentElements(const OzmCompRepScopePtr& pzScope);

    bool m_bFullContents = false;
    SymbolTablePtr m_pzSymbolTable;
    OzmLibInfoTable m_zLibInfoTable;
    OzmArchive::SerializeMode m_eSerializeMode;
};

}  // namespace ozn
