// Documents of a whole model, damaged as disks and transfers damage them: bits flipped, bytes set, the end cut off,
// bytes put in or taken out, and runs of bytes copied over others or swapped. Each either is refused with the library's
// own exception, or loads into a model that saves, whose save loads into the same model and saves as the same bytes,
// and in which an edit can be undone and redone.
//
// The default run tries a sample of mutants of each document. OZN_DAMAGED_DOCUMENTS=N tries N of each, starting at
// mutant OZN_DAMAGED_DOCUMENTS_FROM (0 by default), so that large batches can be shared between processes; a failure
// names its document and mutant, which the same variables bring back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "ozn/model/component/OzmComponent.h"
#include "support/ErrorLog.h"
#include "support/FullModel.h"
#include "support/TestAssembly.h"
#include "whole/StoredFiles.h"

namespace ozn::test {
namespace {

std::size_t FromEnvironment(const char* name, std::size_t otherwise) {
    const char* value = std::getenv(name);
    return value && *value ? std::stoull(value) : otherwise;
}

struct Original {
    std::string name;
    ByteVector bytes;
    DocumentForm form;
};

/// The model in each form that a document can take, and the documents that earlier versions of the library wrote.
const std::vector<Original>& Originals() {
    static const std::vector<Original> originals = [] {
        std::vector<Original> made;
        const FullModel latest;
        for (const auto& [name, form] : {std::pair{"plain", DocumentForm{}},
                                         {"compressed", DocumentForm{.compress = true}},
                                         {"derived", DocumentForm{.mode = OzmArchive::DERIVED_CLASS_MODE}}}) {
            made.push_back({name, latest.Save(form), form});
        }
        for (const StoredFile& stored : StoredFiles())
            made.push_back({stored.name, ByteVector(stored.bytes.begin(), stored.bytes.end()), {}});
        return made;
    }();
    return originals;
}

/// Damages a copy of a document in one to three ways, drawn from the mutant's number, and says how.
class Mutant {
public:
    Mutant(const ByteVector& original, std::size_t number) : m_bytes(original), m_random(number) {
        const int changes = 1 + Below(3);
        for (int i = 0; i < changes && !m_bytes.empty(); ++i) Change();
    }

    const ByteVector& Bytes() const { return m_bytes; }
    std::string Description() const { return m_description.str(); }

private:
    std::size_t Below(std::size_t limit) { return limit == 0 ? 0 : m_random() % limit; }
    /// A run that starts anywhere, mostly short as records and fields are, now and then long as blocks are.
    std::size_t RunLength() { return 1 + Below(Below(4) == 0 ? 512 : 16); }
    std::uint8_t AnyByte() {
        // Small counts, signs and the ends of a byte's range say more to a reader than any other values.
        constexpr std::uint8_t kTelling[] = {0x00, 0x01, 0x02, 0x7F, 0x80, 0xFE, 0xFF};
        return Below(2) ? kTelling[Below(std::size(kTelling))] : static_cast<std::uint8_t>(m_random());
    }

    void Change() {
        const std::size_t size = m_bytes.size();
        const std::size_t at = Below(size);
        switch (Below(7)) {
            case 0: {
                const int bit = static_cast<int>(Below(8));
                m_bytes[at] ^= static_cast<std::uint8_t>(1 << bit);
                m_description << "flip bit " << bit << " at " << at << "; ";
                break;
            }
            case 1:
                m_bytes[at] = AnyByte();
                m_description << "set " << int{m_bytes[at]} << " at " << at << "; ";
                break;
            case 2:
                m_bytes.resize(at);
                m_description << "cut at " << at << "; ";
                break;
            case 3: {
                const std::size_t length = RunLength();
                ByteVector inserted(length);
                for (std::uint8_t& byte : inserted) byte = AnyByte();
                m_bytes.insert(m_bytes.begin() + static_cast<std::ptrdiff_t>(at), inserted.begin(), inserted.end());
                m_description << "insert " << length << " at " << at << "; ";
                break;
            }
            case 4: {
                const std::size_t length = std::min(RunLength(), size - at);
                m_bytes.erase(m_bytes.begin() + static_cast<std::ptrdiff_t>(at),
                              m_bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
                m_description << "delete " << length << " at " << at << "; ";
                break;
            }
            case 5: {
                // A run copied over another, as a misplaced write leaves it.
                const std::size_t from = Below(size);
                const std::size_t length = std::min({RunLength(), size - at, size - from});
                std::copy_n(ByteVector(m_bytes.begin() + static_cast<std::ptrdiff_t>(from),
                                       m_bytes.begin() + static_cast<std::ptrdiff_t>(from + length))
                                .begin(),
                            length, m_bytes.begin() + static_cast<std::ptrdiff_t>(at));
                m_description << "copy " << length << " from " << from << " to " << at << "; ";
                break;
            }
            default: {
                // Two runs that do not overlap trade places.
                std::size_t first = at, second = Below(size);
                if (first > second) std::swap(first, second);
                const std::size_t length = std::min(RunLength(), second - first);
                if (length == 0 || second + length > size) break;
                std::swap_ranges(m_bytes.begin() + static_cast<std::ptrdiff_t>(first),
                                 m_bytes.begin() + static_cast<std::ptrdiff_t>(first + length),
                                 m_bytes.begin() + static_cast<std::ptrdiff_t>(second));
                m_description << "swap " << length << " at " << first << " and " << second << "; ";
                break;
            }
        }
    }

    ByteVector m_bytes;
    std::mt19937_64 m_random;
    std::ostringstream m_description;
};

std::size_t RelationKinds(const FullModel& model) {
    return model.Model()->GetSingleton().CountMeaningCodesForOznInternalUse(
        OzmSingleton::CODE_CATEGORY_GENERIC_RELATION);
}

/// The dump of a model, or a mark where it cannot be read: a damaged element may keep an index that its getters refuse
/// with the library's exception, as one that a caller builds may. A property whose value is empty is left out, since a
/// document keeps none and a damaged one may read as one.
const std::vector<std::string> kRefused{"a getter refused"};

std::vector<std::string> DumpOf(const FullModel& model) {
    std::string dump;
    try {
        dump = model.Dump();
    } catch (const OzuException&) {
        return kRefused;
    }
    const auto isEmptyProperty = [](const std::string& line) {
        const std::size_t kind = line.rfind(":0 ");
        return line.starts_with("  property ") && kind != std::string::npos &&
               line.find(' ', kind + 3) == std::string::npos;
    };
    std::vector<std::string> lines;
    std::istringstream in(dump);
    // A key read from damage may hold a line feed: what follows it belongs to the line before.
    for (std::string line; std::getline(in, line);) {
        if (!lines.empty() && !line.starts_with("#") && !line.starts_with("  ")) {
            lines.back() += '\n' + line;
        } else {
            lines.push_back(line);
        }
    }
    std::erase_if(lines, isEmptyProperty);
    return lines;
}

/// Where two dumps part, for a failure message.
std::string FirstDifference(const std::vector<std::string>& first, const std::vector<std::string>& second) {
    std::size_t i = 0;
    while (i < first.size() && i < second.size() && first[i] == second[i]) ++i;
    const auto at = [&](const std::vector<std::string>& lines) { return i < lines.size() ? lines[i] : "(the end)"; };
    return "line " + std::to_string(i) + ": \"" + at(first) + "\" against \"" + at(second) + "\"";
}

/// Runs `step`, and turns any exception into a failure that names it; false then.
template <class Step>
bool Survives(const char* what, const std::string& mutant, const ErrorLog& log, Step&& step) {
    try {
        step();
        return true;
    } catch (const OzuException&) {
        ADD_FAILURE() << what << " threw \"" << log.Message() << "\" for " << mutant;
    } catch (const std::exception& error) {
        ADD_FAILURE() << what << " threw " << error.what() << " for " << mutant;
    } catch (...) {
        ADD_FAILURE() << what << " threw something that is not the library's for " << mutant;
    }
    return false;
}

/// The checks for one mutant. A loaded model is saved in the latest form of its document's mode, which is what a
/// program does with a document that it opened.
void Check(const Original& original, const ByteVector& bytes, const std::string& name) {
    const ErrorLog log;

    FullModel loaded{FullModel::Empty{}};
    try {
        loaded.Load(bytes, original.form);
    } catch (const OzuException&) {
        // Refused, as it may be. The session edits and saves what it holds then: the empty model that it had, or the
        // model read in full ahead of a top object that was refused.
        Survives("editing and saving after a refused load", name, log, [&] {
            loaded.Model()->CreateComponent(kPartType)->SetIntegerProperty("Edited", 1);
            // It saves only the model, since the refused load gave it no other top objects.
            const DocumentForm form{.mode = original.form.mode};
            BytesFile file(loaded.Save(form));
            const FullModel reloaded{FullModel::Empty{}};
            LoadDocument(reloaded.Model(), file, 0, form);
        });
        return;
    } catch (const std::exception& error) {
        ADD_FAILURE() << "loading threw " << error.what() << " for " << name;
        return;
    } catch (...) {
        ADD_FAILURE() << "loading threw something that is not the library's for " << name;
        return;
    }
    // A top object that an earlier one brings along reads as null in its own place (see below); a caller stores none.
    if (std::ranges::find(loaded.Roots(), nullptr) != loaded.Roots().end()) return;
    const DocumentForm form{.mode = original.form.mode};
    ByteVector saved;
    if (!Survives("saving the loaded model", name, log, [&] { saved = loaded.Save(form); })) return;

    FullModel reloaded{FullModel::Empty{}};
    const std::size_t kindsBefore = RelationKinds(reloaded);
    if (!Survives("loading its save", name, log, [&] { reloaded.Load(saved, form); })) return;
    // Damage can link an earlier top object to a later one, which a document then brings inside the earlier and reads
    // back as null in its own place; the guide asks for top objects stored from the bottom up.
    if (std::ranges::find(reloaded.Roots(), nullptr) != reloaded.Roots().end()) return;
    // Where the damage left a getter that refuses, such as one for a name whose value is empty, the save leaves that
    // value out, and the reloaded model answers without it; the bytes below still hold it to the save.
    const std::vector<std::string> dumpLoaded = DumpOf(loaded), dumpReloaded = DumpOf(reloaded);
    EXPECT_TRUE(dumpReloaded == dumpLoaded || dumpLoaded == kRefused)
        << "its save loads into another model, at " << FirstDifference(dumpLoaded, dumpReloaded) << ": " << name;
    ByteVector again;
    if (!Survives("saving the reloaded model", name, log, [&] { again = reloaded.Save(form); })) return;
    // A save lists the keyless kinds of relation that the process knows, and each load of such a kind makes a new one
    // (the older format names none), so only a load that made none must give the same bytes again.
    if (RelationKinds(reloaded) == kindsBefore)
        EXPECT_TRUE(again == saved) << "the second save differs from the first: " << name;

    // An edit of the loaded objects, which undo records as they are, and a new one, undone and redone.
    const TestModel& model = loaded.Model();
    Survives("an edit undone and redone", name, log, [&] {
        model.Undo().Enable(true);
        std::vector<OzmComponentPtr> components;
        model->CollectAllComponentInModel(&components);
        for (const OzmComponentPtr& component : components) component->SetIntegerProperty("Edited", 1);
        model->CreateComponent(kPartType)->SetIntegerProperty("Edited", 2);
        model.Undo().Check();
        model.Undo().Undo();
        model.Undo().Redo();
    });
    ByteVector edited;
    if (!Survives("saving after undo and redo", name, log, [&] { edited = loaded.Save(form); })) return;
    FullModel editedReloaded{FullModel::Empty{}};
    Survives("loading the save after undo and redo", name, log, [&] { editedReloaded.Load(edited, form); });
}

TEST(DamagedDocuments, AreRefusedOrLoadIntoAModelThatSavesLoadsAndUndoes) {
    const std::size_t count = FromEnvironment("OZN_DAMAGED_DOCUMENTS", 40);
    const std::size_t from = FromEnvironment("OZN_DAMAGED_DOCUMENTS_FROM", 0);
    // A batch goes on past a failing mutant, so that one run shows what else fails, but not for ever.
    constexpr int kFailuresShown = 5;
    const auto parts = [] {
        return testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
    };
    int failures = 0;
    for (const Original& original : Originals()) {
        // The checks hold for the document as it was written.
        const int before = parts();
        Check(original, original.bytes, original.name);
        ASSERT_EQ(parts(), before) << "the checks fail for " << original.name << " itself";
        for (std::size_t number = from; number < from + count && failures < kFailuresShown; ++number) {
            const Mutant mutant(original.bytes, number);
            const std::string name =
                original.name + " mutant " + std::to_string(number) + " (" + mutant.Description() + ")";
            const ErrorLog log;
            const int failed = parts();
            Survives("the checks", name, log, [&] { Check(original, mutant.Bytes(), name); });
            if (parts() != failed) ++failures;
        }
    }
}

// Every byte of a document in turn, set to values that mean most to a reader of the field that holds it: zero, the ends
// of a byte's two ranges, and one more than it was. The default run takes every 997th byte of each document;
// OZN_DAMAGED_BYTES=all takes every byte, and OZN_DAMAGED_BYTES_SHARD=i/n only the bytes whose offset is i modulo n,
// so that the whole sweep can be shared between processes. OZN_DAMAGED_BYTES_DOCUMENT names the one document to damage.
TEST(DamagedDocuments, EachByteSetInTurnIsRefusedOrLoadsIntoAModelThatSaves) {
    const char* every = std::getenv("OZN_DAMAGED_BYTES");
    const bool all = every && std::string(every) == "all";
    std::size_t shard = 0, shards = all ? 1 : 997;
    if (const char* text = std::getenv("OZN_DAMAGED_BYTES_SHARD"); all && text && *text) {
        const std::string value(text);
        shard = std::stoull(value.substr(0, value.find('/')));
        shards = std::stoull(value.substr(value.find('/') + 1));
    }
    std::vector<Original> documents = Originals();
    documents.push_back(
        {"version 1", FullModel(FullModel::Extent::Version1).Save({.libVersion = 1}), {.libVersion = 1}});
    if (const char* only = std::getenv("OZN_DAMAGED_BYTES_DOCUMENT"); only && *only)
        std::erase_if(documents, [&](const Original& document) { return document.name != only; });
    const int kFailuresShown = all ? 500 : 5;
    int failures = 0;
    for (const Original& original : documents) {
        for (std::size_t at = shard; at < original.bytes.size() && failures < kFailuresShown; at += shards) {
            const std::uint8_t was = original.bytes[at];
            for (const std::uint8_t value : {std::uint8_t{0x00}, std::uint8_t{0xFF}, std::uint8_t{0x7F},
                                             std::uint8_t{0x80}, static_cast<std::uint8_t>(was + 1)}) {
                if (value == was) continue;
                ByteVector bytes = original.bytes;
                bytes[at] = value;
                const std::string name = original.name + " with " + std::to_string(value) + " at " + std::to_string(at);
                const ErrorLog log;
                const int before = testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
                Survives("the checks", name, log, [&] { Check(original, bytes, name); });
                if (testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() != before)
                    ++failures;
            }
        }
    }
}

// A changed bit or two can give a component the id of another, here of the model's own. Its references were then
// saved by a path that named the other, and came back unbound; now the later one takes a fresh id when it loads.
TEST(DamagedDocuments, TwoComponentsOfOneIdComeBackApart) {
    const std::pair<const char*, std::size_t> kMutants[] = {{"plain", 4007394}, {"compressed", 4057332}};
    for (const auto& [document, number] : kMutants) {
        const auto original = std::ranges::find(Originals(), document, &Original::name);
        ASSERT_NE(original, Originals().end());
        const Mutant mutant(original->bytes, number);
        const std::string name = std::string(document) + " mutant " + std::to_string(number);
        Check(*original, mutant.Bytes(), name);

        FullModel loaded{FullModel::Empty{}};
        loaded.Load(mutant.Bytes(), original->form);
        std::vector<OzmComponentPtr> components;
        loaded.Model()->CollectAllComponentInModel(&components);
        std::set<std::int32_t> ids{0};
        for (const OzmComponentPtr& component : components)
            EXPECT_TRUE(ids.insert(component->GetComponentID()).second) << name;
    }
}

}  // namespace
}  // namespace ozn::test
