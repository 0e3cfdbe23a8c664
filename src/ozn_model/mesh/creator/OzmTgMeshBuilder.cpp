/*
 * Builds a mesh from finished lists of points and triangles. Builder chooses the number of
 * divisions, spreads the points over the sections by repeated halving, creates the vertices, fills
 * each section with its triangles and finally copies the additional data. The steps share
 * m_viVertex and must run in this order: the division stores just a section for each point, the
 * vertex step completes that to a global index, and the triangles and the data need the complete
 * index.
 */
#include "ozn/utility/core/OzuScopeExit.h"
#include "ozn_model/mesh/creator/OzmTgMeshInput.h"
#include "ozn_model/mesh/creator/OzmTgSectionFiller.h"
#include "ozn_model/mesh/facade/OzmTgMeshAccess.h"

namespace ozn {
namespace {

using Indices = std::vector<std::int64_t>;

/// A point on its way to a section. It carries its coordinates along, so that the division reads memory in order.
template <class Id>
struct Site {
    float m_afPoint[3];
    Id m_id;
};

template <class Id>
OzmTguMMBox st_GetBox(std::span<Site<Id>> sites) {
    OzmTguMMBox box;
    for (const Site<Id>& site : sites) box.Add(site.m_afPoint);
    return box;
}

/// Ties go to the lower axis.
int st_GetLongestAxis(const OzmTguMMBox& box) {
    const auto extent = [&](int axis) { return box.m_afMax[axis] - box.m_afMin[axis]; };
    // Extents 4, 4, 2 give axis 0, and 2, 5, 5 give axis 1.
    if (extent(1) > extent(0)) return extent(1) >= extent(2) ? 1 : 2;
    return extent(2) > extent(0) ? 2 : 0;
}

/// Moves the smaller half of the sites to the front. Equal coordinates are common, and where they end up decides the
/// vertex numbers, so this must not be left to a standard library.
template <class Id>
void st_SplitAtMedian(std::span<Site<Id>> sites, int axis) {
    if (sites.empty()) return;
    // The first size / 2 sites are the front half, so pMedian is the first site of the back half.
    // Of 5 sites, 2 go to the front.
    const Site<Id>* const pMedian = sites.data() + sites.size() / 2;
    // A quickselect in place: each round partitions the range from pLow to pHigh around a pivot
    // and goes on with one side only. Coordinates 5, 1, 4, 2 become 1, 2, 4, 5 after two rounds,
    // with pivots 1 and 4.
    for (Site<Id>*pLow = sites.data(), *pHigh = &sites.back(); pLow < pHigh;) {
        // The pivot is a copy of the value, because the swaps below may move the site it came
        // from.
        const float pivot = pLow[(pHigh - pLow) / 2].m_afPoint[axis];
        Site<Id>* pLeft = pLow;
        Site<Id>* pRight = pHigh;
        // Both scans stop at values equal to the pivot. That keeps them inside the range without a
        // bounds check, and it splits long runs of equal coordinates evenly instead of one site at
        // a time.
        for (;;) {
            while (pLeft->m_afPoint[axis] < pivot) ++pLeft;
            while (pivot < pRight->m_afPoint[axis]) --pRight;
            if (pLeft >= pRight) break;
            std::swap(*pLeft++, *pRight--);
        }
        // pLeft is now pRight or one past it. Nothing before pLeft is above the pivot and nothing
        // after pRight is below it, so the other side is already settled. The range shrinks by at
        // least one site in either branch, which ends the outer loop.
        if (pLeft > pMedian) {
            pHigh = pLeft - 1;
        } else {
            pLow = pRight + 1;
        }
    }
}

template <class Id>
class Builder {
public:
    // The lists and the mesh are held by reference and must outlive the builder.
    Builder(const OzmTgInputList<float>& points, const OzmTgInputList<Id>& triangles, OzmTgMultiTriangle& mesh)
        : m_points(points), m_triangles(triangles), m_mesh(OzmTgMeshAccess::Layers(mesh)) {}

    bool DecideDivNumAndAxis(bool bSixteenBits) {
        // 10,000 triangles and 5,000 points give 10,000 / 3,200 = 3, which is two bits wide, so
        // the points are halved twice into four parts of 2,500 points' or triangles' share at
        // most.
        const std::uint32_t nDivisions = GetMeshDivisionCount(m_triangles.GetSize(), m_points.GetSize());
        return m_mesh.SetIndexOfSectionBitNum(nDivisions, bSixteenBits) || Refuse();
    }

    /// Halves the points at the median of their longest axis, until there is a part for each section.
    void DivideVertex() {
        std::vector<Site<Id>> sites;
        sites.reserve(m_points.GetSize());
        for (std::size_t id = 0; id < m_points.GetSize(); ++id) {
            const float* point = m_points.m_zValues[id];
            sites.push_back({{point[0], point[1], point[2]}, static_cast<Id>(id)});
        }
        // Sized before the recursion, whose leaves write to it by point id.
        m_viVertex.resize(sites.size());
        DivideVertexImplStrict(0, m_mesh.GetTopMultiSectionPart(), sites);
    }

    bool CreateVeretexAndTriangle(Indices* pPointMap, Indices* pTriangleMap) {
        Indices ownTriangleMap;
        // Triangle data is stored under the new global indices, so the map is needed even if the
        // caller did not ask for it.
        if (!pTriangleMap && m_triangles.HasKeys()) pTriangleMap = &ownTriangleMap;
        if (!CreateVertices() || !CreateTriangles(pTriangleMap)) return Refuse();
        // The vertex list may be moved to the caller only now, as CreateTriangles still looks up
        // corners in it. After the move the builder cannot be used again.
        const Indices& pointMap = pPointMap ? * pPointMap = std::move(m_viVertex) : m_viVertex;
        return (CopyItems(tg::kVertex, m_points, pointMap) &&
                (!pTriangleMap || CopyItems(tg::kTriangle, m_triangles, *pTriangleMap))) ||
               Refuse();
    }

private:
    // Each level passes on disjoint halves of the same array, so no sites are copied. The halves
    // differ by at most one site, which keeps all sections about equally full, even where many
    // points coincide.
    void DivideVertexImplStrict(std::uint32_t depth, const OzmTgMultiSectionPart& part, std::span<Site<Id>> sites) {
        const OzmTguMMBox box = st_GetBox(sites);
        if (m_mesh.IsLeafMultiSectionPart(part)) {
            m_mesh.GetSection(part.GetLastSection())->Preset(box, static_cast<std::uint16_t>(sites.size()));
            // The local part stays 0 until CreateVertices adds the vertex's place in the section.
            for (const Site<Id>& site : sites) VertexOf(site.m_id) = tg::JoinIndex(part.GetLastSection(), 0);
            return;
        }
        // Fewer than two sites have no extent to compare, so the axes take turns by depth: depth 4
        // gives axis 1.
        const int axis = sites.size() >= 2 ? st_GetLongestAxis(box) : static_cast<int>(depth % 3);
        m_mesh.SetCopmlexDivisionAxis(part.GetLastSection(), part.GetSectionNum(), static_cast<std::uint32_t>(axis));
        st_SplitAtMedian(sites, axis);
        OzmTgMultiSectionPart first, second;
        m_mesh.GetChildMultiSectionPart(part, first, second);
        DivideVertexImplStrict(depth + 1, first, sites.first(sites.size() / 2));
        DivideVertexImplStrict(depth + 1, second, sites.subspan(sites.size() / 2));
    }

    bool CreateVertices() {
        m_mesh.ForEachSection([](OzmTgSection& section, std::uint64_t) {
            // One more than the number of points, for the placeholder that goes in ahead of them.
            section.Reserve(static_cast<std::size_t>(section.GetPrimitiveNum(tg::kVertex)) + 1, 0, 0, 0);
            section.AppendPlaceholderVertex();
        });
        for (std::size_t id = 0; id < m_viVertex.size(); ++id) {
            // The old value, still a bare section, finds the section, and the result of the append
            // is added to it. Walking by ascending id puts the vertices of a section in the order
            // of their points.
            m_viVertex[id] += m_mesh.FindSection(m_viVertex[id])->AppendUnusedVertex(m_points.m_zValues[id]);
        }
        for (std::uint64_t section = 0; section < m_mesh.GetSectionCount(); ++section) {
            if (!m_mesh.AttachKeysToSection(section)) return false;
        }
        m_mesh.SetInitialized();
        return true;
    }

    /// The ids of the triangles for each section, ascending. A triangle goes to the section of its first corner.
    std::vector<std::vector<Id>> BucketTriangles() {
        std::vector<std::vector<Id>> buckets(m_mesh.GetSectionCount());
        // An eighth above the average, so that slightly uneven buckets need not grow: 10,000
        // triangles in 4 buckets reserve 2,812 each.
        for (std::vector<Id>& bucket : buckets) bucket.reserve(m_triangles.GetSize() / buckets.size() * 9 / 8);
        for (std::size_t id = 0; id < m_triangles.GetSize(); ++id) {
            const Id first = *m_triangles.m_zValues[id];
            // Looking at the first corner is enough, since the corners are either all points or
            // all negative. An unset triangle enters no bucket and keeps -1 in the triangle map.
            if (first >= 0) buckets[m_mesh.SectionOf(VertexOf(first))].push_back(static_cast<Id>(id));
        }
        return buckets;
    }

    bool CreateTriangles(Indices* pTriangleMap) {
        if (pTriangleMap) pTriangleMap->assign(m_triangles.GetSize(), -1);
        std::vector<std::vector<Id>> buckets = BucketTriangles();
        const OzmTgAvoidFrequentlyMinMaxBoxUpdate boxScope(&m_mesh, 0);
        m_mesh.SetCreating(true);
        // Also runs when a section fails and the function returns early. Being declared after
        // boxScope, it ends the creating state before boxScope is destroyed.
        const OzuScopeExit stopCreating([&] { m_mesh.SetCreating(false); });
        std::vector<OzmTgSectionFiller::Corners> corners;
        Indices indices;
        for (std::uint64_t section = 0; section < m_mesh.GetOriginalSectionCount(); ++section) {
            // Moved out, so that each bucket's memory is freed as soon as its section is done.
            const std::vector<Id> ids = std::move(buckets[section]);
            // Both buffers live outside the loop and keep their capacity from one section to the
            // next.
            corners.resize(ids.size());
            indices.resize(ids.size());
            for (std::size_t i = 0; i < ids.size(); ++i) {
                const Id* points = m_triangles.m_zValues[static_cast<std::size_t>(ids[i])];
                corners[i] = {VertexOf(points[0]), VertexOf(points[1]), VertexOf(points[2])};
            }
            if (!OzmTgSectionFiller(m_mesh, section).Fill(corners, indices)) return false;
            // indices runs parallel to ids, and this puts each result back under the triangle's
            // input id.
            for (std::size_t i = 0; pTriangleMap && i < ids.size(); ++i) {
                (*pTriangleMap)[static_cast<std::size_t>(ids[i])] = indices[i];
            }
        }
        m_mesh.ForEachSection([](OzmTgSection& section, std::uint64_t) { section.ShrinkToFit(); });
        return true;
    }

    template <class T>
    bool CopyItems(std::uint32_t kind, const OzmTgInputList<T>& list, const Indices& map) {
        const auto copyAll = [&](const OzmTgItemStores& stores, bool bWork) {
            return std::ranges::all_of(stores.GetStores(),
                                       [&](const auto& store) { return CopyStore(kind, store, bWork, map); });
        };
        return copyAll(list.m_zData, false) && copyAll(list.m_zWorkData, true);
    }

    bool CopyStore(std::uint32_t kind, const OzmTgItemStores::Store& store, bool bWork, const Indices& map) {
        std::uint32_t key = 0;
        if (!(bWork ? m_mesh.AttachWorkData(kind, store.m_strName, store.m_nValueSize, &key)
                    : m_mesh.AttachData(kind, store.m_strName, store.m_eType, &key))) {
            return false;
        }
        for (std::size_t id = 0; id < store.m_zItems.GetSize(); ++id) {
            const unsigned char* item = store.m_zItems[id];
            // The lowest bit of the first byte marks an item as present, and the upper seven bits
            // are its tiny value: 11 means present with tiny value 5. Ids that were passed over
            // while the store grew hold zeros and are skipped here.
            if ((item[0] & 1) == 0) continue;
            const auto tiny = static_cast<char>(item[0] >> 1);
            // Such a key has no bytes after the first, so there is no value to pass on.
            const bool bTinyOnly = store.m_nValueSize == 0;
            const bool bCopied = bWork ? m_mesh.SetWorkTinyData(kind, map[id], key, tiny) &&
                                             (bTinyOnly || m_mesh.SetWorkData(kind, map[id], key, item + 1))
                                       : m_mesh.SetTinyData(kind, map[id], key, tiny) &&
                                             (bTinyOnly || m_mesh.SetData(kind, map[id], key, item + 1));
            if (!bCopied) return false;
        }
        return true;
    }

    // Returns a reference because the division writes through it. The id must not be negative.
    std::int64_t& VertexOf(Id point) { return m_viVertex[static_cast<std::size_t>(point)]; }

    const OzmTgInputList<float>& m_points;
    const OzmTgInputList<Id>& m_triangles;
    OzmTgMultiTriangleBaseWithIterativeAccess& m_mesh;
    /// The global index for each point. Until the vertices exist, it names the section only.
    Indices m_viVertex;
};

}  // namespace

template <class Id>
bool BuildMesh(const OzmTgInputList<float>& points, const OzmTgInputList<Id>& triangles, bool bSixteenBits,
               OzmTgMultiTriangle& mesh, Indices* pPointMap, Indices* pTriangleMap) {
    Builder<Id> builder(points, triangles, mesh);
    if (!builder.DecideDivNumAndAxis(bSixteenBits)) return false;
    builder.DivideVertex();
    return builder.CreateVeretexAndTriangle(pPointMap, pTriangleMap);
}

// The template's body is in this file only, so each width of id that callers use has to be
// instantiated here.
template bool BuildMesh(const OzmTgInputList<float>&, const OzmTgInputList<std::int32_t>&, bool, OzmTgMultiTriangle&,
                        Indices*, Indices*);
template bool BuildMesh(const OzmTgInputList<float>&, const OzmTgInputList<std::int64_t>&, bool, OzmTgMultiTriangle&,
                        Indices*, Indices*);

}  // namespace ozn
