#pragma once

#include <cstdint>
#include <list>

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

    /// Undo restores a model in place. It has the objects that the model is linked to appended to a list, which keeps
    /// them alive, and then has those links cut.
    virtual void OnGetRelations(std::list<OzmObjectPtr>& zRelated);
    virtual void OnDeleteRelations();

private:
    friend class OzmModelSession;
    friend class OzmOpMemento;

    void GetRelations(std::list<OzmObjectPtr>& zRelated) { OnGetRelations(zRelated); }
    void DeleteRelations() { OnDeleteRelations(); }

    std::int32_t m_nLastComponentId = 0;
};

}  // namespace ozn
