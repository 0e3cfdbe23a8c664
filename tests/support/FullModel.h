#pragma once

#include <string>
#include <vector>

#include "ozn/assembly/OzmAssembly.h"
#include "ozn/model/element/OzmObjectWrapper.h"
#include "support/Documents.h"
#include "support/ModelDump.h"
#include "support/TestGraph.h"

namespace ozn::test {

/// What a document of the library version keeps of a dump: the oldest version stores no element ids and no names for
/// kinds of relation, which come back as -1 and as codes that name nothing.
std::string CarriedBy(std::uint32_t libVersion, std::string dump);

/// A small model with an object of every creatable persistent class and a property of every kind that a document
/// keeps. What the model cannot reach, the assembly graph and two plain objects, comes along as further top objects.
class FullModel {
public:
    /// Everything that the oldest library version can carry, and no more.
    enum class Extent { Latest, Version1 };

    /// A session ready for the assembly graph, filled.
    explicit FullModel(Extent extent = Extent::Latest);
    /// An empty session of the same kind, for a document to be loaded into.
    struct Empty {};
    explicit FullModel(Empty);

    const TestModel& Model() const { return m_model; }
    TestModel& Model() { return m_model; }
    /// The top objects beside the model, in the order in which a document holds them.
    const std::vector<OzmObjectPtr>& Roots() const { return m_roots; }

    std::string Dump(Detail detail = Detail::Stored) const { return ozn::test::Dump(m_model, detail, m_roots); }

    ByteVector Save(const DocumentForm& form = {}) const;
    void Save(OzuFile& file, const DocumentForm& form = {}) const;
    /// Into this session, whose model must be empty. The roots are those of the document.
    void Load(const ByteVector& bytes, const DocumentForm& form = {});
    void Load(OzuFile& file, const DocumentForm& form = {});

    /// Takes every representation out to memory, or brings them all back.
    void UnloadAll() const;
    void ReloadAll() const;

    /// The number of roots beside the model.
    static constexpr std::size_t kRoots = 3;

private:
    void Build(Extent extent);

    TestModel m_model;
    std::vector<OzmObjectPtr> m_roots;
};

}  // namespace ozn::test
