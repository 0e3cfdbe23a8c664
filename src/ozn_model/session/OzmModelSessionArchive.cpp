#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/element/OzmModel.h"
#include "ozn/model/session/OzmModelSession.h"
#include "ozn/utility/error/OzuGuard.h"

namespace ozn {

void OzmModelSession::Serialize(OzmArchive& ar) try {
    if (ar.IsStoring()) {
        ar << m_pzModel;
        return;
    }
    OzmModelPtr pzModel;
    ar >> pzModel;
    OZN_ASSERT(!pzModel.IsNull());
    m_pzModel->CopyModelContentsFromForInternalUse(pzModel);
} catch (...) {
    RethrowLogged("OzmModelSession::Serialize");
}

void OzmModelSession::SerializeModelContents(OzmArchive& ar, bool bWithHatchingPatterns) try {
    SerializeSingletons(ar);
    SerializeMaterialColors(ar);
    if (bWithHatchingPatterns) SerializeHatchingPatterns(ar);
} catch (...) {
    RethrowLogged("OzmModelSession::SerializeModelContents");
}

void OzmModelSession::SerializeModelContentsForRyl3_3(OzmArchive& ar,
                                                      const OzuRefCountPtr<OzmPointerSymbolTable>& pzSymbolTable) try {
    SerializeSingletons(ar);
    SerializeMaterialColors(ar);
    SerializeHatchingPatternsAsSymbol(ar, pzSymbolTable);
} catch (...) {
    RethrowLogged("OzmModelSession::SerializeModelContentsForRyl3_3");
}

void OzmModelSession::SerializeSingletons(OzmArchive& ar) try {
    if (ar.IsStoring()) {
        m_pzSingleton->StoreMeaningCodeForOznInternalUse(ar);
    } else {
        m_pzSingleton->LoadMeaningCodeForOznInternalUse(ar);
    }
} catch (...) {
    RethrowLogged("OzmModelSession::SerializeSingletons");
}

void OzmModelSession::SerializeMaterialColors(OzmArchive& ar) try {
    if (ar.IsStoring()) {
        // In id order, which unlike the order of addresses is the same in every run.
        ar << static_cast<std::int32_t>(m_zMaterialColors.size());
        for (OzmMaterialColor* pzColor : m_zMaterialColors) {
            pzColor->Serialize(ar);
            ar.MapTypedPtr(pzColor, true);
        }
        return;
    }
    for (auto nLeft = ar.ReadValue<std::int32_t>(); nLeft > 0; --nLeft) {
        OzmMaterialColor zLoaded;
        zLoaded.Serialize(ar);
        ar.MapTypedPtr(GetMaterialColorInstanceFor(zLoaded.GetDefinition()), true);
    }
} catch (...) {
    RethrowLogged("OzmModelSession::SerializeMaterialColors");
}

void OzmModelSession::SerializeHatchingPatterns(OzmArchive& ar) try {
    m_pzModel->SerializeHatchingPatterns(ar);
} catch (...) {
    RethrowLogged("OzmModelSession::SerializeHatchingPatterns");
}

void OzmModelSession::SerializeHatchingPatternsAsSymbol(
    OzmArchive& ar, const OzuRefCountPtr<OzmPointerSymbolTable>& pzSymbolTable) try {
    m_pzModel->SerializeHatchingPatternsAsSymbol(ar, pzSymbolTable);
} catch (...) {
    RethrowLogged("OzmModelSession::SerializeHatchingPatternsAsSymbol");
}

}  // namespace ozn
