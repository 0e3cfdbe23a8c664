/*
 * Writes a mesh of sections to an archive and reads it back, refusing data whose parts do not fit
 * together. Store and Load share one fixed order: head numbers, sections if wanted, the box tree
 * in two counted runs, key tables, flags. Load reads all of it into local variables, has
 * FitTogether check the sections against each other, and only then replaces the object's own data.
 * A section's place in the tree is settled before its links to neighbours are followed, and the
 * instance rings come last, once the loop over the sections has passed.
 */
#include <algorithm>
#include <limits>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/mesh/section/OzmTgMultiSection.h"
#include "ozn_model/mesh/section/OzmTgMeshArchive.h"

namespace ozn {
namespace {

using Sections = OzmTgMeshArchive::Sections;

/// Without contents no bytes stand for the extended sections. This many would hold billions of primitives.
constexpr std::uint64_t kMaxExtendedWithoutContents = 1 << 18;

/// The numbers at the head of a mesh's archive form.
struct Shape {
    // The range test on nDivisions comes before the shift that uses it, so the shift stays below
    // 64. Three divisions give 8 original sections; a total of 8 or 10 then passes, while 9 (odd)
    // and 6 (too few) fail. Testing nTotal - 1 against the mask keeps the highest section number
    // within the section bits.
    bool IsConsistent() const {
        return (nSectionBits == 16 || nSectionBits == 48) && mask == (std::uint64_t{1} << nSectionBits) - 1 &&
               nDivisions >= 1 && nDivisions <= nSectionBits && nOriginal == std::uint64_t{1} << nDivisions &&
               nTotal == nPositions && nTotal >= nOriginal && nTotal - 1 <= mask && nTotal % 2 == 0;
    }

    // Declared in the order in which the values stand in the archive. The section count is there
    // twice, as nTotal and nPositions, and both must agree.
    std::uint64_t nOriginal = 0, nTotal = 0, nDivisions = 0, nSectionBits = 0, mask = 0, nPositions = 0;
};

// Null stands for an index outside the list, negative ones included.
const OzmTgSection* st_FindSection(const Sections& sections, std::int64_t section) {
    return section >= 0 && section < std::ssize(sections) ? sections[static_cast<std::size_t>(section)].get() : nullptr;
}

bool st_HasRecord(const Sections& sections, std::uint32_t kind, std::int64_t index) {
    // Shifting a negative index right keeps it negative, so it finds no section and counts as
    // missing.
    const OzmTgSection* pSection = st_FindSection(sections, index >> tg::kLocalBits);
    return pSection && tg::LocalOf(index) < pSection->GetRecordCount(kind);
}

/// A parent lies before its children, which rules out cycles.
bool st_IsInTree(const Sections& sections, std::int64_t index, bool bOriginal) {
    const OzmTgSection& section = *st_FindSection(sections, index);
    if (section.GetOwnIndex() != index || section.IsOriginalSection() != bOriginal) return false;
    if (!bOriginal) {
        if (section.GetParentIndex() >= index) return false;
        const OzmTgSection& parent = *st_FindSection(sections, section.GetParentIndex());
        // The link has to hold from both ends: the parent names this section as a child, and
        // further down the children name it as their parent.
        if (parent.GetChildIndex(0) != index && parent.GetChildIndex(1) != index) return false;
    }
    const auto isChild = [&](int k) {
        const OzmTgSection* pChild = st_FindSection(sections, section.GetChildIndex(k));
        return pChild && pChild->GetParentIndex() == index;
    };
    // A section that is not a leaf needs two different children, since one child named twice would
    // satisfy isChild both times.
    return section.IsLeafExtendedSection() ||
           (isChild(0) && isChild(1) && section.GetChildIndex(0) != section.GetChildIndex(1));
}

bool st_DoNeighborsExist(const Sections& sections, const OzmTgSection& section) {
    const auto areListed = [&](std::uint32_t kind, const OzmTgRichList& list) {
        return std::ranges::all_of(list.GetEntries(), [&](std::int64_t i) { return st_HasRecord(sections, kind, i); });
    };
    // Only references from -kMaxExternal to -1 are resolved to an index and looked up. The others
    // pass, so this test says nothing about them.
    const auto areReferenced = [&](std::uint32_t kind, const auto& references) {
        return std::ranges::all_of(references, [&](std::int16_t reference) {
            return reference >= 0 || reference < -tg::kMaxExternal ||
                   st_HasRecord(sections, kind, section.ResolveReference(reference, 0));
        });
    };
    // The format is asked about first because it decides which member holds the link: a list of
    // edges or a single edge index.
    const auto isVertexTied = [&](const OzmTgVertex& vertex) {
        if (vertex.IsRichFormat()) return areListed(tg::kEdge, vertex.m_zEdges);
        return vertex.IsInvalid() || vertex.IsNotUsed() || st_HasRecord(sections, tg::kEdge, vertex.m_iEdge);
    };
    const auto isEdgeTied = [&](const OzmTgEdge& edge) {
        return edge.IsInvalid() || (edge.IsRichFormat() ? areListed(tg::kTriangle, edge.m_zTriangles)
                                                        : areReferenced(tg::kTriangle, edge.m_aiTriangle));
    };
    const auto isTriangleTied = [&](const OzmTgTriangle& triangle) {
        return triangle.IsInvalid() || areReferenced(tg::kEdge, triangle.m_aiEdge);
    };
    return std::ranges::all_of(section.GetVertices(), isVertexTied) &&
           std::ranges::all_of(section.GetEdges(), isEdgeTied) &&
           std::ranges::all_of(section.GetTriangles(), isTriangleTied);
}

/// The number of instances in the ring of a base that has some; 0 when the ring does not lead back to it.
std::size_t st_CountInstances(const Sections& sections, const OzmTgVertex& base) {
    // The base holds the negated index of the next member. The smallest 64-bit value has no
    // positive counterpart, so it is turned away before the negation could overflow.
    if (base.m_iLink == std::numeric_limits<std::int64_t>::min()) return 0;
    std::int64_t next = -base.m_iLink;
    // The number of sections bounds the walk, so links that circle without meeting the base still
    // come to an end. From the base through two instances and back, the base is met when count is
    // 2, the number of members besides itself. A base linked to itself gives 0 and so counts as
    // not closed.
    for (std::size_t count = 0; count < sections.size() && st_HasRecord(sections, tg::kVertex, next); ++count) {
        const OzmTgVertex& member = st_FindSection(sections, next >> tg::kLocalBits)->GetVertices()[tg::LocalOf(next)];
        if (&member == &base) return count;
        if (member.IsInvalid() || member.IsBaseInstance()) break;
        next = member.m_iLink;
    }
    return 0;
}

/// Closed rings cannot share a member, so equal totals mean that every instance is in one.
bool st_DoRingsClose(const Sections& sections) {
    // An instance that no base leads to raises nInstances only: with three instances, two of them
    // in rings, the totals 3 and 2 differ and the check fails.
    std::size_t nInstances = 0;
    std::size_t nInRings = 0;
    for (const auto& pSection : sections) {
        for (const OzmTgVertex& vertex : pSection->GetVertices()) {
            if (vertex.IsInvalid() || vertex.IsSingleInstance()) continue;
            if (!vertex.IsBaseInstance()) {
                ++nInstances;
            } else if (const std::size_t count = st_CountInstances(sections, vertex); count > 0) {
                nInRings += count;
            } else {
                return false;
            }
        }
    }
    return nInRings == nInstances;
}

/// Callers size their buffers by what the first section says about a key.
bool st_DoValueSizesAgree(const OzmTgAdditionalData& first, const OzmTgAdditionalData& other) {
    for (std::uint32_t key = 0; key < other.GetKeyCount(); ++key) {
        // A key used on one side only has no second size to compare with and is passed over.
        if (!other.IsKeyUsed(key) || !first.IsKeyUsed(key)) continue;
        std::uint32_t nFirst = 0, nOther = 0;
        first.GetDataSize(key, &nFirst);
        other.GetDataSize(key, &nOther);
        if (nFirst != nOther) return false;
    }
    return true;
}

}  // namespace

bool OzmTgMeshArchive::FitTogether(const Sections& sections, std::uint64_t nOriginal, bool bDrawingPoints,
                                   bool bPrecisePoints) {
    // An empty list passes, as neither the loop nor the ring check has anything to look at. A load
    // without contents depends on this.
    for (std::size_t index = 0; index < sections.size(); ++index) {
        const OzmTgSection& section = *sections[index];
        // Three coordinates stand for each vertex, so 4 vertices need 12 values in a point array
        // that is in use and 0 in one that is not.
        const std::size_t nValues = 3 * section.m_vzVertex.size();
        if (section.m_vfPoint.size() != (bDrawingPoints ? nValues : 0) ||
            section.m_vdPoint.size() != (bPrecisePoints ? nValues : 0) ||
            !st_IsInTree(sections, static_cast<std::int64_t>(index), index < nOriginal) ||
            !st_DoNeighborsExist(sections, section)) {
            return false;
        }
        for (std::uint32_t kind = 0; kind < tg::kKindCount; ++kind) {
            if (!st_DoValueSizesAgree(sections[0]->GetAdditionalData(kind), section.GetAdditionalData(kind)))
                return false;
        }
    }
    return st_DoRingsClose(sections);
}

// Load recognizes these values by position alone, so a change of order, width or count here has to
// be made there too.
void OzmTgMultiSection::Store(OzmArchive& ar, bool bWithContents) const {
    ar << GetOriginalSectionCount() << GetSectionCount() << std::uint64_t{m_nDivisions} << std::uint64_t{m_nSectionBits}
       << m_iSectionMask << GetSectionCount();
    if (bWithContents) {
        for (const Position& position : m_vzPosition) {
            if (!position.m_pSection) ar.Fail();
            OzmTgMeshArchive::Write(ar, *position.m_pSection);
        }
    }
    // Boxes with states form the first run and axes the second. Each is headed by the original
    // section count, which Load also takes as the number of nodes.
    ar << GetOriginalSectionCount();
    for (const Node& node : m_vzNode) {
        ar.WriteArray<float>(&node.m_zBox, 1);
        ar << node.m_iState;
    }
    ar << GetOriginalSectionCount();
    for (const Node& node : m_vzNode) ar << node.m_iAxis;
    for (const OzmTgKeyTable& keys : m_azDataKeys) ar << keys;
    for (const bool bFlag :
         {m_bInitialized, m_bSuspended, m_bDeflagPermitted, m_bUseDrawingPoint, m_bUsePrecisePoint}) {
        ar << std::int32_t{bFlag};
    }
}

void OzmTgMultiSection::Load(OzmArchive& ar, bool bWithContents) {
    Shape shape;
    ar >> shape.nOriginal >> shape.nTotal >> shape.nDivisions >> shape.nSectionBits >> shape.mask >> shape.nPositions;
    // IsConsistent is evaluated first, so nTotal is known to be at least nOriginal and the
    // subtraction cannot wrap.
    if (!shape.IsConsistent() || (!bWithContents && shape.nTotal - shape.nOriginal > kMaxExtendedWithoutContents)) {
        ar.Fail();
    }
    Sections sections;
    while (bWithContents && sections.size() < shape.nTotal) {
        OzmTgMeshArchive::Read(ar, *sections.emplace_back(std::make_unique<OzmTgSection>()));
    }

    std::vector<Node> nodes;
    if (ar.ReadValue<std::uint64_t>() != shape.nOriginal) ar.Fail();
    ar.ReadRun(nodes, shape.nOriginal, [&](Node& node) {
        ar.ReadArray<float>(&node.m_zBox, 1);
        ar >> node.m_iState;
    });
    if (ar.ReadValue<std::uint64_t>() != shape.nOriginal) ar.Fail();
    for (Node& node : nodes) {
        ar >> node.m_iAxis;
        // kNoAxis itself is accepted here, although GetCopmlexDivisionAxis refuses to report it.
        if (node.m_iAxis > Node::kNoAxis) ar.Fail();
    }
    std::array<OzmTgKeyTable, tg::kKindCount> dataKeys;
    for (OzmTgKeyTable& keys : dataKeys) ar >> keys;
    std::array<bool, 5> flags;
    for (bool& bFlag : flags) bFlag = ar.ReadValue<std::int32_t>() != 0;
    const auto [bInitialized, bSuspended, bDeflagPermitted, bDrawing, bPrecise] = flags;

    // With neither point flag set, the sections are expected to hold precise points, yet the flag
    // is kept below as it was read. Without contents the list is still empty here; blank sections
    // fill it only after the check.
    if (!OzmTgMeshArchive::FitTogether(sections, shape.nOriginal, bDrawing, bPrecise || !bDrawing)) ar.Fail();
    while (sections.size() < shape.nTotal) sections.push_back(std::make_unique<OzmTgSection>());

    // Up to here only local variables were filled. The object's own data changes from this line
    // on, so a check that can fail belongs above it.
    ClearSections();
    for (auto& pSection : sections) AppendSection(std::move(pSection));
    m_nDivisions = static_cast<std::uint32_t>(shape.nDivisions);
    m_nSectionBits = static_cast<std::uint32_t>(shape.nSectionBits);
    m_iSectionMask = shape.mask;
    m_vzNode = std::move(nodes);
    m_azDataKeys = std::move(dataKeys);
    // Work keys and native slots are not in the archive, so they start out empty instead of
    // keeping those of the former mesh.
    m_azWorkKeys = {};
    m_azNativeSlots = {};
    m_bInitialized = bInitialized;
    m_bSuspended = bSuspended;
    m_bDeflagPermitted = bDeflagPermitted;
    m_bUseDrawingPoint = bDrawing;
    m_bUsePrecisePoint = bPrecise;
    OnPostLoad(ar);
    OnPrimitivesReplaced();
}

}  // namespace ozn
