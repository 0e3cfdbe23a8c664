#pragma once

#include <cstdint>
#include <list>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/object/OzmSmartPtr.h"

namespace ozn {

/// Hooks by which a caller customises the library, for one class or as a family's default (see OzmObjectFamily).
class OZN_API OzmObjectPlugin : public OzuRefCountPointeeBase {
public:
    void SetMaintainingRyl3AssemblyStructure(bool bMaintain) noexcept {
        m_bMaintainingRyl3AssemblyStructure = bMaintain;
    }

    /// A B-rep face or topological surface that holds the caller's mesh data is being destroyed.
    virtual void OnFreeMeshData(void* /*pData*/) {}

    /// Asked of the master before a generic relation is made or saved. By default both must have the same owner,
    /// unless the master is an attribute and the slave takes direct links.
    virtual bool OnCanLinkToGenericRUHList(const OzmElementPtr& pzMasterElement, const OzmElementPtr& pzSlaveElement);
    /// Whether a link is to go through a reference to the slave. By default it does between different owners, unless
    /// the slave takes direct links.
    virtual bool OnUseElementReference(const OzmElementPtr& pzMasterElement, const OzmElementPtr& pzSlaveElement);

    /// An element joins or leaves the back net of a representation.
    virtual void OnPostAttachBrepVolumeToCompRepBackNet(const OzmBrepVolumePtr&) {}
    virtual void OnPreDetachBrepVolumeFromCompRepBackNet(const OzmBrepVolumePtr&) {}
    virtual void OnPostAttachBrepShellToCompRepBackNet(const OzmBrepShellPtr&) {}
    virtual void OnPreDetachBrepShellFromCompRepBackNet(const OzmBrepShellPtr&) {}
    virtual void OnPostAttachBrepFaceToCompRepBackNet(const OzmBrepFacePtr&) {}
    virtual void OnPreDetachBrepFaceFromCompRepBackNet(const OzmBrepFacePtr&) {}
    virtual void OnPostAttachBrepTSurfaceToCompRepBackNet(const OzmBrepTSurfacePtr&) {}
    virtual void OnPreDetachBrepTSurfaceFromCompRepBackNet(const OzmBrepTSurfacePtr&) {}
    virtual void OnPostAttachBrepLoopToCompRepBackNet(const OzmBrepLoopPtr&) {}
    virtual void OnPreDetachBrepLoopFromCompRepBackNet(const OzmBrepLoopPtr&) {}
    virtual void OnPostAttachBrepEdgeToCompRepBackNet(const OzmBrepEdgePtr&) {}
    virtual void OnPreDetachBrepEdgeFromCompRepBackNet(const OzmBrepEdgePtr&) {}
    virtual void OnPostAttachBrepVertexToCompRepBackNet(const OzmBrepVertexPtr&) {}
    virtual void OnPreDetachBrepVertexFromCompRepBackNet(const OzmBrepVertexPtr&) {}

    /// The assembly graph changes.
    virtual void OnPostAttachBodyToAsmInst(OzmBody*, OzmAsmInst*) {}
    virtual void OnPreDetachBodyFromAsmInst(OzmBody*, OzmAsmInst*) {}
    virtual void OnPostAttachChildAsmInstToAssembly(OzmAsmInst*, OzmAssembly*) {}
    virtual void OnPreDetachChildAsmInstFromAssembly(OzmAsmInst*, OzmAssembly*) {}
    virtual void OnPostAttachAssemblyToParentAsmInst(OzmAssembly*, OzmAsmInst*) {}
    virtual void OnPreDetachAssemblyFromParentAsmInst(OzmAssembly*, OzmAsmInst*) {}
    virtual void OnPostAttachCompRepToBody(OzmCompRepPtr, OzmBody*) {}
    virtual void OnPostAttachOccInstToAsmInst(OzmOccInstPtr, OzmAsmInst*) {}
    virtual void OnPostAttachOccurrenceToAssembly(OzmOccurrencePtr, OzmAssembly*) {}
    virtual bool OnIsMaintainingRyl3AssemblyStructure() { return m_bMaintainingRyl3AssemblyStructure; }

    /// Answer true after writing the undo record of a changing object yourself and setting its operation type.
    virtual bool OnSerializeObjectForUndo(OzmArchive&, OzmObject*, std::int32_t* /*pnOperation*/) { return false; }
    /// Answer true after cutting the relations of a model that undo is about to reload. What you put in the first list
    /// lives until the relations are back, what you put in the second until the step is done.
    virtual bool OnDeleteModelRelationsForUndo(OzmObject*, std::list<OzmObjectPtr>& /*zRelated*/,
                                               std::list<OzmObjectPtr>& /*zExtra*/) {
        return false;
    }
    /// Whether a root object of this class carries the hatching patterns itself. By default only models do.
    virtual bool OnIsSerializeModel(const OzmRuntimeClass* pzRuntimeClass);

    /// An attribute's type has been set, stored or loaded.
    virtual void OnPostChangeAttributeType(OzmAttribute*) {}

private:
    bool m_bMaintainingRyl3AssemblyStructure = true;
};

}  // namespace ozn
