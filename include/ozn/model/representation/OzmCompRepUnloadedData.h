#pragma once

#include <string>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/archive/OzmPointerSymbolTable.h"
#include "ozn/model/object/OzmSmartPtr.h"
#include "ozn/model/stored_file/OzmAbstractStoredFile.h"
#include "ozn/utility/text/OzuString.h"

namespace ozn {

class OzmCompRepUnloadedDataFactory;

/// Holds the contents of an unloaded representation. The application's subclass decides where; this base touches no
/// file.
///
/// Undo records share a representation's holder. It may therefore be destroyed only when they go, and may be asked to
/// load more than once.
class OZN_API OzmCompRepUnloadedData {
public:
    OzmCompRepUnloadedData();
    OzmCompRepUnloadedData(const OzmCompRepUnloadedData&) = delete;
    OzmCompRepUnloadedData& operator=(const OzmCompRepUnloadedData&) = delete;
    virtual ~OzmCompRepUnloadedData();

    /// These three fail, unless the subclass keeps a sub-file.
    ///@{
    virtual OzuRefCountPtr<OzmAbstractStoredFile> GetSubFile() const;
    virtual void CopySubFileTo(const std::string& strPath) const;
    virtual void UpdateSubFileForNoxInternalUse(OzuRefCountPtr<OzmAbstractStoredFile> pzSubFile);
    ///@}

    std::string GetMainFileName() const { return m_strMainFileName; }
    /// Asks the subclass to leave its file behind.
    void ConfigureNotToDeleteTempFile() { m_bKeepFile = true; }
    bool IsKeepFile() const { return m_bKeepFile; }
    bool HasBeenLoadedOnce() const { return m_bLoadedOnce; }
    void CancelOnceLoadedFlag() { m_bLoadedOnce = false; }
    /// The table that Save was given.
    OzuRefCountPtr<OzmPointerSymbolTable> GetHatchingPatternSymbolTable() const { return m_pzSymbolTable; }

    void Load(const OzmCompRepPtr& pzRep) { OnLoad(pzRep); }
    void Save(const OzmCompRepPtr& pzRep, const OzuRefCountPtr<OzmPointerSymbolTable>& pzSymbolTable);
    /// The caller deletes the result.
    OzmCompRepUnloadedDataFactory* CreateSameTypeFactory() { return OnCreateSameTypeFactory(); }

protected:
    /// Rebuilds the representation's contents.
    virtual void OnLoad(const OzmCompRepPtr& pzRep) = 0;
    /// Keeps the representation's contents.
    virtual void OnSave(const OzmCompRepPtr& pzRep) = 0;
    virtual OzmCompRepUnloadedDataFactory* OnCreateSameTypeFactory() = 0;

    void SetOnceLoadedFlag() { m_bLoadedOnce = true; }

    OzuString m_strMainFileName;

private:
    bool m_bKeepFile = false;
    bool m_bLoadedOnce = false;
    OzuRefCountPtr<OzmPointerSymbolTable> m_pzSymbolTable;
};

/// Makes the holders of one kind.
class OZN_API OzmCompRepUnloadedDataFactory {
public:
    explicit OzmCompRepUnloadedDataFactory(const OzuRefCountPtr<OzmPointerSymbolTable>& pzSymbolTable)
        : m_pzSymbolTable(pzSymbolTable) {}
    OzmCompRepUnloadedDataFactory(const OzmCompRepUnloadedDataFactory&) = default;
    OzmCompRepUnloadedDataFactory& operator=(const OzmCompRepUnloadedDataFactory&) = default;
    virtual ~OzmCompRepUnloadedDataFactory();

    OzuRefCountPtr<OzmPointerSymbolTable> GetHatchingPatternSymbolTable() const { return m_pzSymbolTable; }

protected:
    /// A new holder, which the caller owns, that has saved the representation's contents.
    virtual OzmCompRepUnloadedData* OnCreateUnloadedData(OzmCompRepPtr pzRep) = 0;

private:
    friend class OzmCompRep;

    OzuRefCountPtr<OzmPointerSymbolTable> m_pzSymbolTable;
};

}  // namespace ozn
