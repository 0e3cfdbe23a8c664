#include <algorithm>
#include <exception>
#include <list>
#include <set>
#include <utility>
#include <vector>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/archive/OzmArchiveException.h"
#include "ozn/model/element/OzmElement.h"
#include "ozn/model/element/OzmModel.h"
#include "ozn/model/object/OzmGlobalFuncs.h"
#include "ozn/model/object/OzmObjectPlugin.h"
#include "ozn/model/session/OzmModelSession.h"
#include "ozn/model/undo/OzmOpMemento.h"
#include "ozn/model/undo/OzmUndoArchiveMapper.h"
#include "ozn/model/undo/OzmUndoManager.h"
#include "ozn/utility/file/OzuFile.h"
#include "ozn_model/object/OzmObjectAccess.h"
#include "ozn_model/relation/OzmGenericRUHListSpares.h"

namespace ozn {
namespace {

bool st_IsRestored(std::int32_t nType) {
    return nType == OzmObject::MEMENTO_DELETE || nType == OzmObject::MEMENTO_DELETE_BY_SMART_PTR ||
           nType == OzmObject::MEMENTO_MODIFY || nType == OzmObject::MEMENTO_MODIFY_MODEL;
}

OzuFile* st_Rewound(OzuFile* pzFile) {
    pzFile->Seek(0, OzuFile::FROM_BEGIN);
    return pzFile;
}

}  // namespace

/// Plays one memento back, in three passes over its records: have the present states recorded, make new instances with
/// the old contents, and give those their relations. The replaced instances go last, cutting the links made in the
/// step.
class OzmOpMemento::Loader {
public:
    explicit Loader(OzmOpMemento& zMemento)
        : m_zOperations(zMemento.m_zOperations),
          m_zManager(*zMemento.GetManager()),
          m_zMapper(nullptr, &zMemento),
          m_ar(st_Rewound(zMemento.m_pzStorageFile.get()), OzmArchive::LOAD | OzmArchive::UNDO, &m_zMapper,
               zMemento.GetModelSession()->GetObjectFamily(), OzmArchive::DERIVED_CLASS_MODE) {
        m_ar.SetKeepAliveList(&zMemento.m_zKeptAlive);
        m_zPinned.reserve(m_zOperations.size());
        m_zSurplus.reserve(m_zOperations.size());
        m_zReplacedByHeader.reserve(m_zOperations.size());
    }

    void Run() {
        m_zManager.SetMemorize(true);
        m_zManager.ThrowOnLoadBegin();
        RecordPresentStates();
        try {
            // What follows the hand-over cannot be taken back, and neither can the models read in place, so the room
            // for holding what is read is made first: at most one object for each record.
            m_zManager.PrepareToHold(m_zOperations.size());
            PrepareRelations();
            ReadContents();
        } catch (...) {
            AbandonNewInstances();
            throw;
        }
        try {
            m_zMapper.TakeUnknownAsGone();
            HandOver();
            ReadRelations();
            Tell([this] { m_zManager.ThrowOnLoadEnd(); });
            m_zManager.SetMemorize(true);
            DeleteReplacedInstances();
        } catch (...) {
            DeleteSurplusInstances();
            throw;
        }
        // Attaching a tree does not change the model itself, so any step may have made its index stale. The step is
        // whole by now: an index that cannot be rebuilt here is rebuilt when it is next used.
        try {
            m_ar.GetModelSession()->GetModel()->RebuildAttachMap(OzmModel::Misfits::SKIP);
        } catch (...) {
            ClearCaught("OzmOpMemento::OnLoad", "the index of attached trees waits");
        }
        AnnounceRestoredObjects();
        m_zManager.HoldObject(m_zLoaded);
        if (m_pListenerFailure) std::rethrow_exception(m_pListenerFailure);
    }

private:
    int GetOperationTotal() const { return 3 * static_cast<int>(m_zOperations.size()); }

    /// A load that stopped halfway would wreck the model, so a listener's failure waits until the end.
    template <class Notify>
    void Tell(Notify notify) {
        try {
            notify();
        } catch (...) {
            if (!m_pListenerFailure) m_pListenerFailure = std::current_exception();
        }
    }

    void TellProgress() {
        Tell([this] { m_zManager.ThrowOnPreExecOperation(GetOperationTotal()); });
    }

    void SeekTo(std::uint64_t nPosition) {
        // Records are read in the order of the file, so a short way ahead is mostly in the buffer already.
        unsigned char aSkipped[OzmArchive::DEFAULT_BUFFER_SIZE];
        if (const std::uint64_t nAhead = nPosition - m_ar.GetLoadingPositionInFile(); nAhead <= sizeof aSkipped) {
            m_ar.ReadExactly(aSkipped, nAhead);
        } else {
            m_ar.Flush();
            m_ar.GetFile()->Seek(static_cast<std::int64_t>(nPosition), OzuFile::FROM_BEGIN);
        }
    }

    /// Changes nothing, so that a step whose opposite cannot be written leaves the model alone.
    void RecordPresentStates() {
        for (const Operation& zOperation : m_zOperations) {
            m_zManager.ThrowOnPreExecOperation(GetOperationTotal());
            OzmObject* pObject = zOperation.pHeader->GetObject();
            if (!pObject || !st_IsRestored(zOperation.nType)) continue;

            m_zPinned.emplace_back(pObject);
            pObject->PreChange();
            if (zOperation.nType == OzmObject::MEMENTO_MODIFY_MODEL) {
                RecordModelRelations(pObject);
            } else if (m_zReplacedByHeader.emplace(zOperation.pHeader, pObject).second) {
                // Even a deleted object can be alive, if a listener stopped its deletion.
                m_zSurplus.push_back(pObject);
            }
        }
    }

    void RecordModelRelations(OzmObject* pObject) {
        if (pObject->GetObjectPlugin()->OnDeleteModelRelationsForUndo(pObject, m_zRelated, m_zExtra)) return;
        OzmModel* pzModel = OzaDynamicCast<OzmModel>(pObject);
        if (!pzModel) return;
        pzModel->GetRelations(m_zRelated);
        for (const OzmObjectPtr& pzRelated : m_zRelated) pzRelated->PreChange();
        m_zModels.push_back(pzModel);
    }

    /// Makes in advance what reading the relations back can make: of generic relations a list and a hook at each end of
    /// an entry, and the relation; room for the links that an object delays. Those are read after the hand-over, where
    /// nothing may fail any more.
    void PrepareRelations() {
        std::uint64_t nLists = 0, nEntries = 0, nDelayed = 0;
        for (const Operation& zOperation : m_zOperations) {
            if (!st_IsRestored(zOperation.nType)) continue;
            nLists += zOperation.nGenericRelationLists;
            nEntries += zOperation.nGenericRelationEntries;
            nDelayed = std::max(nDelayed, zOperation.nDelayedLinks);
        }
        m_zSpares.Prepare(nLists + nEntries, 2 * nEntries, nEntries);
        m_ar.SetGenericRelationSpares(&m_zSpares);
        m_ar.ReserveDelayed(static_cast<std::size_t>(nDelayed));
    }

    void ReadContents() {
        std::vector<Operation*> zInPlace;
        for (Operation& zOperation : m_zOperations) {
            TellProgress();
            // Should an object have two records, the first holds the state before the step.
            if (!st_IsRestored(zOperation.nType) || !m_zLoadedIds.insert(zOperation.pHeader->GetID()).second) continue;
            if (zOperation.nType != OzmObject::MEMENTO_MODIFY_MODEL) {
                ReadNewInstance(zOperation);
            } else if (zOperation.pHeader->GetObject()) {
                zInPlace.push_back(&zOperation);
            }
        }
        // Models come last, since what happens to them cannot be taken back if another record fails. Their places in
        // the list are made before that, and their contents are read before their relations are cut, so that a read
        // that fails leaves each model with all its components.
        for (const Operation* pzOperation : zInPlace) m_zLoaded.emplace_back(pzOperation->pHeader->GetObject());
        for (Operation* pzOperation : zInPlace) ReadInPlace(*pzOperation);
        for (OzmModel* pzModel : m_zModels) pzModel->DeleteRelations();
    }

    void ReadNewInstance(Operation& zOperation) {
        SeekTo(zOperation.nContentsPosition);
        if (!m_zLoaded.emplace_back(m_ar.ReadXmObject(OzmObject::_GetOzmClass(), zOperation.pHeader))) {
            m_ar.Fail(OzmArchiveException::badClass);
        }
        zOperation.nRelationsPosition = m_ar.GetLoadingPositionInFile();
    }

    void ReadInPlace(Operation& zOperation) {
        SeekTo(zOperation.nContentsPosition);
        OzmObject* pzObject = zOperation.pHeader->GetObject();
        pzObject->SerializeContents(m_ar);
        pzObject->SerializeContentsForDerivedProject(m_ar);
        zOperation.nRelationsPosition = m_ar.GetLoadingPositionInFile();
    }

    void HandOver() {
        for (OzmObject* pReplaced : m_zSurplus) {
            OzmObjectAccess::HandOver(*pReplaced, *pReplaced->GetObjectHeader()->GetObject());
        }
    }

    void ReadRelations() {
        m_zManager.SetMemorize(false);
        m_ar.SetUndoObjectIdSet(&m_zLoadedIds);
        m_ar.SetReplacedObjectMap(&m_zReplacedByHeader);
        for (const Operation& zOperation : m_zOperations) {
            TellProgress();
            if (!zOperation.nRelationsPosition) continue;
            SeekTo(*zOperation.nRelationsPosition);
            m_ar.SerializeRelationsAtOnce(zOperation.pHeader->GetObject());
            m_ar.SerializeSmartPtrsAtOnce(zOperation.pHeader->GetObject());
        }
        m_ar.SetReplacedObjectMap(nullptr);
        m_ar.SetGenericRelationSpares(nullptr);
    }

    /// Recording is on: this is how the objects that the step created enter the opposite step.
    void DeleteReplacedInstances() {
        for (OzmObject* pReplaced : m_zSurplus) {
            if (auto* pElement = OzaDynamicCast<OzmElement>(pReplaced)) pElement->RemoveAllGruhPair();
        }
        m_zRelated.clear();
        for (OzmObject*& pReplaced : m_zSurplus) {
            Tell([pReplaced] { pReplaced->OnPreDeleteThisWithoutThrowEvent(); });
            OzmObjectAccess::DeleteThisWithoutThrowEvent(std::exchange(pReplaced, nullptr));
        }
    }

    void AnnounceRestoredObjects() {
        for (const Operation& zOperation : m_zOperations) {
            OzmObject* pObject = zOperation.pHeader->GetObject();
            if (!pObject) continue;
            Tell([&] { pObject->OnPostLoadMemento(static_cast<std::uint32_t>(zOperation.nType), m_ar, &m_zManager); });
        }
    }

    /// After a failure, while the replaced instances still have their links: they stay, and the new ones go.
    void AbandonNewInstances() {
        for (OzmObject*& pSurplus : m_zSurplus) {
            OzmObjectHeader* pHeader = pSurplus->GetObjectHeader();
            OzmObject* pNew = pHeader->GetObject();
            pHeader->AlternativeObject(pSurplus);
            pSurplus = pNew == pSurplus ? nullptr : pNew;
        }
        DeleteSurplusInstances();
    }

    void DeleteSurplusInstances() {
        m_zManager.SetMemorize(false);
        for (OzmObject* pSurplus : m_zSurplus) {
            try {
                if (pSurplus) OzmObjectAccess::DeleteThisWithoutThrowEvent(pSurplus);
            } catch (...) {
                ClearCaught("OzmOpMemento::OnLoad", "ignore unexpected exception");
            }
        }
    }

    std::vector<Operation>& m_zOperations;
    OzmUndoManager& m_zManager;
    std::exception_ptr m_pListenerFailure;
    std::vector<OzmModel*> m_zModels;     ///< Those whose relations are to be cut.
    std::list<OzmObjectPtr> m_zRelated;   ///< Cut from a model, and held until the relations are back.
    std::list<OzmObjectPtr> m_zExtra;     ///< Held for a plug-in.
    std::vector<OzmObjectPtr> m_zPinned;  ///< So that no hook can delete an object before it is replaced.
    std::list<OzmObjectPtr> m_zLoaded;
    std::set<std::uint64_t> m_zLoadedIds;
    std::vector<OzmObject*> m_zSurplus;  ///< Instances to destroy: the replaced ones, in the order of their records.
    OzmArchive::ReplacedObjectMap m_zReplacedByHeader;
    OzmGenericRUHListSpares m_zSpares;
    OzmUndoArchiveMapper m_zMapper;
    OzmArchive m_ar;  ///< One serves all records, since none refers to another's indices.
};

bool OzmOpMemento::OnLoad() {
    OZN_REQUIRE(GetModelSession(), "pzSession != NULL");
    std::erase_if(m_zOperations, [](const Operation& z) { return z.nType == OzmObject::MEMENTO_NULL; });
    // A model is read in place, which cannot be taken back halfway, so a file that lost its end is refused whole.
    if (m_pzStorageFile->GetLength() < m_nStoredSize) {
        OzaThrowArchiveException(OzmArchiveException::endOfFile, m_pzStorageFile->GetFilePath());
    }
    // Nor is a step read whose file was changed since it was written: a record names objects by their addresses.
    if (m_zStoredDigest) {
        Digest zNow = kDigestOfNothing;
        zNow.Add(*m_pzStorageFile, m_nStoredSize, 0);
        if (zNow != *m_zStoredDigest)
            OzaThrowArchiveException(OzmArchiveException::generic, m_pzStorageFile->GetFilePath());
    }
    Loader(*this).Run();
    return !IsSmartPtrOp();
}

}  // namespace ozn
