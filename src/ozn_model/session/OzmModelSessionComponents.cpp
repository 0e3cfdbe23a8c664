#include "ozn/model/component/OzmComponent.h"
#include "ozn/model/element/OzmModel.h"
#include "ozn/model/session/OzmModelSession.h"

namespace ozn {

OzmComponentPtr OzmModelSession::CreateComponent(OzmComponentType eType) { return GetModel()->CreateComponent(eType); }

void OzmModelSession::AttachComponent(const OzmComponentPtr& pzComponent) { GetModel()->AttachComponent(pzComponent); }

OzmComponentPtr OzmModelSession::LookupComponentByID(std::int32_t iId) const {
    return GetModel()->LookupComponentByID(iId);
}

std::int32_t OzmModelSession::CollectAllComponentInModel(std::vector<OzmComponentPtr>* pzComponents) const {
    return GetModel()->CollectAllComponentInModel(pzComponents);
}

OzmComponentPtr OzmModelSession::GetModelComponentForNoxInternalUse() {
    return GetModel()->GetModelComponentForNoxInternalUse();
}

bool OzmModelSession::IsModelComponentForOznInternalUse(const OzmComponentPtr& pzComponent) const {
    return GetModel()->IsModelComponentForOznInternalUse(pzComponent);
}

OzmOccTreePtr OzmModelSession::GetCurrentOccTree() { return GetModel()->GetCurrentOccTree(); }

void OzmModelSession::SetCurrentOccTree(const OzmOccTreePtr& pzOccTree) { GetModel()->SetCurrentOccTree(pzOccTree); }

void OzmModelSession::AttachOccTree(const OzmOccTreePtr& pzOccTree) { GetModel()->AttachOccTree(pzOccTree); }

void OzmModelSession::DetachOccTree(const OzmOccTreePtr& pzOccTree) { GetModel()->DetachOccTree(pzOccTree); }

OzmOccInstPtr OzmModelSession::GetModelTopOccInstFor(const OzmOccTreePtr& pzOccTree) {
    return GetModel()->GetModelTopOccInstFor(pzOccTree);
}

std::int32_t OzmModelSession::CollectTopComponentOccTree(std::vector<OzmOccTreePtr>* pzOccTrees) {
    return GetModel()->CollectTopComponentOccTree(pzOccTrees);
}

void OzmModelSession::RecreateAttachOccTreeDataForNoxInternalUse() {
    GetModel()->RecreateAttachOccTreeDataForNoxInternalUse();
}

OzmElementOwnerPtr OzmModelSession::GetAttributeOwner() { return GetModelComponentForNoxInternalUse(); }

OzmElementPtr OzmModelSession::GetAttrUseOwner() { return GetModelComponentForNoxInternalUse(); }

OzmElementPtr OzmModelSession::GetPropertyOwner() { return GetModelComponentForNoxInternalUse(); }

void OzmModelSession::GetRelations(std::list<OzmObjectPtr>& zRelated) { GetModel()->GetRelations(zRelated); }

void OzmModelSession::DeleteRelations() { GetModel()->DeleteRelations(); }

}  // namespace ozn
