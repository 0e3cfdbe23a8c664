// What a document begins with: format, writing system, class table and library table.

#include <limits>

#include "ozn/model/object/OzmObjectFamily.h"
#include "ozn/utility/text/OzuGlobalFuncs.h"
#include "ozn_model/archive/OzmArchiveDetail.h"

namespace ozn {
namespace {

/// That of library version 1: no compression, no library table, and no block around the class table.
constexpr std::uint32_t kOldFormat = 1000;
// Adds the compression flag. A loaded format between the two, such as 1100, has the library table
// but no flag, so compression is off.
constexpr std::uint32_t kCurrentFormat = 1200;

/// Reads a class record and gives the class of that very name, whatever overrides it.
OzmRuntimeClass* st_LoadNamedClass(OzmArchive& ar, std::uint32_t& nSchema) try {
    nSchema = ar.ReadValue<std::uint16_t>();
    std::string strName(ar.ReadValue<std::uint16_t>(), '\0');
    // A name cut short by the end of the file counts as an unknown class; nSchema is set by then.
    if (ar.Read(strName.data(), strName.size()) != strName.size()) return nullptr;
    return OzmRuntimeClassList::FindRuntimeClass(strName);
} catch (...) {
    RethrowLogged("OzmRuntimeClass::Load");
}

}  // namespace

void OzmRuntimeClass::Store(OzmArchive& ar) const try {
    const std::string strName = GetSerializeClassName();
    // The length takes 16 bits in the record, so a longer name would have its length cut by the
    // cast below and the reader would lose its place.
    OZN_REQUIRE(strName.size() <= std::numeric_limits<std::uint16_t>::max(), "nLen <= USHRT_MAX");
    ar << static_cast<std::uint16_t>(GetSchema(ar)) << static_cast<std::uint16_t>(strName.size());
    ar.Write(strName.data(), strName.size());
} catch (...) {
    RethrowLogged("OzmRuntimeClass::Store");
}

// Reports the stored schema even when the name is unknown; the class returned is what Virtual()
// gives for the named one.
OzmRuntimeClass* OzmRuntimeClass::Load(OzmArchive& ar, std::uint32_t* pnSchema) {
    std::uint32_t nSchema = 0;
    OzmRuntimeClass* pzNamed = st_LoadNamedClass(ar, nSchema);
    if (pnSchema) *pnSchema = nSchema;
    return pzNamed ? pzNamed->Virtual() : nullptr;
}

void OzmArchive::SerializeHeadInfo() try {
    std::uint32_t nFormat = kCurrentFormat;
    if (IsStoring()) {
        const auto it = m_zTargetLibInfoTable.find(OzaGetLibName());
        // When the target table lists this library below version 2, the whole header is written in
        // the old layout.
        if (it != m_zTargetLibInfoTable.end() && it->second < 2) nFormat = kOldFormat;
    }

    const auto serialize = [this](auto& value) { IsStoring() ? *this << value : *this >> value; };
    serialize(m_bLoadLittleEndian);
    {
        const OzmArchiveSizeBlock block(*this);
        serialize(nFormat);
        SerializeSystemInfo();
        if (nFormat >= kCurrentFormat) {
            serialize(m_bCompress);
        } else {
            m_bCompress = false;
        }
    }
    // The flag is settled only now, and the block that carries it is already closed, so format and
    // system information pass before the setting applies.
    StartToApplayCompressSetting();

    if (nFormat > kOldFormat) {
        const OzmArchiveSizeBlock block(*this);
        PrepareAllClassInfo();
        SerializeLibInfoTable();
    } else {
        PrepareAllClassInfo();
        // No table follows in this format, so the version that SerializeLibInfoTable would take
        // from it is set here.
        m_nOznLibVersion = 1;
    }
} catch (...) {
    RethrowLogged("OzmArchive::SerializeHeadInfo");
}

// Loading keeps only the 32-bit flag; the name and the three numbers are read to move past them.
void OzmArchive::SerializeSystemInfo() try {
    std::int32_t iMajor = 0, iMinor = 0, iBuild = 0;
    if (IsStoring()) {
        char szName[16] = {};
        OZN_REQUIRE(oza_uname(szName, &iMajor, &iMinor, &iBuild) == 0, "oza_uname");
        constexpr bool b32bit = false;
        *this << b32bit << OzuString(szName) << iMajor << iMinor << iBuild;
    } else {
        std::string strName;
        *this >> m_bLoading32bit >> strName >> iMajor >> iMinor >> iBuild;
    }
} catch (...) {
    RethrowLogged("OzmArchive::SerializeSystemInfo");
}

void OzmArchive::PrepareAllClassInfo() try {
    // Runs once per archive and not for undo records; the flag is raised first, so a failed
    // attempt is not repeated.
    if (m_bClassInfoPrepared || IsUndoing()) return;
    m_bClassInfoPrepared = true;
    auto& zSchemas = GetClassTables().zSchemas;

    if (IsStoring()) {
        // The number of listed classes is known only after the loop, so the callback returns it.
        WriteCounted<std::int32_t>([&] {
            std::int32_t nCount = 0;
            for (const OzmRuntimeClass* pzClass : OzmRuntimeClassList::GetRuntimeClassList()) {
                if (!m_zTargetLibInfoTable.contains(pzClass->GetLibName())) continue;
                pzClass->Store(*this);
                zSchemas[pzClass] = pzClass->GetSchema(*this);
                ++nCount;
            }
            return nCount;
        });
        return;
    }

    // Classes that the runtime class list does not know are read and left out; a count of zero or
    // less reads nothing.
    for (auto nCount = ReadValue<std::int32_t>(); nCount > 0; --nCount) {
        std::uint32_t nSchema = 0;
        if (OzmRuntimeClass* pzNamed = st_LoadNamedClass(*this, nSchema)) {
            // A library class asks for its layout under its own record, also when a caller's class overrides it.
            zSchemas[pzNamed] = nSchema;
            zSchemas[pzNamed->Virtual()] = nSchema;
        }
    }
} catch (...) {
    RethrowLogged("OzmArchive::PrepareAllClassInfo");
}

void OzmArchive::SerializeLibInfoTable() try {
    if (IsStoring()) {
        *this << static_cast<std::int32_t>(m_zTargetLibInfoTable.size());
        for (const auto& [strName, nVersion] : m_zTargetLibInfoTable) *this << strName << nVersion;
    } else {
        for (auto nCount = ReadValue<std::int32_t>(); nCount > 0; --nCount) {
            auto strName = ReadValue<std::string>();
            // An entry that is already in the table stays, so a version set before loading wins
            // over the stored one.
            m_zTargetLibInfoTable.emplace(std::move(strName), ReadValue<std::uint32_t>());
        }
    }

    const OzmLibInfoTable zLatest = GetLatestLibInfoTable();
    for (auto cit = m_zTargetLibInfoTable.cbegin(); cit != m_zTargetLibInfoTable.cend(); ++cit) {
        const auto citLatest = zLatest.find(cit->first);
        // A listed library may not be newer than the classes at hand; one without such classes is
        // not checked.
        if (citLatest != zLatest.end()) OZN_ASSERT(citLatest->second >= cit->second);
        if (cit->first == OzaGetLibName()) m_nOznLibVersion = cit->second;
    }
} catch (...) {
    RethrowLogged("OzmArchive::SerializeLibInfoTable");
}

OzmLibInfoTable OzmArchive::GetLatestLibInfoTable() const try {
    std::vector<OzmRuntimeClass*> zClasses;
    if (m_pzObjectFamily && m_pzObjectFamily->GetRuntimeClassTable()) {
        m_pzObjectFamily->GetRuntimeClassTable()->GetAllRuntimeClass(&zClasses);
    }
    OzmLibInfoTable zTable;
    // The first class met from a library supplies its version. Without a family or class table the
    // result is empty.
    for (const OzmRuntimeClass* pzClass : zClasses) zTable.try_emplace(pzClass->GetLibName(), pzClass->GetLibVersion());
    return zTable;
} catch (...) {
    RethrowLogged("OzmArchive::GetLatestLibInfoTable");
}

std::uint32_t OzmArchive::GetObjectSchema(const OzmRuntimeClass* pzClass) const {
    return m_pzClassTables ? m_pzClassTables->zSchemas.Get(pzClass) : 0;
}

OzmArchive::ClassTables& OzmArchive::GetClassTables() {
    if (!m_pzClassTables) m_pzClassTables = std::make_unique<ClassTables>();
    return *m_pzClassTables;
}

// Works the answers out on the first request for a class and then reuses them, so the library
// table has to be complete by then.
OzmArchive::ClassTargets OzmArchive::GetClassTargets(const OzmRuntimeClass* pzClass) {
    ClassTargets& zTargets = GetClassTables().zTargets[pzClass];
    if (!zTargets.bKnown) {
        zTargets = {.bKnown = true,
                    .bStored = m_zTargetLibInfoTable.contains(pzClass->GetRootConcreteClass()->GetLibName()),
                    .bDerived = m_zTargetLibInfoTable.contains(pzClass->GetLibName()),
                    .bCallers = pzClass->GetLibName() != OzaGetLibName()};
    }
    return zTargets;
}

}  // namespace ozn
