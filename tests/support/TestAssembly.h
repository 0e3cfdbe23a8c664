/*
 * Adds polygon representations to a test model and gives two ways to watch them being unloaded and
 * loaded. One is a factory whose holders keep attributes in memory and count themselves; the other
 * is a body operation that logs the callbacks it receives in their order. Both leave their results
 * where a test can read them: in shared counts and in a string of names.
 */
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ozn/model/attribute/OzmAttribute.h"
#include "ozn/model/component/OzmComponent.h"
#include "ozn/model/element/OzmElementAlias.h"
#include "ozn/model/representation/OzmCompRep.h"
#include "ozn/model/representation/OzmCompRepUnloadedData.h"
#include "support/TestModel.h"

namespace ozn::test {

inline constexpr OzmComponentType kPartType{1};

/// A new polygon representation of `component`, or of a new one.
inline OzmCompRepPtr AddRep(const TestModel& model, OzmComponentPtr component = nullptr) {
    if (!component) component = model->CreateComponent(kPartType);
    OzmCompRepPtr rep = model.Create<OzmCompRep>();
    rep->SetCompRepType(OzmCompRep::POLYGON_TYPE);
    component->AddRepresentation(rep);
    return rep;
}

/// Unloads a representation's attributes, with their "Number" property and their aliases, into memory.
class AttributeHolderFactory : public OzmCompRepUnloadedDataFactory {
public:
    // Shared by a factory, its holders and the factories these make, so it outlives each of them.
    // One count only grows, the other falls again: after two holders, one of them destroyed, made
    // is 2 and alive is 1.
    struct Counts {
        int made = 0;
        int alive = 0;
    };

    // The default argument is evaluated at each call, so factories made without one count
    // separately.
    explicit AttributeHolderFactory(std::shared_ptr<Counts> shared = std::make_shared<Counts>())
        : OzmCompRepUnloadedDataFactory(nullptr), counts(std::move(shared)) {}

    OzmCompRepUnloadedData* OnCreateUnloadedData(OzmCompRepPtr rep) override {
        auto holder = std::make_unique<Holder>(counts);
        holder->Save(rep, GetHatchingPatternSymbolTable());
        return holder.release();
    }

    std::shared_ptr<Counts> counts;

private:
    class Holder : public OzmCompRepUnloadedData {
    public:
        explicit Holder(std::shared_ptr<Counts> counts) : m_counts(std::move(counts)) {
            ++m_counts->made;
            ++m_counts->alive;
        }
        ~Holder() override { --m_counts->alive; }

    private:
        void OnSave(const OzmCompRepPtr& rep) override {
            for (const OzmAttributePtr& attribute : rep->GetAttributeList()) {
                // The names refer to the new pair inside m_items, so the next line writes the
                // property straight into the list. They hold only until the next emplace_back,
                // which may move the items.
                auto& [number, aliasIndex] = m_items.emplace_back(0, attribute->GetAssignedAliasIndex());
                attribute->GetIntegerProperty("Number", &number);
            }
        }
        void OnLoad(const OzmCompRepPtr& rep) override {
            for (const auto& [number, aliasIndex] : m_items) {
                const OzmAttributePtr attribute = rep->CreateAttribute();
                attribute->SetIntegerProperty("Number", number);
                // The alias gets its saved index back, so the new attribute is found under the
                // same index as the old one. Index 0 counts as having no alias.
                if (aliasIndex) rep->CreateElementAliasWithSpecifiedIndexForNoxInternalUse(aliasIndex, attribute);
            }
        }
        OzmCompRepUnloadedDataFactory* OnCreateSameTypeFactory() override {
            // Handing on the counts keeps holders of the new factory in the same tally.
            return new AttributeHolderFactory(m_counts);
        }

        std::shared_ptr<Counts> m_counts;
        // Number and alias index of each attribute, in the order of the attribute list.
        std::vector<std::pair<std::int32_t, std::uint64_t>> m_items;
    };
};

/// Notes its calls by name, and does in their place what the representation would have done.
class RecordingBodyOperation : public OzmCompRep::BodyOperation {
public:
    /// The body is the representation's header, which undo leaves in place.
    void AttachTo(const OzmCompRepPtr& rep) { rep->SetBodyForNoxInternalUse(rep.GetObjectHeader(), this); }
    // Empties the log as it returns it, so each call gives only what came since the last: perhaps
    // "PreLoad Load PostLoad", then an empty string.
    std::string TakeCalls() { return std::exchange(m_calls, {}); }

    void OnReleaseBody(void*) override { Note("Release"); }
    void OnCopyElements(void*, void*, OzmElementMap*) override { Note("CopyElements"); }
    OzmCompRepPtr OnCreateSameTypeCompRep() override { return nullptr; }
    void OnPostCreateAttribute(void*, OzmAttributePtr) override { Note("PostCreateAttribute"); }
    void OnPreClearScope(void*) override { Note("PreClearScope"); }
    void OnPreLoadTemporaryFile(void*) override { Note("PreLoad"); }
    void OnLoadTemporaryFile(void*) override { Note("Load"); }
    void OnPostLoadTemporaryFile(void*) override { Note("PostLoad"); }
    void OnPrepareUnloading(void* body, OzmCompRep::UnloadedDataPtr*) override {
        Note("PrepareUnloading");
        // The cast relies on the body being the object header that AttachTo passed; with another
        // kind of body it would be invalid.
        static_cast<OzmCompRep*>(static_cast<OzmObjectHeader*>(body)->GetObject())->PrepareUnloading();
    }
    bool OnIsBodyLoaded(void*) override { return true; }
    void OnLoadBody(void*) override { Note("LoadBody"); }
    void OnUnloadBody(void*) override { Note("UnloadBody"); }
    void OnAttachBody(void*, const OzmCompRepPtr&) override { Note("AttachBody"); }
    void OnPostProcessOfLoading(const OzmCompRepPtr& rep) override {
        Note("PostProcess");
        rep->PostProcessOfLoading();
    }
    void OnTransformBody(void*, double, const double*) override { Note("Transform"); }

private:
    // The space goes in front of every name but the first, so the log can be compared with a plain
    // list of names.
    void Note(const std::string& call) { m_calls += m_calls.empty() ? call : ' ' + call; }

    std::string m_calls;
};

}  // namespace ozn::test
