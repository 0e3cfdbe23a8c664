#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/color/OzmMaterialColor.h"
#include "ozn/model/component/OzmComponentType.h"
#include "ozn/model/object/OzmSingleton.h"
#include "ozn/model/object/OzmSmartPtr.h"
#include "ozn/model/session/OzmModelEvent.h"
#include "ozn/model/session/OzmNoxElementOwnerEvent.h"
#include "ozn/model/stored_file/OzmAttachedFileMap.h"

namespace ozn {

class OzmHatchingPatternContainer;
class OzmPointerSymbolTable;
class OzuFile;
class OzuTemporaryDirectory;

/// One open model, with everything its objects need at run time that is not stored with them.
///
/// Objects may be held past the end of their session. They can then be released safely, and raise no more events.
class OZN_API OzmModelSession : public OzuRefCountPointeeBase {
public:
    /// A session with an empty model. The table names the classes it may create and load, OzmModel among them.
    static OzmModelSessionPtr CreateModel(OzmRuntimeClassTablePtr pzRuntimeClassTable);

    OzmModelSession(const OzmModelSession&) = delete;
    OzmModelSession& operator=(const OzmModelSession&) = delete;
    ~OzmModelSession() override;

    OzmModelPtr GetModel() const { return m_pzModel; }
    /// Swaps in another model. Undo must be off.
    void SetModelForOznInternalUse(OzmModelPtr pzModel);

    /// For the library: how far the edits under way in this session have come, and what a caller's listener or
    /// plug-in that fails meanwhile may still do to them. Each session has its own, so that an edit that a listener
    /// of one session makes in another is an edit of its own there.
    struct EditStateForOznInternalUse {
        int nGoingToEnd = 0;                   ///< Spans of edits that have changed something and go to their end.
        int nKeeping = 0;                      ///< Spans that keep the first failure for their end.
        int nTakingBack = 0;                   ///< Spans that take back an edit that failed.
        std::exception_ptr pzKept;             ///< That failure.
        int nDeletions = 0;                    ///< Objects dying, one inside the other.
        int nElementDeletions = 0;             ///< Element deletions, one inside the other.
        bool bElementDeletionChanged = false;  ///< The outermost element deletion has announced a change.
        int nOwnDeletions = 0;                 ///< Spans of a call whose deletions the library makes on its own.
    };
    EditStateForOznInternalUse& GetEditStateForOznInternalUse() noexcept { return m_zEditState; }
    OzmObjectFamily* GetObjectFamily() const noexcept { return m_pzObjectFamily; }
    /// Null only while the session is being destroyed.
    OzmUndoManager* GetUndoManager() const noexcept { return m_pzUndoManager.get(); }
    const OzmSingleton& GetSingleton() const noexcept { return *m_pzSingleton; }

    OzmModelEventDispatcher* GetModelEventDispatcher() noexcept { return &m_zModelEventDispatcher; }
    OzmNoxElementOwnerEventDispatcher* GetElementOwnerEventDispatcherForNoxInternalUse() noexcept {
        return &m_zElementOwnerEventDispatcher;
    }
    /// Announces as created an object that came into the session by another way than its family.
    void RegisterObject(OzmObjectPtr pzObject);

    /// The model's operation of the same name, which OzmModel describes.
    ///@{
    OzmComponentPtr CreateComponent(OzmComponentType eType);
    void AttachComponent(const OzmComponentPtr& pzComponent);
    std::int32_t CollectAllComponentInModel(std::vector<OzmComponentPtr>* pzComponents) const;
    OzmComponentPtr GetModelComponentForNoxInternalUse();
    bool IsModelComponentForOznInternalUse(const OzmComponentPtr& pzComponent) const;
    OzmOccTreePtr GetCurrentOccTree();
    void SetCurrentOccTree(const OzmOccTreePtr& pzOccTree);
    void AttachOccTree(const OzmOccTreePtr& pzOccTree);
    void DetachOccTree(const OzmOccTreePtr& pzOccTree);
    OzmOccInstPtr GetModelTopOccInstFor(const OzmOccTreePtr& pzOccTree);
    std::int32_t CollectTopComponentOccTree(std::vector<OzmOccTreePtr>* pzOccTrees);
    void RecreateAttachOccTreeDataForNoxInternalUse();
    ///@}

    /// The model's own component.
    ///@{
    OzmElementOwnerPtr GetAttributeOwner();
    OzmElementPtr GetAttrUseOwner();
    OzmElementPtr GetPropertyOwner();
    ///@}

    const OzmHatchingPatternContainer& GetHatchingPatternContainer() const;
    /// Announces a change of the model. Call it again for each undo step.
    OzmHatchingPatternContainer* ModifyHatchingPatternContainer();

    /// Meaning codes are the same in all sessions; see OzmSingleton.
    ///@{
    int PrepareMeaningCode(OzmSingleton::CodeCategory eCategory, const OzuString& strKey) {
        return m_pzSingleton->PrepareMeaningCodeForOznInternalUse(eCategory, strKey);
    }
    OzuString GetKeyStringFromMeaningCode(OzmSingleton::CodeCategory eCategory, int iCode) const {
        return m_pzSingleton->GetKeyFromMeaningCodeForOznInternalUse(eCategory, iCode);
    }
    int MakeNewMeaningCodeForOznInternalUse(OzmSingleton::CodeCategory eCategory) {
        return m_pzSingleton->MakeNewMeaningCodeForOznInternalUse(eCategory);
    }
    ///@}

    /// The code of a well-known property key, prepared on first use.
    ///@{
    int GetPickMeaningCode();
    int GetDisplayMeaningCode();
    int GetLayerMeaningCode();
    int GetColorMeaningCode();
    int GetSymbolMeaningCode();
    int GetLineTypeMeaningCode();
    int GetLineWidthMeaningCode();
    int GetNameMeaningCode();
    int GetTransformMeaningCode();
    ///@}

    /// The code of a well-known kind of generic relation, prepared on first use.
    ///@{
    int GetConnectOccinstAsminstMeaningCode();
    int GetConnectOccurrenceAssemblyMeaningCode();
    int GetConnectComprepBodyMeaningCode();
    int GetConnectOcctreeBodyMeaningCode();
    ///@}

    /// The interned colour of a definition; do not delete it. A session can save only the colours it has handed out.
    /// The two forms that take any kind give null for an unknown one.
    ///@{
    OzmMaterialColor* GetMaterialColorInstanceFor(const OzmMaterialColorDef& zDef);
    OzmMaterialColor* GetMaterialColorInstanceByText(const std::string& strText);
    OzmMaterialColor* GetMaterialColorInstanceForRGB(const OzmMaterialColorDefRgb& zDef);
    OzmMaterialColor* GetMaterialColorInstanceForAlpha(double dAlpha);
    OzmMaterialColor* GetMaterialColorInstanceForRGBA(const OzmMaterialColorDefRgba& zDef);
    OzmMaterialColor* GetMaterialColorInstanceForMaterialStrength(const OzmMaterialColorDefMaterialStrength& zDef);
    OzmMaterialColor* GetMaterialColorInstanceForMaterialRGBA(const OzmMaterialColorDefMaterialRgba& zDef);
    ///@}
    /// Colours are numbered from 1 as they are first handed out; 0 for any other.
    std::int32_t GetMaterialColorId(const OzmMaterialColor* pzColor) const;
    /// Returns the number of colours handed out. `pzColors`, if given, is set to them in the order of their hash keys.
    std::int32_t GetAllMaterialColorInstance(std::vector<OzmMaterialColor*>* pzColors) const;
    /// For an edit that makes colours known ahead of a change that then does not happen: forgets each colour handed
    /// out after the first `nKept`, so that the session saves what it saved before. Needs no memory.
    void ForgetMaterialColorsAfterForNoxInternalUse(std::int32_t nKept) noexcept;

    /// Files attached to the session are held in memory. They are neither saved nor undone.
    OzmAttachedFileMap& GetAttachedFileMap() noexcept { return m_zAttachedFiles; }
    /// Copies `pzSource` from its position to its end.
    void AddModelAttachedFile(const std::string& strId, OzuFile* pzSource);
    /// False when there is no such file.
    bool GetModelAttachedFile(const std::string& strId, OzuFile* pzDestination) const;
    bool IsAttachedFileId(const std::string& strId) const;
    bool IsModelAttachedFileEmpty() const;
    /// Appends to `pzIds`.
    void CollectAllAttachedFileId(std::vector<OzuString>* pzIds) const;

    /// A private folder that is removed with the session. The first call makes it, below the folder named by that
    /// environment variable or else below the system's temporary folder.
    std::string GetTemporaryDirectoryPath(const char* pszEnvironmentVariable);

    /// Stores the model, or replaces its content by that of the archive.
    void Serialize(OzmArchive& ar);
    /// What must precede all objects in an archive: meaning codes, colours and, if asked for, hatching patterns.
    void SerializeModelContents(OzmArchive& ar, bool bWithHatchingPatterns);
    /// The same with the patterns' symbols in place of the patterns. A null table stands for the present patterns.
    void SerializeModelContentsForRyl3_3(OzmArchive& ar, const OzuRefCountPtr<OzmPointerSymbolTable>& pzSymbolTable);

protected:
    OzmModelSession();

private:
    OzmComponentPtr LookupComponentByID(std::int32_t iId) const;
    void GetRelations(std::list<OzmObjectPtr>& zRelated);
    void DeleteRelations();

    int GetWellKnownCode(std::size_t nSlot, OzmSingleton::CodeCategory eCategory, const char* pszKey,
                         const char* pszGetterName);
    OzmMaterialColor* InsertMaterialColorToIdMap(OzmMaterialColor* pzColor);
    void SerializeSingletons(OzmArchive& ar);
    void SerializeMaterialColors(OzmArchive& ar);
    void SerializeHatchingPatterns(OzmArchive& ar);
    void SerializeHatchingPatternsAsSymbol(OzmArchive& ar, const OzuRefCountPtr<OzmPointerSymbolTable>& pzSymbolTable);

    OzmModelEventDispatcher m_zModelEventDispatcher;
    OzmModelPtr m_pzModel;
    std::unordered_map<const OzmMaterialColor*, std::int32_t> m_zMaterialColorIds;
    std::vector<OzmMaterialColor*> m_zMaterialColors;  // in id order
    OzmSingletonPtr m_pzSingleton;
    OzmObjectFamily* m_pzObjectFamily = nullptr;  // counted
    std::unique_ptr<OzmUndoManager> m_pzUndoManager;
    std::unique_ptr<OzuTemporaryDirectory> m_pzTemporaryDirectory;
    OzmNoxElementOwnerEventDispatcher m_zElementOwnerEventDispatcher;
    OzmAttachedFileMap m_zAttachedFiles;
    std::array<int, 13> m_zWellKnownCodes{};  // 0 until prepared
    EditStateForOznInternalUse m_zEditState;
};

}  // namespace ozn
