#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"

namespace ozn {

template <class Value>
class FlatPointerMap;

/// Frees the headers of deleted objects, except those that something, such as an undo record, has registered.
class OZN_API OzmHeaderManager {
public:
    OzmHeaderManager();
    /// Parked headers have one owner: they are not copied, and the target of an assignment keeps its own.
    OzmHeaderManager(const OzmHeaderManager& other);
    OzmHeaderManager& operator=(const OzmHeaderManager& other);
    virtual ~OzmHeaderManager();

    /// Keeps the header, but not its object, until a matching Revoke.
    void Register(OzmObjectHeader* pHeader);
    /// Ends one registration. When none remains and the object is gone, the header goes too.
    void Revoke(OzmObjectHeader* pHeader);
    /// The header's object has been deleted: the header goes too, unless it is registered.
    void DestroyObject(OzmObjectHeader* pHeader);

    /// While set, `s_headerManager` parks headers in place of freeing them, until an undo step is closed.
    static void SetKeepHeaderEachUndoSessionForUbrInternalUse(bool bKeep);
    /// Frees the parked headers.
    void DeleteAllKeptHaederForUbrInternalUse();

private:
    using Counts = FlatPointerMap<std::size_t>;

    void FreeOrPark(OzmObjectHeader* pHeader);

    std::unique_ptr<Counts> m_pzRegistrationCounts;
    bool m_bKeepHeader = false;
    std::vector<OzmObjectHeader*> m_zKeptHeaders;
};

/// The registry of the process. It is never destroyed, so a caller's statics may hold objects.
extern OZN_API OzmHeaderManager& s_headerManager;

}  // namespace ozn
