#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/hatching/OzmHatchingPattern.h"
#include "ozn/model/hatching/OzmHatchingPatternSymbolMapper.h"

namespace ozn {

/// The hatching patterns of a model. Their ids count up from 1, are stored, and are not used twice;
/// their names need not be unique.
///
/// Editing announces nothing to undo: take the container from OzmModelSession::ModifyHatchingPatternContainer.
class OZN_API OzmHatchingPatternContainer {
public:
    OzmHatchingPatternContainer() = default;
    explicit OzmHatchingPatternContainer(const OzmSmartPtr<OzmModel, 0>& pzModel);
    OzmHatchingPatternContainer(const OzmHatchingPatternContainer&) = delete;
    OzmHatchingPatternContainer& operator=(const OzmHatchingPatternContainer&) = delete;
    virtual ~OzmHatchingPatternContainer();

    OzmHatchingPatternPtr CreatePattern(const std::string& strName);
    /// A new pattern with the name and definition of the given one.
    OzmHatchingPatternPtr CopyPattern(const OzmHatchingPatternPtr& pzOriginal);
    /// The pattern is invalid afterwards, and values that name it find nothing.
    void RemoveHatchingPatternFromMap(OzmHatchingPatternPtr pzHatchingPattern);

    /// The searches give the match with the lowest id, or null; lists are in order of id.
    OzmHatchingPatternPtr FindHatchingPattern(std::int32_t iId) const;
    OzmHatchingPatternPtr Find(const std::string& strName) const;
    std::vector<OzmHatchingPatternPtr> FindAll(const std::string& strName) const;
    /// Both name and definition must agree.
    OzmHatchingPatternPtr FindSamePattern(const OzmHatchingPatternPtr& pzPattern) const;
    /// Returns the number of patterns. `pzPatterns` may be null.
    std::size_t GetAllHatchingPattern(std::vector<OzmHatchingPatternPtr>* pzPatterns) const;

    void Serialize(OzmArchive& ar);
    /// Stores the symbols of the patterns alone. Loading skips as many as the table counts.
    void SerializeForRyl3_3(OzmArchive& ar, const OzuRefCountPtr<OzmPointerSymbolTable>& pzSymbolTable);
    /// A table that resolves the symbols of the present patterns.
    OzuRefCountPtr<OzmHatchingPatternSymbolMapper> MakeHatchingPatternSymbolMapper() const;

    friend OZN_API OzmArchive& operator<<(OzmArchive& ar, const OzmHatchingPatternContainer& zContainer);
    /// Replaces the patterns. Those of a document that agree in name and definition become one. An undo
    /// record is read into the patterns of the same ids, so that callers' pointers stay good.
    friend OZN_API OzmArchive& operator>>(OzmArchive& ar, OzmHatchingPatternContainer& zContainer);

private:
    friend class OzmModel;
    friend class OzmCompRep;

    using PatternMap = std::map<std::int32_t, OzmHatchingPatternPtr>;

    /// Copies made ahead under the ids that they will have, for AddCopies.
    using Copies = std::map<std::int32_t, OzmHatchingPatternPtr>;
    /// The pattern that CopyPattern, after the copies so far, would give for `pzOriginal`: one that FindSamePattern
    /// finds among the container's and the copies, or else a new copy, which joins `zCopies` but not the container.
    OzmHatchingPatternPtr PrepareCopy(const OzmHatchingPatternPtr& pzOriginal, Copies& zCopies) const;
    /// Adds the prepared copies, with no need for memory.
    void AddCopies(Copies& zCopies);

    /// Drops every pattern and starts the ids again.
    void Clear();
    /// Takes the counter and the very patterns of a container of the same session.
    void ShareContentsOf(const OzmHatchingPatternContainer& zSource);
    /// Reads like operator>>, but keeps the present patterns, adds only those that are new, and announces
    /// that to undo. For the patterns that travel with a part of a model.
    void MergeFrom(OzmArchive& ar);

    OzmModelSession* GetModelSession() const;
    OzmHatchingPatternPtr CreateHatchingPattern() const;
    void AddHatchingPattern(const OzmHatchingPatternPtr& pzPattern);
    std::int32_t GetNextId() const;
    static bool AreInterchangeable(const OzmHatchingPatternPtr& pzA, const OzmHatchingPatternPtr& pzB);
    /// Invalidates a pattern that is leaving.
    void Retire(const OzmHatchingPatternPtr& pzPattern);
    void ReplaceFrom(OzmArchive& ar);
    void RestoreFrom(OzmArchive& ar);
    template <class Place>
    std::int32_t ReadPatterns(OzmArchive& ar, Place fnPlace);

    std::int32_t m_iLastId = 0;
    PatternMap m_zPatterns;
    /// The latest pattern to leave under each id while undo was on. Undo and redo bring the very object back, since
    /// callers and the symbol tables of unloaded representations may still hold it.
    PatternMap m_zRetired;
    OzmModel* m_pzModel = nullptr;
};

}  // namespace ozn
