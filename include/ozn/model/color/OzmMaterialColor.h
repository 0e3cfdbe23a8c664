#pragma once

#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "ozn/model/color/OzmMaterialColorDef.h"

namespace ozn {

class OzmArchive;

/// An immutable colour. Each definition exists once in the process, so equal colours are equal pointers.
/// Get one from a model session; it stays valid until the last session is gone.
class OZN_API OzmMaterialColor {
public:
    OzmMaterialColor(const OzmMaterialColor&) = delete;
    OzmMaterialColor& operator=(const OzmMaterialColor&) = delete;

    const OzmMaterialColorDef& GetDefinition() const { return m_zDefinition; }

    /// The kind, a colon, and each value followed by a blank: "1:0.5 0.25 1 ". It parses back exactly.
    std::string GetDefinitionAsText() const;

    /// Writes the definition, or reads it. Never load into an interned colour.
    void Serialize(OzmArchive& ar);

protected:
    friend class OzmMaterialColorContainer;
    friend class OzmModelSession;

    explicit OzmMaterialColor(const OzmMaterialColorDef& zDefinition = {}) : m_zDefinition(zDefinition) {}
    virtual ~OzmMaterialColor();

private:
    OzmMaterialColorDef m_zDefinition;
};

/// Interns and owns colours. A request within 1e-12 of a known colour gives that colour.
/// A value outside its range throws OzuRuntimeError.
class OZN_API OzmMaterialColorContainer {
public:
    OzmMaterialColorContainer() = default;
    OzmMaterialColorContainer(const OzmMaterialColorContainer&) = delete;
    OzmMaterialColorContainer& operator=(const OzmMaterialColorContainer&) = delete;
    ~OzmMaterialColorContainer();

    OzmMaterialColor* GetInstanceForRGB(const OzmMaterialColorDefRgb& zRgb);
    OzmMaterialColor* GetInstanceForAlpha(double dAlpha);
    OzmMaterialColor* GetInstanceForRGBA(const OzmMaterialColorDefRgba& zRgba);
    OzmMaterialColor* GetInstanceForMaterialStrength(const OzmMaterialColorDefMaterialStrength& zValue);
    OzmMaterialColor* GetInstanceForMaterialRGBA(const OzmMaterialColorDefMaterialRgba& zValue);

    /// Null for an unknown kind.
    OzmMaterialColor* GetInstanceFor(const OzmMaterialColorDef& zDef);

    /// Parses what GetDefinitionAsText writes. Null for an unknown kind; malformed text throws.
    OzmMaterialColor* GetInstanceByText(const std::string& strValue);

    /// Returns the number of colours, and lists them by rising hash key unless `pzColors` is null.
    std::int32_t GetAllInstance(std::vector<OzmMaterialColor*>* pzColors) const;

    /// Whether `pAddress` is one of these colours. It is not dereferenced.
    bool Contains(const void* pAddress) const { return m_zAddresses.contains(pAddress); }

private:
    OzmMaterialColor* Intern(const OzmMaterialColorDef& zDef);
    void InsertColorInTable(OzmMaterialColor* pzColor);

    std::multimap<double, OzmMaterialColor*> m_zTable;
    std::unordered_set<const void*> m_zAddresses;
};

}  // namespace ozn
