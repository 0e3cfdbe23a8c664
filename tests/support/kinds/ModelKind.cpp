/*
 * Adds the model's hatching patterns and its session's attached files to the dump, and creates or
 * removes patterns at random. The properties described elsewhere refer to these patterns, so
 * removing one can also change how elements are dumped.
 */
#include "support/ModelDump.h"
#include "support/RandomEdits.h"
#include "support/TestFiles.h"

namespace ozn::test {
namespace {

OZN_DESCRIBE(OzmModel, model) {
    std::vector<OzmHatchingPatternPtr> patterns;
    model.GetHatchingPatternContainer().GetAllHatchingPattern(&patterns);
    for (const OzmHatchingPatternPtr& pattern : patterns) {
        out.Field("pattern", pattern->GetId(), pattern->GetName());
        for (int i = 0; i < pattern->GetSubpatternCount(); ++i) {
            out.Field("subpattern", pattern->GetSubpatternOffset(i), pattern->GetLinePatternCount(i));
        }
    }
    // A session's own files stay out of its documents.
    const OzmModelSessionPtr session = model.GetModelSession();
    // The files are listed only if the session points back to this very model; another model that
    // shares the session does not repeat them.
    if (!out.IsStoredOnly() && session && session->GetModel() == &model) {
        std::vector<OzuString> ids;
        session->GetAttachedFileMap().CollectAllAttachedFileId(&ids);
        for (const OzuString& id : ids) {
            OzuMemFile file;
            session->GetModelAttachedFile(id.GetUTF8String(), &file);
            const std::string bytes = ContentOf(file);
            out.Field("file", id.GetUTF8String(), bytes);
        }
    }
}

OZN_RANDOM_EDIT(CreatePattern, 2) {
    // Loading would merge patterns of one name and definition.
    const auto pattern = edits.Model()->ModifyHatchingPatternContainer()->CreatePattern(edits.UniqueText());
    // The inner call runs first and returns the subpattern to which the solid line is then added.
    pattern->AddSolidLine(pattern->AddSubpattern(0.5, 2, edits.Real(), nullptr), 0);
    return true;
}

OZN_RANDOM_EDIT(RemovePattern, 1) {
    std::vector<OzmHatchingPatternPtr> patterns;
    // With no patterns the edit ends here, before an index is drawn from an empty list.
    if (!edits.Model()->GetHatchingPatternContainer().GetAllHatchingPattern(&patterns)) return false;
    // Elements may still have properties that refer to the removed pattern; nothing here clears
    // them.
    edits.Model()->ModifyHatchingPatternContainer()->RemoveHatchingPatternFromMap(
        patterns[edits.Below(patterns.size())]);
    return true;
}

}  // namespace
}  // namespace ozn::test
