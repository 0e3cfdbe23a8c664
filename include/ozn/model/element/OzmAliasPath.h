#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/object/OzmSmartPtr.h"

namespace ozn {

/// The name of an alias as seen from the top owner: that owner, which the path keeps alive, and the alias indices from
/// there downwards, such as "3/5". It can name an alias that is not loaded.
class OZN_API OzmAliasPath {
public:
    OzmAliasPath() = default;
    OzmAliasPath(const OzmElementOwnerPtr& pzRoot, std::string strIndexPath)
        : m_pzRootElement(pzRoot), m_strIndexPath(std::move(strIndexPath)) {}
    OzmAliasPath(const OzmAliasPath&) = default;
    OzmAliasPath(OzmAliasPath&&) noexcept = default;
    OzmAliasPath& operator=(const OzmAliasPath&) = default;
    OzmAliasPath& operator=(OzmAliasPath&&) noexcept = default;
    virtual ~OzmAliasPath();

    OzmElementOwnerPtr GetRootElement() const { return m_pzRootElement; }
    std::string GetAliasIndexPath() const { return m_strIndexPath; }
    /// Whether there is an index, and a root that is not deleted.
    bool IsValid() const;
    void Clear();

    bool operator==(const OzmAliasPath& other) const;
    /// Whether the other path leads through this one's element.
    bool IsOwnerOf(const OzmAliasPath& other) const;
    /// Without the last index; the empty path when that was the only one.
    OzmAliasPath GetOwnerPath() const;
    std::uint64_t GetLastValue() const;
    OzmAliasPath Concatenate(std::uint64_t nIndex) const;
    /// "c12/3/5" for the component of id 12. Fails for any other kind of root.
    std::string ToString() const;
    /// Splits at the first '/'. Either output may be null.
    static void SeparatePath(const std::string& strPath, std::string* pstrHead, std::string* pstrTail);

    /// Null when an alias on the way is missing; `*pbLoaded` is then false if its owner is unloaded. Fails when one on
    /// the way does not stand for an element owner.
    OzmElementAliasPtr FindAlias(bool* pbLoaded = nullptr) const;
    /// The same, except that a way through an alias without an element counts as missing.
    OzmElementAliasPtr FindAliasIfResolvable(bool* pbLoaded = nullptr) const;

    /// The indices only: the holder of a path stores its root.
    void Serialize(OzmArchive& ar);

private:
    /// A reference handed a path of its own takes its indices over rather than copying them.
    friend class OzmImportedElementBase;

    OzmElementAliasPtr Walk(bool* pbLoaded, bool bMustResolve) const;

    OzmElementOwnerPtr m_pzRootElement;
    std::string m_strIndexPath;
};

}  // namespace ozn
