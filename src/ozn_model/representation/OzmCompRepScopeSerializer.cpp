/*
 * Writes a representation's scope to a file, with the model contents that go with it, and reads it
 * back later. Store returns a table from the symbols in the file to the live objects; handing it
 * to Load lets those symbols find the same objects again. SerializeImpl fixes the stream order for
 * both directions: owner symbol, model contents, the hook's block, then the scope. Store and Load
 * pass their options to it through members, so one serializer handles one call at a time.
 */
#include "ozn/model/representation/OzmCompRepScopeSerializer.h"

#include <map>
#include <string>

#include "ozn/model/archive/OzmDocArchiveMapper.h"
#include "ozn/model/component/OzmComponent.h"
#include "ozn/model/hatching/OzmHatchingPattern.h"
#include "ozn/model/object/OzmHeaderManager.h"
#include "ozn/model/session/OzmModelSession.h"
#include "ozn/utility/file/OzuFile.h"
#include "ozn_model/brep/topology/OzmBrepAccess.h"

namespace ozn {
namespace {

/// The symbols of a stored scope, in a form that is still safe after edits and undo.
class LastingSymbolTable : public OzmPointerSymbolMapper {
public:
    // Sorts each object by type: patterns are held by pointer, components are followed through
    // their header, and everything else goes to the base mapper. For a pattern or component symbol
    // that comes twice, the first object stays.
    void Add(const std::string& strSymbol, OzmSymbolDefinable* pzObject) {
        if (auto* pzPattern = dynamic_cast<OzmHatchingPattern*>(pzObject)) {
            m_zPatterns.emplace(strSymbol, pzPattern);
        } else if (const auto* pzComponent = dynamic_cast<OzmComponent*>(pzObject)) {
            // try_emplace builds the entry in place, as WatchedComponent cannot be copied, and
            // builds none for a symbol already present, so Register and Revoke stay paired.
            m_zComponents.try_emplace(strSymbol, pzComponent->PrepareObjectHeader());
        } else {
            MapPointerSymbol(OzuString(strSymbol, OZU_CHARSET_UTF8), pzObject);
        }
    }

private:
    /// Follows a component across undo, without keeping it alive.
    class WatchedComponent {
    public:
        explicit WatchedComponent(OzmObjectHeader* pHeader) : m_pHeader(pHeader) { s_headerManager.Register(pHeader); }
        // A copy would revoke the same header a second time when destroyed.
        WatchedComponent(const WatchedComponent&) = delete;
        WatchedComponent& operator=(const WatchedComponent&) = delete;
        ~WatchedComponent() { s_headerManager.Revoke(m_pHeader); }

        OzmComponent* Get() const {
            // The cast relies on Add, which passes in only headers obtained from components. The
            // object is asked for at each lookup, because it may have gone or come back since the
            // store.
            auto* pzComponent = static_cast<OzmComponent*>(m_pHeader->GetObject());
            return pzComponent && !pzComponent->IsDeletedObject() ? pzComponent : nullptr;
        }

    private:
        OzmObjectHeader* m_pHeader;
    };

    OzmSymbolDefinable* OnFindPointer(const OzuString& strSymbol) override {
        const std::string strKey = strSymbol.GetUTF8String();
        // A symbol found among the patterns or components is answered there, with null if its
        // object is no longer usable. It does not fall through to the base mapper, which was never
        // given it.
        if (const auto it = m_zPatterns.find(strKey); it != m_zPatterns.end()) {
            return it->second->IsValid() ? it->second.Get() : nullptr;
        }
        if (const auto it = m_zComponents.find(strKey); it != m_zComponents.end()) return it->second.Get();
        return GetPointerFromSymbol(strSymbol);
    }

    // The file holds that many symbols, whatever has become of the patterns.
    std::int32_t OnGetHatchingPatternSymbolSize() override { return static_cast<std::int32_t>(m_zPatterns.size()); }

    std::map<std::string, OzmHatchingPatternPtr> m_zPatterns;
    std::map<std::string, WatchedComponent> m_zComponents;
};

/// Components can be renumbered while a file waits, so that the owner's symbol names another of them in that file.
bool st_IsSymbolTaken(const OzmComponent& zOwner, OzmPointerSymbolTable* pzTable) {
    // Without a table, or if the symbol names no component, the answer is false. It is true also
    // when the table gives zOwner itself, which then needs no further mapping.
    const auto* pzKnown = pzTable ? dynamic_cast<OzmComponent*>(pzTable->FindPointer(zOwner.MakeSymbol())) : nullptr;
    // A component of another object family does not count as a clash.
    return pzKnown && pzKnown->GetObjectFamily() == zOwner.GetObjectFamily();
}

}  // namespace

OzmCompRepScopeSerializer::OzmCompRepScopeSerializer(const OzmLibInfoTable& zLibInfoTable,
                                                     OzmArchive::SerializeMode eSerializeMode)
    : m_zLibInfoTable(zLibInfoTable), m_eSerializeMode(eSerializeMode) {}

OzmCompRepScopeSerializer::~OzmCompRepScopeSerializer() = default;

// Does nothing by default; an override can stream data of its own, which SerializeImpl encloses in
// a size block.
void OzmCompRepScopeSerializer::OnPreSerializeScope(OzmArchive&, const OzmCompRepPtr&) {}

OzmCompRepScopeSerializer::SymbolTablePtr OzmCompRepScopeSerializer::Store(const OzmCompRepPtr& pzRep, OzuFile* pzFile,
                                                                           bool bFullContents) try {
    OZN_ASSERT(!pzRep.IsNull());
    OZN_REQUIRE(pzFile, "pzFile != NULL");
    m_bFullContents = bFullContents;

    // The archive is given the mapper's address, so the mapper is declared first and outlives it.
    OzmDocArchiveMapper zMapper;
    // NO_CLOSE_ON_DELETE leaves the file open when the archive goes, so it is still usable for the
    // flush below and for the caller.
    OzmArchive ar(pzFile, OzmArchive::STORE | OzmArchive::NO_CLOSE_ON_DELETE, &zMapper, pzRep->GetObjectFamily(),
                  m_eSerializeMode, m_zLibInfoTable);
    pzRep->SerializeScopeForOznInternalUse(*this, ar);

    const OzuRefCountPtr<LastingSymbolTable> pzTable = new LastingSymbolTable;
    const auto pzSymbolMapper = zMapper.GetPointerSymbolMapper();
    // The symbols are gathered after the scope is written, once the mapper has met the objects,
    // and copied out because the mapper ends with this function.
    for (const auto& [strSymbol, pzObject] : pzSymbolMapper->GetSymbols()) pzTable->Add(strSymbol, pzObject);
    // The archive is closed before the flush, so that what it still writes on closing is flushed
    // too.
    ar.Close();
    pzFile->Flush();
    return pzTable;
} catch (...) {
    RethrowLogged("OzmCompRepScopeSerializer::Store");
}

void OzmCompRepScopeSerializer::Load(const OzmCompRepPtr& pzRep, OzuFile* pzFile, const SymbolTablePtr& pzSymbolTable,
                                     bool bFullContents) try {
    OZN_ASSERT(!pzRep.IsNull());
    OZN_REQUIRE(pzFile, "pzFile != NULL");
    m_bFullContents = bFullContents;
    // Kept in a member because SerializeImpl needs the table as well, to test the owner's symbol.
    m_pzSymbolTable = pzSymbolTable;

    OzmDocArchiveMapper zMapper;
    // Must be set before the archive reads its first symbol.
    zMapper.SetInitialPointerSymbolTableForLoading(m_pzSymbolTable);
    OzmArchive ar(pzFile, OzmArchive::LOAD | OzmArchive::NO_CLOSE_ON_DELETE, &zMapper, pzRep->GetObjectFamily(),
                  m_eSerializeMode);
    pzRep->SerializeScopeForOznInternalUse(*this, ar);
} catch (...) {
    RethrowLogged("OzmCompRepScopeSerializer::Load");
}

void OzmCompRepScopeSerializer::Load(const OzmCompRepPtr& pzRep, OzuFile* pzFile, bool bFullContents) {
    // With no table st_IsSymbolTaken is false, so the owner component, if there is one, is always
    // mapped.
    Load(pzRep, pzFile, nullptr, bFullContents);
}

OzmCompRepScopePtr OzmCompRepScopeSerializer::SerializeImpl(OzmArchive& ar, const OzmCompRepPtr& pzRep,
                                                            const OzmCompRepScopePtr& pzScope) try {
    // The owner is mapped before any contents are streamed, so later references to it can be
    // resolved. On loading it is left out if its symbol already names a component of the same
    // family in the table, as mapping it would then redirect that symbol.
    if (const OzmComponentPtr pzComponent = pzRep->GetOwnerComponent();
        pzComponent && (ar.IsStoring() || !st_IsSymbolTaken(*pzComponent, m_pzSymbolTable.Get()))) {
        ar.MapPointerSymbol(pzComponent.Get());
    }
    const OzmModelSessionPtr pzModelSession = pzRep->GetModelSession();
    OZN_ASSERT(!pzModelSession.IsNull());
    // On loading the choice comes from the caller, not from the stream, so Load must be given the
    // same bFullContents as Store was.
    if (m_bFullContents) {
        pzModelSession->SerializeModelContents(ar, true);
    } else {
        pzModelSession->SerializeModelContentsForRyl3_3(ar, m_pzSymbolTable);
    }
    {
        // The inner braces end the block right after the hook, before the scope itself is
        // streamed.
        const OzmArchiveSizeBlock zBlock(ar);
        OnPreSerializeScope(ar, pzRep);
    }
    if (ar.IsStoring()) {
        ar << pzScope;
        return pzScope;
    }

    // Loading ignores pzScope and creates a new scope from the stream, so the caller must use the
    // returned one. An object of another type becomes null and fails the assertion.
    OzmCompRepScopePtr pzCompRepScope = ar.ReadValue<OzmObjectPtr>().DynamicCast<OzmCompRepScope>();
    OZN_ASSERT(!pzCompRepScope.IsNull());
    // Old files hold no ids. The scope has already listed the shells and loops, which they lack too.
    if (!HasBackNetRings(ar, &classOzmCompRepScope)) SetElementIdToAllDescendentElements(pzCompRepScope);
    return pzCompRepScope;
} catch (...) {
    RethrowLogged("OzmCompRepScopeSerializer::SerializeImpl");
}

void OzmCompRepScopeSerializer::SetElementIdToAllDescendentElements(const OzmCompRepScopePtr& pzScope) try {
    // Ids are given child by child in list order; the attributes get theirs last, once the
    // elements are done.
    for (const OzmCompRepChildElementPtr& pzChild : pzScope->GetChildElementList()) {
        OzmRUHObserverForBackNet::SetElementId(pzScope.Get(), pzChild.Get());
    }
    pzScope->SetAttributeIdForSerialize();
} catch (...) {
    RethrowLogged("OzmCompRepScopeSerializer::SetElementIdToAllDescendentElements");
}

}  // namespace ozn
