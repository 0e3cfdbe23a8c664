#include <utility>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/element/OzmElementAlias.h"
#include "ozn/model/element/OzmElementOwnerScope.h"
#include "ozn/model/representation/OzmCompRep.h"
#include "ozn/model/representation/OzmCompRepScope.h"
#include "ozn/model/representation/OzmCompRepUnloadedData.h"
#include "ozn/model/session/OzmModelSession.h"
#include "ozn/model/undo/OzmUndoManager.h"
#include "ozn/utility/core/OzuScopeExit.h"
#include "ozn/utility/error/OzuErrorLog.h"
#include "ozn_model/representation/OzmUnrecordedScope.h"
#include "ozn_model/session/OzmFireModelEvent.h"

namespace ozn {

struct OzmCompRep::SharedData : std::enable_shared_from_this<SharedData> {
    explicit SharedData(UnloadedDataPtr pzData) : pzHolder(std::move(pzData)) {}

    UnloadedDataPtr pzHolder;  ///< Null once the application has taken it.
};

OzmCompRepUnloadedData* OzmCompRep::GetUnloadedDataForNoxInternalUse() const {
    return m_pzUnloadedData ? m_pzUnloadedData->pzHolder.get() : nullptr;
}

OzmCompRepUnloadedData* OzmCompRep::GetUnloadedBrepDataForNoxInternalUse() const {
    if (!IsLoaded()) return GetUnloadedDataForNoxInternalUse();
    return m_pzKeptData ? m_pzKeptData->pzHolder.get() : nullptr;
}

bool OzmCompRep::OnIsAliasLoaded() const { return IsLoaded(); }

void OzmCompRep::UnloadToTemporaryFile(OzmCompRepUnloadedDataFactory* pzFactory) try {
    OZN_REQUIRE(pzFactory, "pzFactory != NULL");
    if (IsLoaded()) UnloadByUsingExistingDataForNoxInternalUse(UnloadedDataPtr(pzFactory->OnCreateUnloadedData(this)));
} catch (...) {
    RethrowLogged("OzmCompRep::UnloadToTemporaryFile");
}

void OzmCompRep::UnloadByUsingExistingDataForNoxInternalUse(UnloadedDataPtr pzExistingData) try {
    OZN_REQUIRE(pzExistingData, "pzExistingData.get() != NULL");
    // The kept holder unloads without a copy, and stays kept for the next time.
    if (SharedDataPtr pzOwn = FindOwnHolder(pzExistingData.get())) {
        static_cast<void>(pzExistingData.release());
        return UnloadContents(std::move(pzOwn));
    }
    UnloadContents(std::make_shared<SharedData>(std::move(pzExistingData)));
} catch (...) {
    RethrowLogged("OzmCompRep::UnloadByUsingExistingDataForNoxInternalUse");
}

void OzmCompRep::UnloadContents(SharedDataPtr pzData) {
    if (!pzData || !IsLoaded()) return;
    const OzmCompRepPtr pzThis = this;
    // The caller asks for the contents to wait in the holder; the scope that held them is the library's to delete.
    const OzmOwnDeletions zOwnDeletions(*this);
    PreChange();
    if (BodyOperation* pzOperation = GetActiveBodyOperation()) {
        pzOperation->OnPrepareUnloading(m_pBody, &pzData->pzHolder);
    } else {
        PrepareUnloading();
    }

    // From here on the holder may be the only copy of the contents, whatever fails.
    const OzuScopeExit zKeepHolder([&] { m_pzUnloadedData = std::move(pzData); });
    ClearScope();
}

void OzmCompRep::LoadTemporaryFile(UnloadedDataPtr* pzOutData) try {
    const OzmCompRepPtr pzThis = this;
    SharedDataPtr pzData = RebuildContents(nullptr);
    // A caller's pointer to a holder that we own already gives it up rather than freeing it under us.
    if (pzOutData && FindOwnHolder(pzOutData->get())) static_cast<void>(pzOutData->release());
    if (!pzData) {
        if (pzOutData) pzOutData->reset();
        return;
    }
    if (pzOutData) {
        if (pzOutData->get() == pzData->pzHolder.get()) static_cast<void>(pzOutData->release());
        *pzOutData = std::move(pzData->pzHolder);
        // The steps that share the holder would bring the representation back without its contents.
        const int nOwnUses = 1 + static_cast<int>(m_pzKeptData == pzData);
        if (const OzmModelSessionPtr pzSession = GetModelSession(); pzSession && pzData.use_count() > nOwnUses) {
            pzSession->GetUndoManager()->Clear();
        }
    }
    pzData.reset();
    if (BodyOperation* pzOperation = GetActiveBodyOperation()) pzOperation->OnPostLoadTemporaryFile(m_pBody);
} catch (...) {
    RethrowLogged("OzmCompRep::LoadTemporaryFile");
}

OzmCompRep::SharedDataPtr OzmCompRep::LoadContents(AliasBinding* pzBinding) try {
    const OzmCompRepPtr pzThis = this;
    SharedDataPtr pzData = RebuildContents(pzBinding);
    if (BodyOperation* pzOperation = GetActiveBodyOperation(); pzOperation && pzData) {
        pzOperation->OnPostLoadTemporaryFile(m_pBody);
    }
    return pzData;
} catch (...) {
    RethrowLogged("OzmCompRep::LoadTemporaryFile");
}

OzmCompRep::SharedDataPtr OzmCompRep::RebuildContents(AliasBinding* pzBinding) {
    if (BodyOperation* pzOperation = GetActiveBodyOperation()) pzOperation->OnPreLoadTemporaryFile(m_pBody);
    if (IsLoaded()) return nullptr;

    // The load replaces the scope that a read may have made, which no caller asked to delete.
    const OzmOwnDeletions zOwnDeletions(*this);
    PreChange();
    SharedDataPtr pzData = m_pzUnloadedData;
    if (BodyOperation* pzOperation = GetActiveBodyOperation()) pzOperation->OnLoadTemporaryFile(m_pBody);
    // Contents that a caller made while the representation was unloaded are not the load's to take back.
    const bool bFreshScope = !m_zChildScopeRUH.IsPairSet();
    AliasBinding zOwnBinding;
    AliasBinding& zBinding = pzBinding ? *pzBinding : zOwnBinding;
    try {
        const OzuScopeExit zLoaded([this, bWas = std::exchange(m_bLoadUnderWay, true)] { m_bLoadUnderWay = bWas; });
        pzData->pzHolder->Load(this);
        if (BodyOperation* pzOperation = GetActiveBodyOperation()) {
            pzOperation->OnPostProcessOfLoading(this);
        } else {
            // What the binding will reach is noted first, so that it can be taken back however far it got.
            if (const OzmElementAliasPtr pzAlias = GetIndividualAlias()) {
                zBinding = PrepareToPostLoadAlias(pzAlias->GetAliasPath());
            }
            PostProcessOfLoading();
        }
    } catch (...) {
        // The holder still has everything, so the representation stays unloaded rather than half filled. A body
        // operation knows what its own loading left, and is left to it.
        if (bFreshScope && !GetActiveBodyOperation()) TakeBackPartLoad(zBinding);
        throw;
    }
    m_pzUnloadedData.reset();
    return pzData;
}

void OzmCompRep::TakeBackPartLoad(AliasBinding& zBinding) noexcept {
    // All of it is recorded; a failure that has cost the history meanwhile must not have this record anew.
    const OzmUnrecordedScope zUnrecorded(*this);
    TakeBackPostLoadAlias(zBinding);
    // What else is bound to the new aliases would go with them, unless it waits too, which can need memory.
    try {
        if (const OzmElementOwnerScopePtr pzScope = m_zChildScopeRUH.GetPair();
            pzScope && pzScope->HasReferredAlias()) {
            pzScope->UnloadAllAlias();
        }
    } catch (...) {
        OzuErrorLog::ErrorPush("OzmCompRep::LoadTemporaryFile", 0, "references left bound by a failed load");
    }
    try {
        ClearScope();
    } catch (...) {
        OzuErrorLog::ErrorPush("OzmCompRep::LoadTemporaryFile", 0, "contents left by a failed load");
    }
}

void OzmCompRep::TakeBackLoad(const SharedDataPtr& pzData, AliasBinding& zBinding) noexcept {
    TakeBackPartLoad(zBinding);
    m_pzUnloadedData = pzData;
}

void OzmCompRep::TakeBackLoadIfMade(const SharedDataPtr& pzData, AliasBinding& zBinding) noexcept {
    if (pzData && !GetActiveBodyOperation()) TakeBackLoad(pzData, zBinding);
}

void OzmCompRep::TransformUnloaded(double dZeroTol, const double adTransform[16]) {
    // Loaded for the move, and unloaded again into a new holder of the same kind. Until that holder and what
    // unloading needs are made, the old holder has everything: a failure puts the values back and takes back the
    // load, with no memory needed, so that the representation is as it was.
    const OzmCompRepPtr pzThis = this;
    AliasBinding zBinding;
    const SharedDataPtr pzData = LoadContents(&zBinding);
    std::vector<OzmPropertyValue> zValues;
    bool bValuesKept = false;
    SharedDataPtr pzMoved;
    OzmElementOwnerScope::AliasUnloading zUnloading;
    try {
        const std::unique_ptr<OzmCompRepUnloadedDataFactory> pzFactory = CreateFactoryLike(pzData);
        zValues = CopyValuesForNoxInternalUse();
        bValuesKept = true;
        TransformProperties(dZeroTol, adTransform);
        GetCompRepScope()->TransformCompRepScope(dZeroTol, adTransform);
        // A holder with no factory of its kind leaves the moved contents loaded.
        if (pzFactory) {
            UnloadedDataPtr pzHolder(pzFactory->OnCreateUnloadedData(this));
            OZN_REQUIRE(pzHolder, "pzExistingData.get() != NULL");
            if ((pzMoved = FindOwnHolder(pzHolder.get()))) {
                static_cast<void>(pzHolder.release());
            } else {
                pzMoved = std::make_shared<SharedData>(std::move(pzHolder));
            }
            PreChange();
            zUnloading = GetChildScope()->PrepareToUnloadAllAlias();
        }
    } catch (...) {
        if (bValuesKept) PutBackValuesForNoxInternalUse(zValues);
        TakeBackLoad(pzData, zBinding);
        throw;
    }
    if (pzMoved) UnloadAgain(std::move(pzMoved), zUnloading);
}

void OzmCompRep::UnloadAgain(SharedDataPtr pzData, OzmElementOwnerScope::AliasUnloading& zUnloading) {
    // The contents were loaded for the call only, and go again as they came.
    const OzmOwnDeletions zOwnDeletions(*this);
    GetChildScope()->UnloadAllAlias(zUnloading);
    // From here on the holder may be the only copy of the contents, whatever fails.
    const OzuScopeExit zKeepHolder([&] { m_pzUnloadedData = std::move(pzData); });
    ClearScope();
}

void OzmCompRep::PrepareUnloading() try { GetChildScope()->UnloadAllAlias(); } catch (...) {
    RethrowLogged("OzmCompRep::PrepareUnloading");
}

void OzmCompRep::PostProcessOfLoading() try {
    if (const OzmElementAliasPtr pzAlias = GetIndividualAlias()) PostLoadAlias(pzAlias->GetAliasPath());
} catch (...) {
    RethrowLogged("OzmCompRep::PostProcessOfLoading");
}

void OzmCompRep::StoreBrepDataAfterLoading(UnloadedDataPtr pzData) try {
    // A holder that we own already, handed in again, is kept without a second owner.
    if (SharedDataPtr pzOwn = FindOwnHolder(pzData.get())) {
        static_cast<void>(pzData.release());
        m_pzKeptData = std::move(pzOwn);
        return;
    }
    m_pzKeptData = pzData ? std::make_shared<SharedData>(std::move(pzData)) : nullptr;
} catch (...) {
    RethrowLogged("OzmCompRep::StoreBrepDataAfterLoading");
}

void OzmCompRep::ClearUnloadedBrepData() try {
    if (!IsLoaded()) PreChange();
    m_pzUnloadedData.reset();
    m_pzKeptData.reset();
} catch (...) {
    RethrowLogged("OzmCompRep::ClearUnloadedBrepData");
}

void OzmCompRep::ConfigureNotToDeleteUnloadedBrepData() {
    if (!IsLoaded()) m_pzUnloadedData->pzHolder->ConfigureNotToDeleteTempFile();
}

OzmCompRep::SharedDataPtr OzmCompRep::FindOwnHolder(const OzmCompRepUnloadedData* pzHolder) const {
    if (!pzHolder) return nullptr;
    for (const SharedDataPtr& pzOwn : {m_pzUnloadedData, m_pzKeptData}) {
        if (pzOwn && pzOwn->pzHolder.get() == pzHolder) return pzOwn;
    }
    return nullptr;
}

std::unique_ptr<OzmCompRepUnloadedDataFactory> OzmCompRep::CreateFactoryLike(const SharedDataPtr& pzData) {
    return std::unique_ptr<OzmCompRepUnloadedDataFactory>(pzData ? pzData->pzHolder->CreateSameTypeFactory() : nullptr);
}

// A record names the holder by its address, which is good for as long as the record keeps it alive.
void OzmCompRep::SerializeForUndo(OzmArchive& ar, SharedDataPtr& pzData) {
    if (ar.IsStoring()) {
        const bool bShared = pzData && ar.KeepAlive(pzData);
        ar << reinterpret_cast<std::uintptr_t>(bShared ? pzData.get() : nullptr);
    } else {
        auto* pzShared = reinterpret_cast<SharedData*>(ar.ReadValue<std::uintptr_t>());
        pzData = pzShared ? pzShared->shared_from_this() : nullptr;
    }
}

}  // namespace ozn
