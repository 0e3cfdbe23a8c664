#pragma once

#include "ozn/model/reference/OzmImportedElementBase.h"

namespace ozn {

/// A reference, held by an occurrence tree, to an element of a representation as one occurrence of that tree shows it.
/// Deleting the occurrence deletes the reference.
class OZN_API OzmAssyElement : public OzmImportedElementBase, private OzmLinkedListNode<OzmOccurrence, OzmAssyElement> {
    OZM_DECLARE_CLASS(OzmAssyElement, OzmImportedElementBase);

public:
    bool IsAssyElement() const override;

    /// The reference must be in the occurrence's tree already, and the alias in the representation the occurrence uses.
    void SetLoadedAssyElementData(const OzmOccurrencePtr& pzOcc, const OzmElementAliasPtr& pzReferredAlias);

    void SerializeSmartPtrs(OzmArchive& ar) override;

protected:
    OzmAssyElement() = default;
    ~OzmAssyElement() override;

    OzmOccurrencePtr OnGetSpecifyingOccurrence() const override;
    void OnSetUnloadedAlias(const OzmOccurrencePtr& pzSpecifyingOcc, const OzmAliasPath& zPath,
                            const OzmElementOwnerPtr& pzAliasOwner) override;

private:
    friend class OzmOccTree;
    friend struct OzmOccTreeScopeAccess;

    using OccurrenceNode = OzmLinkedListNode<OzmOccurrence, OzmAssyElement>;

    /// Also enters the list by which the occurrence finds its assembly elements. Announces no change.
    void StoreSpecifyingOccurrence(const OzmOccurrencePtr& pzOcc);

    OzmOccurrencePtr m_pzSpecifyingOcc;
};

}  // namespace ozn
