/*
 * Makes text fit for XML by replacing characters with entities, and tests whether bytes can be
 * written there at all. Both replacing methods run the same routine over the same table and differ
 * in how much of it they pass: the reserved characters alone, or the white space as well.
 */
#include "ozn/utility/text/OzuXmlUtil.h"

#include <algorithm>
#include <span>

#include "ozn/utility/error/OzuGuard.h"
#include "ozn/utility/text/OzuUnicodeUtil.h"

namespace ozn {
namespace {

struct Entity {
    char character;
    const char* replacement;
};

// The characters that XML reserves, then the white space that attribute values normalise.
constexpr Entity kEntities[] = {
    {'"', "&quot;"}, {'&', "&amp;"},  {'\'', "&apos;"}, {'<', "&lt;"},
    {'>', "&gt;"},   {'\t', "&#x9;"}, {'\n', "&#xA;"},  {'\r', "&#xD;"},
};
// The length of a prefix of kEntities, so the reserved characters must stay in front and this
// number must follow the table.
constexpr std::size_t kReservedCount = 5;

// Builds a new string in one pass, so the "&" of an inserted entity is not replaced again. Calling
// it twice does escape twice. A null pointer is ignored.
void st_Escape(std::string* pText, std::span<const Entity> entities) {
    if (!pText) return;
    std::string escaped;
    escaped.reserve(pText->size());
    for (const char byte : *pText) {
        const auto found = std::find_if(entities.begin(), entities.end(),
                                        [byte](const Entity& entity) { return entity.character == byte; });
        if (found == entities.end()) {
            escaped += byte;
        } else {
            escaped += found->replacement;
        }
    }
    pText->swap(escaped);
}

// The parameter is unsigned so that bytes from 0x80 on do not turn negative and count as control
// characters. Carriage return is refused, unlike tab and line feed.
bool st_IsForbidden(unsigned char byte) { return byte == 0x7f || (byte < 0x20 && byte != '\t' && byte != '\n'); }

}  // namespace

const char* const OzuXmlUtil::NEWLINE = "\n";

void OzuXmlUtil::ReplaceSpecialCharacters(std::string* pText) try {
    st_Escape(pText, std::span(kEntities).first(kReservedCount));
} catch (...) {
    RethrowLogged("OzuXmlUtil::ReplaceSpecialCharacters");
}

void OzuXmlUtil::ReplaceSpecialCharactersForCDATAAttr(std::string* pText) try {
    st_Escape(pText, kEntities);
} catch (...) {
    RethrowLogged("OzuXmlUtil::ReplaceSpecialCharactersForCDATAAttr");
}

bool OzuXmlUtil::IsWritableAsUTF8InXML(const char* pcText) try {
    OZN_REQUIRE(pcText, "pcText != NULL");
    const std::string text = pcText;
    return std::none_of(text.begin(), text.end(), st_IsForbidden) && OzuUnicodeUtil::IsProcessableAsUTF8String(text);
} catch (...) {
    RethrowLogged("OzuXmlUtil::IsWritableAsUTF8InXML");
}

}  // namespace ozn
