/*
 * Completes the abstract reference base for the two states, bound to a loaded alias or waiting for
 * one.
 */
#pragma once

#include "ozn/model/reference/OzmImportedElementBase.h"

namespace ozn {

/// A plain element reference, which names no occurrence.
class OZN_API OzmImportedElement : public OzmImportedElementBase {
    OZM_DECLARE_CLASS(OzmImportedElement, OzmImportedElementBase);

public:
    void SetLoadedImportedElementData(const OzmElementAliasPtr& pzReferredAlias);

protected:
    OzmImportedElement() = default;
    ~OzmImportedElement() override;

    // Hand on `zPath` itself, not a copy: SetUnloadedElementAliasPath may take it over, so it can
    // be empty afterwards.
    void OnSetUnloadedAlias(const OzmOccurrencePtr& pzSpecifyingOcc, const OzmAliasPath& zPath,
                            const OzmElementOwnerPtr& pzAliasOwner) override;
};

}  // namespace ozn
