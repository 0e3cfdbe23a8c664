#include "ozn/model/color/OzmMaterialColor.h"

#include "ozn/model/archive/OzmArchive.h"
#include "ozn_model/color/ColorKinds.h"
#include "ozn_utility/text/FormatText.h"

namespace ozn {

OzmMaterialColor::~OzmMaterialColor() = default;

std::string OzmMaterialColor::GetDefinitionAsText() const try {
    std::string strText = FormatText("%d:", m_zDefinition.eType);
    for (const double value : color::ValuesOf(m_zDefinition)) strText += FormatText("%.17G ", value);
    return strText;
} catch (...) {
    RethrowLogged("OzmMaterialColor::GetDefinitionAsText");
}

void OzmMaterialColor::Serialize(OzmArchive& ar) {
    if (ar.IsStoring()) {
        ar << static_cast<std::int32_t>(m_zDefinition.eType);
        for (const double value : color::ValuesOf(m_zDefinition)) ar << value;
        return;
    }
    m_zDefinition.eType = static_cast<OzmMaterialColorType>(ar.ReadValue<std::int32_t>());
    // Without its kind we know neither how long the colour is nor what its index stands for.
    if (!color::KindOf(m_zDefinition)) ar.Fail();
    for (double& value : color::ValuesOf(m_zDefinition)) ar >> value;
}

}  // namespace ozn
