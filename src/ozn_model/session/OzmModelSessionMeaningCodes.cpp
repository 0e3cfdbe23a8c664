#include <string>

#include "ozn/model/session/OzmModelSession.h"
#include "ozn/utility/error/OzuGuard.h"

namespace ozn {
namespace {

constexpr auto kProperty = OzmSingleton::CODE_CATEGORY_PROPERTY_KEY;
constexpr auto kRelation = OzmSingleton::CODE_CATEGORY_GENERIC_RELATION;

}  // namespace

int OzmModelSession::GetWellKnownCode(std::size_t nSlot, OzmSingleton::CodeCategory eCategory, const char* pszKey,
                                      const char* pszGetterName) try {
    int& iCode = m_zWellKnownCodes[nSlot];
    if (iCode == 0) iCode = PrepareMeaningCode(eCategory, pszKey);
    return iCode;
} catch (...) {
    RethrowLogged((std::string("OzmModelSession::") + pszGetterName).c_str());
}

int OzmModelSession::GetPickMeaningCode() { return GetWellKnownCode(0, kProperty, "$Pick", __func__); }

int OzmModelSession::GetDisplayMeaningCode() { return GetWellKnownCode(1, kProperty, "$Display", __func__); }

int OzmModelSession::GetLayerMeaningCode() { return GetWellKnownCode(2, kProperty, "$Layer", __func__); }

int OzmModelSession::GetColorMeaningCode() { return GetWellKnownCode(3, kProperty, "$Color", __func__); }

int OzmModelSession::GetSymbolMeaningCode() { return GetWellKnownCode(4, kProperty, "$Symbol", __func__); }

int OzmModelSession::GetLineTypeMeaningCode() { return GetWellKnownCode(5, kProperty, "$LineType", __func__); }

int OzmModelSession::GetLineWidthMeaningCode() { return GetWellKnownCode(6, kProperty, "$LineWidth", __func__); }

int OzmModelSession::GetNameMeaningCode() { return GetWellKnownCode(7, kProperty, "$Name", __func__); }

int OzmModelSession::GetTransformMeaningCode() { return GetWellKnownCode(8, kProperty, "$Xform", __func__); }

int OzmModelSession::GetConnectOccinstAsminstMeaningCode() {
    return GetWellKnownCode(9, kRelation, "$ConnectOccInstAsmInst", __func__);
}

int OzmModelSession::GetConnectOccurrenceAssemblyMeaningCode() {
    return GetWellKnownCode(10, kRelation, "$ConnectOccurrenceAssembly", __func__);
}

int OzmModelSession::GetConnectComprepBodyMeaningCode() {
    return GetWellKnownCode(11, kRelation, "$ConnectCompRepBody", __func__);
}

int OzmModelSession::GetConnectOcctreeBodyMeaningCode() {
    return GetWellKnownCode(12, kRelation, "$ConnectOccTreeBody", __func__);
}

}  // namespace ozn
