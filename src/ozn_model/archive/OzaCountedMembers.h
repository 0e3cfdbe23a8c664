#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ozn/model/object/OzmObjectFamily.h"
#include "ozn/model/object/OzmRuntimeClass.h"
#include "ozn/model/object/OzmSmartPtr.h"

namespace ozn {

/// Finds what an object of a caller's class holds by counted members of its own, through the hooks by which it stores
/// its links. Only a counted pointer that `operator<<` writes and that lies in the object's own part, past the
/// library's class beneath it, is taken: the library's own links are known elsewhere, and a temporary, a pointer in
/// other memory or an uncounted one may not hold anything. Each member counts once, however often it is written.
class OzmCountedMemberReader {
public:
    /// For objects of the family.
    explicit OzmCountedMemberReader(const OzmObjectFamily& zFamily);
    ~OzmCountedMemberReader();

    /// True when the object holds something by counted members, with one entry per member in `zHeld`. False, with
    /// `zHeld` as it was, when it holds nothing so: an object of a library class, and one whose hooks throw or whose
    /// class cannot be placed, so that what it holds looks held from outside. Running out of memory while reading
    /// throws, with `zHeld` empty, since it tells nothing of the object.
    bool Read(OzmObject& zObject, std::vector<OzmObjectPtr>& zHeld) {
        // Another object of the library's class seen last costs a test.
        const OzmRuntimeClass* pzClass = zObject.GetOzmRuntimeClass();
        return pzClass != m_pzLastLibraryClass && ReadObject(zObject, pzClass, zHeld);
    }
    /// False when no object of the family can have members of a caller's class, so that there is nothing to read.
    bool HasCallersClasses() const noexcept { return m_bCallersClasses; }

private:
    bool ReadObject(OzmObject& zObject, const OzmRuntimeClass* pzClass, std::vector<OzmObjectPtr>& zHeld);

    const std::string m_strLibName = OzaGetLibName();  ///< The library's own classes carry it.
    bool m_bCallersClasses = false;  ///< Whether the family's table has a class that is not the library's.
    const OzmRuntimeClass* m_pzLastLibraryClass = nullptr;
    struct Files;
    class Archive;
    std::unique_ptr<Files> m_pzFiles;
    std::unique_ptr<Archive> m_pzArchive;  ///< Made for the first object of a caller's class.
};

}  // namespace ozn
