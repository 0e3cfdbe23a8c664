#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/component/OzmComponentType.h"
#include "ozn/model/hatching/OzmHatchingPatternContainer.h"
#include "ozn/model/object/OzmObject.h"
#include "ozn/model/object/OzmSmartPtr.h"
#include "ozn/model/relation/OzmRUH1ToN.h"

namespace ozn {

/// The persistent root of a session's model. It numbers its components from 1 and keeps them alive.
class OZN_API OzmModel : public OzmObject {
    OZM_DECLARE_CLASS(OzmModel, OzmObject);

public:
    using ComponentRUH = OzmRUH1ToN<OzmSmartPtr<OzmModel, 0>, OzmSmartPtr<OzmComponent, 1>>;

    OzmModel();

    /// Deletes the components, last first, and the hatching patterns. Both numberings start again.
    void DeleteElement();

    OzmComponentPtr CreateComponent(OzmComponentType eType);
    /// The component leaves its former model. It keeps its id, unless a component here has that id.
    void AttachComponent(const OzmComponentPtr& pzAttachedComp);
    /// Returns the number of components, the model's own aside. `pzComponents`, if given, is set to them.
    std::int32_t CollectAllComponentInModel(std::vector<OzmComponentPtr>* pzComponents) const;
    /// The component of id 0, which carries the model's own attributes and properties and its current occurrence tree.
    /// It is made on first use, with one representation and one tree.
    OzmComponentPtr GetModelComponentForNoxInternalUse();
    bool IsModelComponentForOznInternalUse(const OzmComponentPtr& pzComponent) const;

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

    /// Null when there is none.
    OzmComponentPtr LookupComponentByID(std::int32_t iId) const;
    void SetLastComponentId(std::int32_t iId);
    /// A reference keeps the root of its stored path alive, which may be its own component. This breaks those cycles:
    /// for the bound references, which need no path, or for all.
    void ReleaseStoredRoots(bool bBoundOnly);

    void GetRelations(std::list<OzmObjectPtr>& zRelated) { OnGetRelations(zRelated); }
    void DeleteRelations() { OnDeleteRelations(); }

    /// These two are for archives whose root is not a model. Loading leaves the present patterns in place.
    void SerializeHatchingPatterns(OzmArchive& ar);
    void SerializeHatchingPatternsAsSymbol(OzmArchive& ar, const OzuRefCountPtr<OzmPointerSymbolTable>& pzSymbolTable);

    std::int32_t m_nLastComponentId = 0;
    OzmHatchingPatternContainer m_zHatchingPatterns;
};

}  // namespace ozn
