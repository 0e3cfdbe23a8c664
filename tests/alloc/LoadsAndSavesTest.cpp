// The allocation-failure rows of saving and loading documents, and of sub-files in a container.
#include "alloc/AllocationHarness.h"

namespace ozn::test::alloc {

class SaveWork : public Work {
public:
    SaveWork() { m_model.Edit(); }
    void Act() override {
        m_before = Uncounted([this] { return Dump(m_model.Model()); });
        for (const bool compress : {false, true}) {
            OzuMemFile file;
            OzmDocArchiveMapper mapper;
            OzmArchive ar(&file, OzmArchive::STORE, &mapper, m_model.Model().Family(), OzmArchive::OZN_COMPATIBLE_MODE,
                          {}, OzmArchive::DEFAULT_BUFFER_SIZE, compress);
            ar << m_model.Model().Model();
            ar.Close();
        }
    }
    std::string Verify(bool) override {
        if (Dump(m_model.Model()) != m_before) return "saving changed the model";
        return CheckSound(m_model.Model());
    }

private:
    EditedModel m_model;
    std::string m_before;
};

const Document& SmallDocument() {
    static const Document document = [] {
        EditedModel model;
        model.Edit();
        return Document{SaveModel(model.Model(), /*compress=*/true), Stored(model.Model())};
    }();
    return document;
}

class LoadWork : public Work {
public:
    LoadWork() : m_file(SmallDocument().bytes) {}
    void Act() override {
        OzmDocArchiveMapper mapper;
        OzmArchive ar(&m_file, OzmArchive::LOAD, &mapper, m_target.Family());
        m_target->Serialize(ar);
    }
    std::string Verify(bool failed) override {
        if (!failed && Stored(m_target) != SmallDocument().stored) return "the load made another model";
        return CheckSound(m_target);
    }

private:
    TestModel m_target{/*undoCount=*/20};
    BytesFile m_file;
};

// ---- A document with an assembly graph ----

/// The model and, stored as further roots after it from the bottom up, an assembly graph paired with occurrence trees:
/// an assembly that places a child assembly and a body, the child placing the body too.
const Document& GraphDocument() {
    static const Document document = [] {
        const TestModel model = GraphModel();
        const OzmAssemblyPtr top = AddAssembly(model), child = AddAssembly(model);
        const OzmBodyPtr body = AddBody(model);
        const OzmAsmInstPtr instance = model.Create<OzmAsmInst>();
        top->AddChildAsmInst(instance);
        child->AddParentAsmInst(instance);
        PlaceBody(model, top, body)->SetAsmInstName("left");
        PlaceBody(model, child, body);
        OzuMemFile file;
        StoreDocument(file, model.Family(), {model.Model(), body, child, top});
        return Document{BytesOf(file), Stored(model)};
    }();
    return document;
}

class LoadGraphWork : public Work {
public:
    LoadGraphWork() : m_file(GraphDocument().bytes) {
        m_target.Undo().SetUndoCount(20);
        m_target.Undo().Enable(true);
    }
    void Act() override {
        OzmDocArchiveMapper mapper;
        OzmArchive ar(&m_file, OzmArchive::LOAD, &mapper, m_target.Family());
        m_target->Serialize(ar);
        for (OzmObjectPtr& root : m_roots) root = ar.ReadValue<OzmObjectPtr>();
    }
    std::string Verify(bool failed) override {
        if (!failed) {
            if (Stored(m_target) != GraphDocument().stored) return "the load made another model";
            if (std::count(m_roots.begin(), m_roots.end(), nullptr) != 0) return "the load lost a root";
        }
        return CheckSound(m_target);
    }

private:
    TestModel m_target = GraphModel();
    BytesFile m_file;
    /// Made before the count starts, so that every allocation tried is the library's.
    std::vector<OzmObjectPtr> m_roots = std::vector<OzmObjectPtr>(3);
};

/// A document that holds objects of a caller's class whose counted members hold attributes that in turn hold their
/// keepers by relations, loaded into a session that knows the class. A load that fails frees what it read.
class LoadCallersElementsWork : public Work {
public:
    LoadCallersElementsWork() : m_file(Document().bytes) {}
    void Act() override {
        OzmDocArchiveMapper mapper;
        OzmArchive ar(&m_file, OzmArchive::LOAD, &mapper, m_target.Family());
        m_target->Serialize(ar);
    }
    std::string Verify(bool failed) override {
        if (!failed && Stored(m_target) != Document().stored) return "the load made another model";
        if (std::string fault = RoundTrip(m_target, {}, "after the failure"); !fault.empty()) return fault;
        for (const bool undo : {true, false}) {
            try {
                undo ? m_target.Undo().Undo() : m_target.Undo().Redo();
            } catch (const OzuException&) {
                return std::string(undo ? "undo" : "redo") + " after the failure throws";
            }
        }
        return "";
    }

private:
    static TestModel WithKeepers() {
        TestModel model{MemberKeeper::_GetOzmClass()};
        model.Undo().SetUndoCount(20);
        model.Undo().Enable(true);
        return model;
    }
    static const ::ozn::test::alloc::Document& Document() {
        static const ::ozn::test::alloc::Document document = [] {
            const TestModel model = WithKeepers();
            const OzmCompRepPtr rep = AddRep(model);
            for (int i = 0; i < 2; ++i) {
                const OzmSmartPtr<MemberKeeper> keeper = model.Create<MemberKeeper>();
                rep->AddAttribute(keeper);
                const OzmAttributePtr end = rep->CreateAttribute();
                keeper->Keep(end);
                end->AddGruhPair(keeper, end->PrepareGruhMeaningCode("Held"), false, true);
            }
            return ::ozn::test::alloc::Document{SaveModel(model), Stored(model)};
        }();
        return document;
    }

    TestModel m_target = WithKeepers();
    BytesFile m_file;
};

/// Sub-files added to and removed from a container in memory files, among free records of several sizes, so that
/// its account of free space splits, merges and grows while the files grow. What a call reports as stored reads back,
/// the structure stays valid, and the container takes and gives back further sub-files afterwards.
template <bool fast>
class ContainerWork : public Work {
public:
    ContainerWork() {
        m_container = fast ? std::unique_ptr<OzuFileContainer>(new OzuFastFileContainer(&m_base, &m_tree, 4))
                           : std::unique_ptr<OzuFileContainer>(OzuFileContainer::CreateSingleFileImpl(&m_base));
        for (std::size_t i = 0; i < 8; ++i) Add(30 + 20 * i);
        for (const std::size_t i : {1, 3, 4, 6}) Remove(i);
    }
    void Act() override {
        for (const std::size_t size : {50, 10, 200}) Add(size);
        for (const std::size_t i : {0, 5, 8}) Remove(i);
        Add(120);
        Remove(2);
    }
    std::string Verify(bool) override {
        if (!m_container->IsValidStructure()) return "the container's structure is damaged";
        for (const auto& [index, bytes] : m_stored) {
            if (Read(index) != bytes) return "a stored sub-file reads back otherwise";
        }
        try {
            Add(70);
            const auto [index, bytes] = *m_stored.rbegin();
            if (Read(index) != bytes) return "a sub-file stored afterwards reads back otherwise";
            while (!m_stored.empty()) RemoveIndex(m_stored.begin()->first);
        } catch (const OzuException&) {
            return "the container refuses work afterwards";
        }
        return m_container->IsValidStructure() ? "" : "the container's structure is damaged at the end";
    }

private:
    void Add(std::size_t size) {
        const std::string bytes = Uncounted([&] { return std::string(size, char('a' + m_order.size() % 26)); });
        const auto source = Uncounted([&] { return std::make_unique<BytesFile>(bytes); });
        const std::uint64_t index = m_container->AddFile(source.get());
        Uncounted([&] {
            m_stored.emplace(index, bytes);
            m_order.push_back(index);
        });
    }
    /// The i-th sub-file added, if it is still there. One whose removal failed may be there or not, and is left be.
    void Remove(std::size_t i) {
        RemoveIndex(Uncounted([&] { return i < m_order.size() ? m_order[i] : 0; }));
    }
    void RemoveIndex(std::uint64_t index) {
        if (!m_stored.contains(index)) return;
        Uncounted([&] { m_stored.erase(index); });
        m_container->RemoveFile(index);
    }
    std::string Read(std::uint64_t index) {
        const std::unique_ptr<OzuFile> file(m_container->OpenFileToRead(index));
        return ContentOf(*file);
    }

    // Small blocks, so that the files grow in the middle of the container's writes.
    OzuMemFile m_base{16}, m_tree{16};
    std::unique_ptr<OzuFileContainer> m_container;
    std::map<std::uint64_t, std::string> m_stored;
    std::vector<std::uint64_t> m_order;
};

AreaRows LoadsAndSavesRows() {
    AreaRows rows;
    rows.plain = {Make<SaveWork>("Saving"), Make<LoadWork>("Loading"), Make<LoadGraphWork>("LoadingAnAssemblyGraph")};
    rows.scripted = {Make<LoadCallersElementsWork>("LoadingCallersElements"),
                     Make<ContainerWork<true>>("SubFilesInAFastContainer")};
    return rows;
}

}  // namespace ozn::test::alloc
