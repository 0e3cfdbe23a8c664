#pragma once

#include <cstdint>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/object/OzmObject.h"
#include "ozn/model/object/OzmSmartPtr.h"

namespace ozn {

/// The persistent root of a session's model.
class OZN_API OzmModel : public OzmObject {
    OZM_DECLARE_CLASS(OzmModel, OzmObject);

public:
    OzmModel();

    /// Takes over the content of another model of the same session.
    void CopyModelContentsFromForInternalUse(OzmModelPtr pzModel);

    void SerializeContents(OzmArchive& ar) override;

protected:
    ~OzmModel() override;

private:
    friend class OzmModelSession;

    std::int32_t m_nLastComponentId = 0;
};

}  // namespace ozn
