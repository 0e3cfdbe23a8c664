#include "ozn/assembly/OzmAsmInst.h"
#include "ozn/assembly/OzmAssembly.h"
#include "ozn/assembly/OzmBody.h"
#include "ozn/model/occurrence/OzmOccInst.h"
#include "ozn/model/occurrence/OzmOccurrence.h"
#include "ozn/model/representation/OzmCompRep.h"
#include "support/ModelDump.h"

namespace ozn::test {
namespace {

OZN_DESCRIBE(OzmAssembly, assembly) {
    std::string name;
    if (assembly.GetPairOccurrence() && assembly.GetAssemblyName(&name)) out.Field("name", name);
    out.Link("occurrence", assembly.GetPairOccurrence());
    out.Links("child", assembly.GetChildAsmInstList());
    out.Links("parent", assembly.GetParentAsmInstList());
}

OZN_DESCRIBE(OzmBody, body) {
    std::string name;
    if (body.GetPairOccurrence() && body.GetBodyName(&name)) out.Field("name", name);
    out.Link("representation", body.GetPairCompRep());
    out.Link("occurrence", body.GetPairOccurrence());
    out.Links("instance", body.GetAsmInstList());
}

OZN_DESCRIBE(OzmAsmInst, instance) {
    std::string name;
    if (instance.GetPairOccInst() && instance.GetAsmInstName(&name)) out.Field("name", name);
    out.Link("body", instance.GetBody());
    out.Link("parent", instance.GetParentAssembly());
    out.Link("child", instance.GetChildAssembly());
    out.Link("occurrence instance", instance.GetPairOccInst());
}

}  // namespace
}  // namespace ozn::test
