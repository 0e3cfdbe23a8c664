/*
 * Keeps an unloaded representation in a memory file written by the scope serializer. The factory
 * saves into a new holder at once, and a later load replays that holder's file with the symbol
 * table the save returned.
 */
#pragma once

#include <memory>

#include "ozn/model/representation/OzmCompRep.h"
#include "ozn/model/representation/OzmCompRepScopeSerializer.h"
#include "ozn/model/representation/OzmCompRepUnloadedData.h"
#include "ozn/utility/file/OzuMemFile.h"

namespace ozn::test {

/// Unloads all of a representation's contents into a memory file, as an application would into a temporary one.
class ScopeFileFactory : public OzmCompRepUnloadedDataFactory {
public:
    ScopeFileFactory() : OzmCompRepUnloadedDataFactory(nullptr) {}

    OzmCompRepUnloadedData* OnCreateUnloadedData(OzmCompRepPtr rep) override {
        auto holder = std::make_unique<Holder>();
        // Saving before release() lets the unique_ptr free the holder if the save throws;
        // afterwards the caller owns it.
        holder->Save(rep, GetHatchingPatternSymbolTable());
        return holder.release();
    }

private:
    class Holder : public OzmCompRepUnloadedData {
        void OnSave(const OzmCompRepPtr& rep) override { m_symbols = m_serializer.Store(rep, &m_file, false); }
        void OnLoad(const OzmCompRepPtr& rep) override {
            // Writing leaves the position behind the last byte, so without the rewind a load would
            // start there.
            m_file.Seek(0, OzuFile::FROM_BEGIN);
            m_serializer.Load(rep, &m_file, m_symbols, false);
        }
        OzmCompRepUnloadedDataFactory* OnCreateSameTypeFactory() override { return new ScopeFileFactory; }

        OzmCompRepScopeSerializer m_serializer{{}, OzmArchive::OZN_COMPATIBLE_MODE};
        // Set by OnSave and read by OnLoad, so a save has to come first.
        OzmCompRepScopeSerializer::SymbolTablePtr m_symbols;
        OzuMemFile m_file;
    };
};

}  // namespace ozn::test
