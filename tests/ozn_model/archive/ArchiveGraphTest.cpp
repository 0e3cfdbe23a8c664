/*
 * Stores small graphs of parts with OzmArchive, loads them again, and compares the bytes with
 * files built by hand and the graphs with the short texts of Describe. Part and Handle supply the
 * links to be stored: counted ones that bring the held part into the file, and plain ones that are
 * written only if their target is in it. The fixture's mode, libraries and compress steer Store as
 * well as Header and TwoParts, so a test sets them before it calls either side. Further tests
 * damage the files, compare the storing order with that of OzaCollectAllObjectInTopObject, and
 * cover undo records, symbols and meaning codes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ozn/model/archive/OzaCollectObject.h"
#include "ozn/model/archive/OzmDocArchiveMapper.h"
#include "ozn/model/archive/OzmSymbolDefinable.h"
#include "ozn/utility/core/OzuScopeExit.h"
#include "ozn/utility/text/OzuGlobalFuncs.h"
#include "support/ArchiveBytes.h"
#include "support/ErrorLog.h"
#include "support/TestModel.h"

namespace ozn::test {
namespace {

using Cause = OzmArchiveException;
using testing::ElementsAre;

std::string g_stored;   // the names of the parts, as their contents are stored
// Read while storing and while loading, so changing it between the two makes writer and reader
// disagree on the number of registrations.
int g_extraDelays = 0;  // what each part registers beyond its handle

class Part;
using PartPtr = OzmSmartPtr<Part, 1>;

/// A stand-in for a relation handle: it holds parts and can point at another handle.
struct Handle {
    bool IsPairSet() const { return true; }
    static void Serialize(void* target, OzmArchive& ar);

    Part* owner;
    std::vector<PartPtr> held{};
    // Not counted, so a handle may point back at a part further up without keeping it alive in a
    // cycle.
    Handle* peer = nullptr;
};

// Spreads its data over the stages of an archive: the name in the contents, extra in the block for
// derived projects, the handle as a delayed relation and seen among the smart pointers. Each stage
// must read exactly what it wrote.
class Part : public OzmObject {
    OZM_DECLARE_CLASS(Part, OzmObject);

    void SerializeContents(OzmArchive& ar) override {
        schema = ar.SchemaMajor(Part::_GetOzmClass());
        if (ar.IsStoring()) g_stored += name;
        ar.IsStoring() ? ar << name : ar >> name;
    }
    // This block exists only in DERIVED_CLASS_MODE; in the compatible mode extra is lost and loads
    // as 0.
    void SerializeContentsForDerivedProject(OzmArchive& ar) override { ar.IsStoring() ? ar << extra : ar >> extra; }
    void SerializeRelations(OzmArchive& ar) override {
        // Registers the handle, to be written or read later by Handle::Serialize. The extra
        // registrations do nothing but raise the count stored for the part.
        ar.Delay(handle);
        for (int i = 0; i < g_extraDelays; ++i)
            ar.DelaySerializeObject(
                &extra, [](void*, OzmArchive&) {}, false);
    }
    void SerializeSmartPtrs(OzmArchive& ar) override {
        if (ar.IsLoading()) {
            // The counted pointer is a temporary, so seen relies on the part being held elsewhere
            // in the graph.
            seen = ar.ReadValue<PartPtr>().Get();
        } else if (!ar.TryToWriteXmObject(seen)) {
            // If the target is not in the file a null is written in its place, because the loading
            // branch expects one pointer in either case.
            ar << PartPtr();
        }
    }
    // Counts the calls, so that a test can tell one finish from several.
    void OnPostSerialize(const OzmArchive&) override { ++finished; }

    char name = 0;
    std::int32_t extra = 0;
    Handle handle{this};
    Part* seen = nullptr;
    std::uint32_t schema = 0;
    int finished = 0;
};
OZN_DEFINE_TEST_CLASS(Part);

/// Maps its own address as well, so that references to it carry a void index.
class SelfMapped : public Part {
    OZM_DECLARE_CLASS(SelfMapped, Part);

    // The handle stays the first registration and the part's own address comes second, so a
    // SelfMapped has one registration more than a Part.
    void SerializeRelations(OzmArchive& ar) override {
        Part::SerializeRelations(ar);
        ar.DelaySerializeObject(
            this, [](void*, OzmArchive&) {}, true, typeid(SelfMapped));
    }
};
OZN_DEFINE_TEST_CLASS(SelfMapped);

// Adds no data of its own and serves to replace Part while loading.
class Override : public Part {
    OZM_DECLARE_CLASS(Override, Part);
};
OZN_DEFINE_TEST_CLASS(Override);

// Loading reads the count, the held parts and the peer, in the order of the later storing pass.
// The filter compares names, which are known by then because the records of all parts come before
// the relations. Under b, a held c stays, while a held a or another b is dropped, so test graphs
// that are loaded must hold later names only.
void Handle::Serialize(void* target, OzmArchive& ar) {
    Handle& handle = *static_cast<Handle*>(target);
    if (ar.IsLoading()) {
        ar.ReadRun(handle.held, ar.ReadCount<std::int32_t>());
        // Holding only later names keeps a damaged file from building a cycle of counted pointers.
        std::erase_if(handle.held, [&](const PartPtr& part) { return !part || part->name <= handle.owner->name; });
        handle.peer = ar.ReadTypedPtr<Handle>();
        return;
    }
    // In the contents phase just the held parts are passed on, which gets them records of their
    // own. The count and the peer belong to the relations and are left for the later pass.
    if (!ar.IsSerializeContentsPhase()) ar << static_cast<std::int32_t>(handle.held.size());
    for (const PartPtr& part : handle.held) ar << part;
    // A peer whose part is not in the file becomes null, so the reader still finds an index here.
    if (!ar.IsSerializeContentsPhase() && !ar.TryToWriteVoidPtr(handle.peer)) ar.WriteVoidPtr(nullptr);
}

/// "a(b c)" for what is held, "~x" for a peer, ">x" for a part that is seen.
std::string Describe(const PartPtr& part) {
    if (!part) return "null";
    std::string text(1, part->name);
    if (part->handle.peer) text += {'~', part->handle.peer->owner->name};
    if (part->seen) text += {'>', part->seen->name};
    // The first held part gets the bracket and the others a space. If the separator is still a
    // bracket after the loop, nothing was held and no closing bracket is due. Only held parts are
    // descended into, so loops through peer or seen end after one name.
    char separator = '(';
    for (const PartPtr& held : part->handle.held) text += std::exchange(separator, ' ') + Describe(held);
    return separator == '(' ? text : text + ')';
}

/// Keeps the session's hatching patterns out of the files.
class TopIsModel : public OzmObjectPlugin {
    bool OnIsSerializeModel(const OzmRuntimeClass*) override { return true; }
};

class ArchiveGraph : public testing::Test {
protected:
    ArchiveGraph() {
        // The global outlives a test, so a value left by an earlier one has to be cleared.
        // g_stored is cleared by Store instead.
        g_extraDelays = 0;
        model.Family()->SetDefaultObjectPlugin(new TopIsModel);
    }

    template <class T = Part>
    PartPtr Make(char name, std::vector<PartPtr> held = {}) {
        PartPtr part = model.Create<T>();
        part->name = name;
        part->handle.held = std::move(held);
        return part;
    }

    // Describe gives "a~c>c(b(c(d~e)) d~e e>a)" for the result. d is held twice, by a and c, while
    // the links from a to c, d to e and e to a are plain. b and c are SelfMapped, so a reader
    // without that class loses exactly these two.
    PartPtr MakeTangle() {
        const PartPtr d = Make('d'), c = Make<SelfMapped>('c', {d}), b = Make<SelfMapped>('b', {c}), e = Make('e');
        const PartPtr a = Make('a', {b, d, e});
        a->handle.peer = &c->handle;
        a->seen = c.Get();
        d->handle.peer = &e->handle;
        e->seen = a.Get();
        e->extra = 300;
        return a;
    }

    ByteVector Store(const std::vector<PartPtr>& tops) {
        g_stored.clear();
        BytesFile file;
        OzmDocArchiveMapper mapper;
        OzmArchive ar(&file, OzmArchive::STORE, &mapper, model.Family(), mode, libraries, 64, compress);
        for (const PartPtr& top : tops) ar << top;
        // Closing comes before the bytes are taken, since the archive itself lives on until the
        // function returns.
        ar.Close();
        return BytesOf(file);
    }

    // Mapper and archive end with this call, so whatever read returns has to hold its parts
    // itself. The mode must match the one used for storing; library versions and compression come
    // from the file.
    template <class Read>
    auto Load(const ByteVector& bytes, const TestModel& into, Read read) {
        BytesFile file(bytes);
        OzmDocArchiveMapper mapper;
        OzmArchive ar(&file, OzmArchive::LOAD, &mapper, into.Family(), mode);
        return read(ar);
    }

    PartPtr Load(const ByteVector& bytes, const TestModel& into) {
        return Load(bytes, into, [](OzmArchive& ar) { return ar.ReadValue<PartPtr>(); });
    }

    /// The header for `libraries`.
    Bytes Header(bool bigEndian = false) const {
        // The old layout has no compression flag, no library table and no block around the class
        // table. The lookup throws without an "OZN" entry, so this must not be called after that
        // entry is removed.
        const bool old = libraries.at("OZN") < 2;
        char system[16];
        std::int32_t major = 0, minor = 0, build = 0;
        oza_uname(system, &major, &minor, &build);
        Bytes bytes(false, bigEndian), first = bytes;
        first.I32(old ? 1000 : 1200).U8(0).String("WINNT").I32(major).I32(minor).I32(build);
        if (!old) first.U8(compress);
        bytes.U8(!bigEndian).Block(first).Compress(compress && !old);

        // The count stands before the records but is known only after the loop, so the records are
        // gathered in a buffer of their own.
        Bytes classes = bytes.Inner(), tables = bytes.Inner();
        int count = 0;
        for (const OzmRuntimeClass* record : OzmRuntimeClassList::GetRuntimeClassList()) {
            if (!libraries.contains(record->GetLibName())) continue;
            classes.ClassRecord(record->GetLibName() != "OZN" ? kTestSchema : old ? 41 : 60, record->GetClassName());
            ++count;
        }
        tables.I32(count).Raw(classes);
        if (old) return bytes.Raw(tables);
        tables.I32(std::ssize(libraries));
        for (const auto& [name, version] : libraries) tables.String(name).I32(version);
        return bytes.Block(tables);
    }

    /// The file of "a~b(b>a)". Indices: 1 the class, 2 and 3 a and its handle, 4 and 5 b and its handle.
    struct Tags {
        // The defaults give a valid file, and a test replaces one at a time. 0x80000001 is class
        // index 1 with the top bit set, which marks a class seen before.
        std::int64_t secondClass = 0x80000001, held = 4, peer = 5;
    };
    ByteVector TwoParts(Tags tags, bool bigEndian = false) const {
        const bool derived = mode == OzmArchive::DERIVED_CLASS_MODE;
        Bytes bytes = Header(bigEndian);
        const auto inner = [&] { return bytes.Inner(); };
        if (libraries.at("OZN") >= 2) bytes.U8(1).I32(0).I32(0);  // a model; no meaning codes, no colours
        // The first record has -1 and a full class record, as the class is new. The second refers
        // back to it by its tag.
        for (const Bytes& record : {Bytes(inner().I32(-1).ClassRecord(kTestSchema, "Part").U8('a')),
                                    Bytes(inner().I32(tags.secondClass).U8('b'))}) {
            bytes.Block64(record);
            if (derived) bytes.Block64(inner().I32(0));
            bytes.U8(1);
            if (derived) bytes.U8(0);
        }
        bytes.I64(-4294967295);
        // Three blocks for each part: its handle, an empty one and its seen pointer. For a these
        // are one held part with the peer, nothing, and null; for b no held part and no peer,
        // nothing, and index 2, which is a.
        for (const Bytes& block : {Bytes(inner().I32(1).I32(tags.held).I32(tags.peer)), inner(), Bytes(inner().I32(0)),
                                   Bytes(inner().I32(0).I32(0)), inner(), Bytes(inner().I32(2))}) {
            bytes.Block(block);
            if (derived) bytes.Block(inner());
        }
        return bytes.Get();
    }

    static constexpr OzmArchive::SerializeMode kModes[] = {OzmArchive::OZN_COMPATIBLE_MODE,
                                                           OzmArchive::DERIVED_CLASS_MODE};
    TestModel model{Part::_GetOzmClass(), SelfMapped::_GetOzmClass()};
    OzmArchive::SerializeMode mode = OzmArchive::OZN_COMPATIBLE_MODE;
    OzmLibInfoTable libraries{{"OZN", 2}, {kTestLibName, 1}};
    bool compress = false;
};

TEST_F(ArchiveGraph, MatchesHandWrittenFiles) {
    const PartPtr b = Make('b'), a = Make('a', {b});
    a->handle.peer = &b->handle;
    b->seen = a.Get();
    // Bit 0 chooses compression, bit 1 the mode and bit 2 the library version. Variant 6, binary
    // 110, is uncompressed, in derived mode and with version 1.
    for (int variant = 0; variant < 8; ++variant) {
        SCOPED_TRACE(variant);
        compress = variant & 1;
        mode = kModes[variant >> 1 & 1];
        const std::uint32_t version = libraries["OZN"] = variant & 4 ? 1 : 2;
        EXPECT_EQ(Store({a}), TwoParts({}));
        // Store is compared with the little-endian form only; files of either byte order have to
        // load.
        for (const bool bigEndian : {false, true}) {
            Load(TwoParts({}, bigEndian), model, [&](OzmArchive& ar) {
                EXPECT_EQ(ar.GetOznLibVersion(), version);
                EXPECT_EQ(ar.GetObjectSchema(OzmModel::_GetOzmClass()), version == 1 ? 41u : 60u);
                EXPECT_FALSE(ar.IsLoading32bit());
                const auto loaded = ar.ReadValue<PartPtr>();
                EXPECT_EQ(Describe(loaded), "a~b(b>a)");
                EXPECT_EQ(loaded->finished, 1);
            });
        }
    }

    libraries["OZN"] = 2;
    // Built before the table is cleared, because Header needs the "OZN" entry. Storing with an
    // empty table must give the same bytes as naming these versions.
    const ByteVector expected = TwoParts({});
    libraries.clear();
    EXPECT_EQ(Store({a}), expected);
}

TEST_F(ArchiveGraph, RefusesIndicesOfTheWrongKindOrRange) {
    // Valid indices are 1 for the class, 2 and 4 for the parts, 3 and 5 for their handles. Thus
    // 0x80000002 names a part as a class, held 3 a handle as a part, peer 4 a part as a handle,
    // and held 6 lies one past the end.
    const Tags damaged[] = {{.secondClass = 0},
                            {.secondClass = 2},
                            {.secondClass = 0x80000000},
                            {.secondClass = 0x80000002},
                            {.secondClass = 0x80000009},
                            {.held = 1},
                            {.held = 3},
                            {.held = 6},
                            {.held = 0x80000001},
                            {.peer = 1},
                            {.peer = 4},
                            {.peer = -1}};
    for (const Tags& tags : damaged) {
        EXPECT_EQ(ArchiveFailureOf([&] { Load(TwoParts(tags), model); }), Cause::badIndex) << &tags - damaged;
    }
    // One past the end fails differently for a handle than for a part: with "vector" instead of
    // badIndex.
    EXPECT_EQ(FailureOf([&] { Load(TwoParts({.peer = 6}), model); }), "vector");
    EXPECT_EQ(FailureOf([&] { Load(TwoParts({}), model, [](OzmArchive& ar) { ar.ReadValue<OzmModelPtr>(); }); }),
              "!rpObject.IsNull() || pObject.IsNull()");

    // The file now claims a newer library version than the reader has, which is refused before any
    // part is read.
    libraries["OZN"] = 3;
    EXPECT_EQ(FailureOf([&] { Load(TwoParts({}), model); }), "citLatest->second >= cit->second");
}

TEST_F(ArchiveGraph, SkipsUnknownClassesAndKeepsEverythingElse) {
    const PartPtr top = MakeTangle();
    for (const auto eachMode : kModes) {
        mode = eachMode;
        const ByteVector bytes = Store({top});
        const PartPtr whole = Load(bytes, model);
        EXPECT_EQ(Describe(whole), Describe(top));
        // held[2] is e, the one part whose extra was set.
        EXPECT_EQ(whole->handle.held[2]->extra, mode == OzmArchive::DERIVED_CLASS_MODE ? 300 : 0);
        // b and c vanish with their class. The null left for b is filtered out of what a holds,
        // and the peer and seen links to c become null.
        EXPECT_EQ(Describe(Load(bytes, {Part::_GetOzmClass()})), "a(d~e e>a)");
        // Here the class of the top part is the unknown one, so there is no object to return.
        EXPECT_EQ(FailureOf([&] { Load(bytes, {SelfMapped::_GetOzmClass()}); }), "pOb != UNKNOWN_OBJECT");
    }
}

TEST_F(ArchiveGraph, AReaderMayHaveFewerHandlesThanTheWriterButNotMore) {
    const PartPtr top = MakeTangle();
    const ByteVector few = Store({top});
    // A SelfMapped registers its handle, 253 extras and itself, 255 in all, the most that one byte
    // can count. With 254 extras it would be 256, and storing fails.
    g_extraDelays = 253;
    const ByteVector many = Store({top});
    EXPECT_EQ(ArchiveFailureOf([&] { Load(few, model); }), Cause::badSchema);
    EXPECT_EQ(Describe(Load(many, model)), Describe(top));
    g_extraDelays = 254;
    EXPECT_EQ(FailureOf([&] { Store({top}); }), "nDelayedCount <= UCHAR_MAX");

    // Plain parts register one less than SelfMapped ones, so 1 + 254 = 255 still fits. The reader
    // then registers only the handle, skips the rest and still finds the peer.
    const PartPtr b = Make('b'), a = Make('a', {b});
    a->handle.peer = &b->handle;
    const ByteVector bytes = Store({a});
    g_extraDelays = 0;
    EXPECT_EQ(Describe(Load(bytes, model)), "a~b(b)");
}

TEST_F(ArchiveGraph, StoresEachObjectOnceAndDropsLinksThatLeaveTheFile) {
    // outside is neither a top nor held by one, so the two links to it must load as null.
    const PartPtr outside = Make('z'), c = Make('c'), a = Make('a', {c}), b = Make('b', {c});
    a->seen = outside.Get();
    a->handle.peer = &outside->handle;
    Load(Store({a, b, c}), model, [](OzmArchive& ar) {
        const auto first = ar.ReadValue<PartPtr>(), second = ar.ReadValue<PartPtr>();
        EXPECT_EQ(Describe(first) + Describe(second), "a(c)b(c)");
        EXPECT_EQ(first->handle.held, second->handle.held);
        // c was already stored below a, so its turn as a top reads as null, although it still
        // counts as the third root.
        EXPECT_TRUE(ar.ReadValue<PartPtr>().IsNull());
        EXPECT_EQ(ar.GetRootObjectCount(), 3u);
    });

    // Unlike an empty table, one that lacks the library of a stored class makes storing fail.
    libraries.erase(kTestLibName);
    EXPECT_EQ(FailureOf([&] { Store({a}); }), "cit != m_zTargetLibInfoTable.end()");
}

TEST_F(ArchiveGraph, AnOverrideLoadsInPlaceOfItsBaseWithTheBasesLayout) {
    const ByteVector bytes = Store({Make('a')});
    Part::_GetOzmClass()->OverrideClass(Override::_GetOzmClass());
    // The override belongs to the class and not to this test, so it is taken back even if loading
    // throws.
    const OzuScopeExit restore([] { Part::_GetOzmClass()->UnOverrideClass(); });
    const PartPtr loaded = Load(bytes, {Part::_GetOzmClass(), Override::_GetOzmClass()});
    EXPECT_EQ(loaded->GetOzmRuntimeClass(), Override::_GetOzmClass());
    // The major schema is the stored schema divided by ten.
    EXPECT_EQ(loaded->schema, kTestSchema / 10);

    const PartPtr unlisted = OzaCreateObject<Part>(model.Family());
    EXPECT_THROW(Store({unlisted}), OzuNotSupportedException);
}

TEST_F(ArchiveGraph, ALongClassNameIsReadWhole) {
    // A length of 300 does not fit in one byte. The second record is found only if the whole name
    // before it was consumed.
    LoadBare(Bytes().ClassRecord(1, std::string(300, 'x')).ClassRecord(7, "Part").Get(), [](OzmArchive& ar) {
        std::uint32_t schema = 0;
        EXPECT_EQ(OzmRuntimeClass::Load(ar, &schema), nullptr);
        EXPECT_EQ(OzmRuntimeClass::Load(ar, &schema), Part::_GetOzmClass());
        EXPECT_EQ(schema, 7u);
    });
}

TEST_F(ArchiveGraph, DamagedFilesFailOrLoadCleanly) {
    compress = true;
    mode = OzmArchive::DERIVED_CLASS_MODE;
    libraries.erase("OZN");  // keeps the class table short
    const ByteVector bytes = Store({MakeTangle()});
    // Every shorter prefix, from the empty file on, must throw. A changed byte may also load,
    // since a value can equal the old one or not matter; the cast wraps 255 + 1 to 0 and 0 - 1 to
    // 255.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        EXPECT_THROW(Load(ByteVector(bytes.begin(), bytes.begin() + i), model), OzuException) << i;
        for (const int value : {0, 255, bytes[i] + 1, bytes[i] - 1, bytes[i] ^ 0x80}) {
            ByteVector damaged = bytes;
            damaged[i] = static_cast<std::uint8_t>(value);
            try {
                // Describe walks the loaded graph so that its pointers are really followed; the
                // text is not used.
                Load(damaged, model, [](OzmArchive& ar) { Describe(ar.ReadValue<PartPtr>()); });
            } catch (const OzuException&) {
            }
        }
    }
}

std::string Collect(const std::vector<OzmObjectPtr>& tops, const std::vector<OzmObjectPtr>& stops = {},
                    OzuUnaryFunction<OzmObjectPtr, bool>* filter = nullptr) {
    // The list goes in holding the stops. With no tops it stays as it is, otherwise it ends up
    // with the collected objects alone.
    std::vector<OzmObjectPtr> objects = stops;
    OzaCollectAllObjectInTopObject(tops, stops, filter, &objects);
    std::string names;
    for (const OzmObjectPtr& object : objects) names += object.DynamicCast<Part>()->name;
    return names;
}

TEST_F(ArchiveGraph, CollectsInRecordOrder) {
    const PartPtr a = MakeTangle(), b = a->handle.held[0], e = a->handle.held[2];
    Store({a});
    // The walk goes depth first: c is reached through b before a's next held part d. Going level
    // by level would give "abdec".
    EXPECT_EQ(g_stored, "abcde");
    EXPECT_EQ(Collect({a}), "abcde");
    EXPECT_EQ(Collect({e, nullptr, a}), "eabcd");
    // A stop is left out even when it is also a top, and c is missing because only b holds it.
    EXPECT_EQ(Collect({a, b}, {b}), "ade");
    EXPECT_EQ(Collect({}, {b}), "b");

    struct : OzuUnaryFunction<OzmObjectPtr, bool> {
        bool operator()(OzmObjectPtr object) override { return object.DynamicCast<Part>()->name == 'b'; }
    } allButB;
    // The filter leaves out b alone and, unlike a stop, still lets the walk go on to c.
    EXPECT_EQ(Collect({a}, {}, &allButB), "acde");
}

TEST_F(ArchiveGraph, ALongChainNeedsNoDeepStack) {
    // Each part holds the one before, so recursion would go 30000 levels deep in storing,
    // collecting and releasing. The equal names do no harm, as this chain is never loaded.
    std::vector<PartPtr> chain{Make('x')};
    while (chain.size() < 30000) chain.push_back(Make('x', {chain.back()}));
    Store({chain.back()});
    EXPECT_EQ(g_stored.size(), chain.size());
    EXPECT_EQ(Collect({chain.back()}).size(), chain.size());
    chain.erase(chain.begin(), chain.end() - 1);
    chain.clear();  // The last pointer takes all of it along.
}

/// Names objects by their headers, as undo does.
class HeaderMapper : public OzmDocArchiveMapper {
    // The recorded object itself, at nest count 1, gets 0 and is written out in full; objects it
    // refers to are named by their header's id.
    std::uint64_t OnGetObjIndex(const OzmObjectBase* object) override {
        return GetRecursiveNestCount() == 1 ? 0 : static_cast<const OzmObject*>(object)->GetObjectHeader()->GetID();
    }
    OzmObjectBase* OnGetObjPointer(std::uint64_t id) override {
        return id ? OzmObjectHeader::FromID(id)->GetObject() : nullptr;
    }
};

TEST_F(ArchiveGraph, AnUndoRecordIsOneUnframedObject) {
    const PartPtr b = Make('b'), a = Make('a', {b});
    a->extra = 9;
    BytesFile file;
    HeaderMapper storing, loading;
    // The archive is a temporary, so it is finished at the end of this statement and the bytes can
    // be compared.
    OzmArchive(&file, OzmArchive::STORE | OzmArchive::UNDO, &storing, model.Family(), OzmArchive::DERIVED_CLASS_MODE)
        .WriteXmObject(a);

    Bytes expected;
    expected.I32(-1).ClassRecord(0, "Part").U8('a').I32(9).I32(1);
    // An id below 0x7FFFFFFF takes 32 bits. From there on that value is written as a marker,
    // followed by the id in 64 bits.
    b.GetID() < 0x7FFFFFFF ? expected.I32(b.GetID()) : expected.I32(0x7FFFFFFF).I64(b.GetID());
    EXPECT_EQ(BytesOf(file), expected.I32(0).I32(0).Get());

    file.Seek(0, OzuFile::FROM_BEGIN);
    OzmArchive ar(&file, OzmArchive::LOAD | OzmArchive::UNDO, &loading, model.Family(), OzmArchive::DERIVED_CLASS_MODE);
    const auto copy = ar.ReadValue<PartPtr>();
    EXPECT_EQ(Describe(copy), "a");
    // Reading an undo record restores the contents only. Relations and smart pointers must be
    // asked for in the order in which they were stored, and b comes back as the live object, not a
    // copy.
    ar.SerializeRelationsAtOnce(copy.Get());
    ar.SerializeSmartPtrsAtOnce(copy.Get());
    EXPECT_THAT(copy->handle.held, ElementsAre(b));
    EXPECT_EQ(copy->extra, 9);
    EXPECT_EQ(ar.GetLoadingPositionInFile(), file.GetLength());
}

struct Symbol : OzmSymbolDefinable {
    Symbol(SymbolType type, std::int32_t id) : type(type), id(id) {}
    SymbolType OnGetSymbolType() const override { return type; }
    OzuString OnGetSymbolPostfix(std::int32_t other) const override { return std::to_string(other); }
    // The own symbol uses the id, as in "HatchingPattern:12"; the overload with an argument lets
    // MakeSymbolById name another one.
    OzuString OnGetSymbolPostfix() const override { return OnGetSymbolPostfix(id); }

    SymbolType type;
    std::int32_t id;
};

TEST_F(ArchiveGraph, SymbolsAndMeaningCodesResolveInTheReader) {
    // newPattern is a copy with the same type and id, hence the same symbol text at another
    // address.
    Symbol pattern(Symbol::HatchingPattern, 12), component(Symbol::Component, 3), newPattern = pattern;
    EXPECT_EQ(pattern.MakeSymbolById(-3), "HatchingPattern:-3");
    EXPECT_EQ(FailureOf([&] { component.MakeSymbolById(1); }),
              "GetSymbolType() == OzmSymbolDefinable::HatchingPattern");

    BytesFile file;
    OzmDocArchiveMapper storing, loading;
    {
        OzmArchive ar(&file, OzmArchive::STORE, &storing, model.Family());
        ar.SerializePointerSymbol(&pattern);
        for (Symbol* symbol : {&pattern, &component, static_cast<Symbol*>(nullptr)}) ar.WritePointerAsSymbol(symbol);
        // Codes are stored as numbers in order of first appearance, so 40, 30, 40 become 1, 2, 1.
        for (const int code : {40, 30, 40}) ar.WriteMeaningCode(code);
    }
    EXPECT_EQ(BytesOf(file), Header()
                                 .String("HatchingPattern:12")
                                 .String("HatchingPattern:12")
                                 .String("Component:3")
                                 .String("")
                                 .I32(1)
                                 .I32(2)
                                 .I32(1)
                                 .Get());
    const auto table = storing.GetPointerSymbolMapper();
    // The name is already taken by component, and the read below still gives component: a second
    // mapping does not replace the first.
    table->MapPointerSymbol("Component:3", &pattern);
    EXPECT_EQ(table->GetHatchingPatternSymbolSize(), 1);

    file.Seek(0, OzuFile::FROM_BEGIN);
    loading.SetInitialPointerSymbolTableForLoading(table);
    OzmArchive ar(&file, OzmArchive::LOAD, &loading, model.Family());
    // Ties the stored pattern symbol to newPattern, so it has to come before the reads that
    // resolve that symbol.
    ar.SerializePointerSymbol(&newPattern);
    EXPECT_EQ(ar.ReadPointerAsSymbol(), &newPattern);
    EXPECT_EQ(ar.ReadPointerAsSymbol(), &component);
    EXPECT_EQ(ar.ReadPointerAsSymbol(), nullptr);
    // Only equality is checked, because the reader may number the codes differently from the
    // writer.
    const std::int32_t first = ar.ReadMeaningCode();
    EXPECT_NE(ar.ReadMeaningCode(), first);
    EXPECT_EQ(ar.ReadMeaningCode(), first);
}

}  // namespace
}  // namespace ozn::test
