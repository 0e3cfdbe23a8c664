#pragma once

#include <cstdint>
#include <list>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/hatching/OzmHatchingPatternContainer.h"
#include "ozn/model/object/OzmObject.h"
#include "ozn/model/object/OzmSmartPtr.h"

namespace ozn {

/// The persistent root of a session's model.
class OZN_API OzmModel : public OzmObject {
    OZM_DECLARE_CLASS(OzmModel, OzmObject);

public:
    OzmModel();

    const OzmHatchingPatternContainer& GetHatchingPatternContainer() const { return m_zHatchingPatterns; }
    /// Announces a change of the model. Call it again for each undo step.
    OzmHatchingPatternContainer* ModifyHatchingPatternContainer();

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

    /// These two are for archives whose root is not a model. Loading leaves the present patterns in place.
    void SerializeHatchingPatterns(OzmArchive& ar);
    void SerializeHatchingPatternsAsSymbol(OzmArchive& ar, const OzuRefCountPtr<OzmPointerSymbolTable>& pzSymbolTable);

    std::int32_t m_nLastComponentId = 0;
    OzmHatchingPatternContainer m_zHatchingPatterns;
};

}  // namespace ozn
