#include "ozn/attribute/functions/OzaElementNote.h"

#include <cstring>

#include "ozn/attribute/functions/OzaAttributeProperty.h"
#include "ozn/attribute/functions/OzaCreateAttribute.h"
#include "ozn/attribute/functions/OzaRelatedAttribute.h"
#include "ozn/model/attribute/OzmAttributeRyl2PropertyUtil.h"
#include "ozn/model/session/OzmModelSession.h"
#include "ozn/utility/text/OzuGlobalFuncs.h"
#include "ozn_attribute/functions/AttributeAccess.h"

namespace ozn {
namespace {

/// The first note that has a key, with that key's lines. Both are empty when there is none.
struct StoredText {
    OzmAttributePtr pzNote;
    std::vector<std::string> zLines;
};

StoredText st_FindText(const OzmElementPtr& pzElement, const char* acKey) {
    std::vector<OzmAttributePtr> zNotes;
    OzaGetElmRelatedAttribute2(pzElement, TQ_NOTE, &zNotes);
    // A new note has no lines yet when it is attached, and so goes to the carrier.
    if (const OzmElementPtr pzCarrier = GetAttributeCarrier(pzElement); pzCarrier && pzCarrier != pzElement) {
        OzaGetElmRelatedAttribute2(pzCarrier, TQ_NOTE, &zNotes);
    }
    for (const OzmAttributePtr& pzNote : zNotes) {
        std::vector<std::string> zLines = GetLineValues(*pzNote, acKey);
        if (!zLines.empty()) return {pzNote, std::move(zLines)};
    }
    return {};
}

OzmAttributePtr st_CreateNote(const OzmElementPtr& pzElement) {
    OzmAttributePtr pzNote;
    OzaCreateAttributeWithRelElm(TQ_NOTE, 1, &pzElement, RequireSession(*pzElement), &pzNote);
    return pzNote;
}

void st_CheckGetArguments(const char* acKey, const void* pOutput, const bool* pbExist) {
    OZN_REQUIRE(acKey && std::strlen(acKey) <= OZMKW_KW_MAX_LEN && pbExist, "invalid key pointer");
    OZN_REQUIRE(pOutput, "invalid label pointer");
}

void st_CheckSetArguments(const char* acKey, const char* acValue, const bool* pbAlreadySet) {
    OZN_REQUIRE(acKey && acValue && pbAlreadySet, "invalid key pointer");
    OZN_REQUIRE(std::strlen(acKey) <= OZMKW_KW_MAX_LEN, "Too long key");
}

void st_CopyWholeCharacters(const char* acText, char* acLabel) {
    std::size_t nFitting = 0;
    while (acText[nFitting]) {
        const std::size_t nEnd = oza_strinc(acText + nFitting) - acText;
        if (nEnd >= OZM_ELEMENT_PROPERTY_BUFFER_SIZE) break;
        nFitting = nEnd;
    }
    *std::copy_n(acText, nFitting, acLabel) = '\0';
}

}  // namespace

void OzaGetElementProperty(OzmElementPtr pzElement, const char* acKey, char* acLabel, bool* pbExist) try {
    st_CheckGetArguments(acKey, acLabel, pbExist);
    acLabel[0] = '\0';
    const StoredText zText = st_FindText(pzElement, acKey);
    if (zText.pzNote) st_CopyWholeCharacters(zText.zLines.front().c_str(), acLabel);
    *pbExist = !zText.pzNote.IsNull();
} catch (...) {
    RethrowLogged("OzaGetElementProperty");
}

void OzaGetElementProperty2(OzmElementPtr pzElement, const char* acKey, char** ppcText, bool* pbExist) try {
    st_CheckGetArguments(acKey, ppcText, pbExist);
    *ppcText = nullptr;
    *ppcText = AllocateJoinedText(st_FindText(pzElement, acKey).zLines);
    *pbExist = *ppcText != nullptr;
} catch (...) {
    RethrowLogged("OzaGetElementProperty2");
}

void OzaSetElementProperty(OzmElementPtr pzElement, const char* acKey, const char* acValue, bool* pbAlreadySet,
                           OzmAttributePtr* ppzAttr) try {
    st_CheckSetArguments(acKey, acValue, pbAlreadySet);
    *pbAlreadySet = false;
    auto [pzNote, zLines] = st_FindText(pzElement, acKey);
    if (pzNote) {
        if (zLines.front() == acValue) return;
        *pbAlreadySet = true;
    } else {
        pzNote = st_CreateNote(pzElement);
        OzaAddNoteProperty(pzNote, acKey, acValue);
    }
    if (ppzAttr) *ppzAttr = pzNote;
} catch (...) {
    RethrowLogged("OzaSetElementProperty");
}

void OzaSetElementProperty2(OzmElementPtr pzElement, const char* acKey, const char* acValue, bool* pbAlreadySet,
                            OzmAttributePtr* ppzAttr) try {
    st_CheckSetArguments(acKey, acValue, pbAlreadySet);
    *pbAlreadySet = false;
    OzmAttributePtr pzNote = st_FindText(pzElement, acKey).pzNote;
    if (pzNote) {
        *pbAlreadySet = true;
    } else {
        pzNote = st_CreateNote(pzElement);
        AddTextLines(pzNote, acKey, acValue);
    }
    if (ppzAttr) *ppzAttr = pzNote;
} catch (...) {
    RethrowLogged("OzaSetElementProperty2");
}

}  // namespace ozn
