#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

#include "ozn/model/mesh/facade/OzmTgMultiTriangle.h"
#include "support/ArchiveBytes.h"

namespace ozn::test {

using MeshPoint = std::array<float, 3>;
using MeshCorners = std::array<std::int64_t, 3>;
using MeshIndices = std::vector<std::int64_t>;

/// A concrete mesh that belongs to no model, with its layers laid open.
class TestMesh : public OzmTgMultiTriangle {
public:
    using OzmTgMultiTriangle::Duplicate_OzmTgMultiTriangle;
    using OzmTgMultiTriangle::SetEnableCreateDegenerateTriangle;

    OzmTgMultiTriangleBaseWithIterativeAccess& Inside() { return *this; }
    const OzmTgMultiTriangleBaseWithIterativeAccess& Inside() const { return *this; }
    OzmTgSection& Section(std::uint64_t section) const { return *GetSection(section); }

    /// Deals the points out to 2 ^ nDivisions sections in slabs along x, so that even a small mesh has many sections.
    /// Returns their vertices.
    MeshIndices Seed(const std::vector<MeshPoint>& points, std::uint32_t nDivisions = 1, bool bSixteenBits = false) {
        EXPECT_TRUE(SetIndexOfSectionBitNum(nDivisions, bSixteenBits));
        const std::uint64_t nSections = GetSectionCount();
        for (std::uint64_t count = 2; count <= nSections; count *= 2) {
            for (std::uint64_t last = count - 1; last < nSections; last += count)
                SetCopmlexDivisionAxis(last, count, 0);
        }
        std::vector<std::size_t> order(points.size());
        std::iota(order.begin(), order.end(), 0);
        std::ranges::stable_sort(order, {}, [&](std::size_t i) { return points[i][0]; });

        MeshIndices vertices(points.size());
        const OzmTgAvoidFrequentlyMinMaxBoxUpdate countAtEnd(this, 0);
        for (std::uint64_t s = 0; s < nSections; ++s) {
            Section(s).AppendPlaceholderVertex();
            for (std::size_t i = s * order.size() / nSections; i < (s + 1) * order.size() / nSections; ++i) {
                vertices[order[i]] = tg::JoinIndex(s, Section(s).AppendUnusedVertex(points[order[i]].data()));
            }
            EXPECT_TRUE(AttachKeysToSection(s));
        }
        SetInitialized();
        return vertices;
    }

    /// These expect to succeed.
    std::int64_t Vertex(const MeshPoint& point) {
        std::int64_t vertex = -1;
        EXPECT_TRUE(AddVertex(point.data(), &vertex));
        return vertex;
    }
    std::int64_t Triangle(const MeshCorners& corners) {
        std::int64_t triangle = -1;
        EXPECT_TRUE(AddTriangle(corners.data(), &triangle));
        return triangle;
    }

    /// The records of a vertex's ring, its base first.
    MeshIndices Ring(std::int64_t vertex) const {
        MeshIndices ring;
        GetVertex(vertex).ForEachInstance([&](const OzmTgVertexRef& member) {
            ring.push_back(member.GetIndex());
            return true;
        });
        return ring;
    }

    ByteVector Save(bool bWithContents = true, bool bCompress = false) const {
        return StoreBare([&](OzmArchive& ar) { ar << std::pair<const OzmTgMultiTriangle*, bool>(this, bWithContents); },
                         bCompress);
    }
    void Restore(const ByteVector& bytes, bool bWithContents = true, bool bCompress = false) {
        LoadBare(
            bytes, [&](OzmArchive& ar) { ar >> std::pair<OzmTgMultiTriangle*, bool>(this, bWithContents); }, bCompress);
    }

    bool m_bAcceptExtendedSections = true;
    /// How many sections there were each time the mesh said that it would add a pair.
    std::vector<std::uint64_t> m_vnSectionsBeforeGrowth;

protected:
    bool InitializeExtendedSectionAdditionalData(std::uint64_t, const std::uint64_t children[2]) override {
        return AttachKeysToSection(children[0]) && AttachKeysToSection(children[1]);
    }
    void OnPreAddExtendedSection() override { m_vnSectionsBeforeGrowth.push_back(GetSectionCount()); }
    bool ConvineExtendedSection(std::uint64_t, const std::uint64_t[2]) override { return m_bAcceptExtendedSections; }
};

/// Makes sections count as nearly full early. Below 101, so does every section that has a neighbour.
class SectionLimit {
public:
    explicit SectionLimit(std::int32_t limit) { OzmTgSection::SetPrimitiveLimitFotTest(limit); }
    SectionLimit(const SectionLimit&) = delete;
    SectionLimit& operator=(const SectionLimit&) = delete;
    ~SectionLimit() { OzmTgSection::SetPrimitiveLimitFotTest(-1); }
};

/// Installs a section pre-change handler for its scope, and puts back the one found (a triangle set installs its own).
class SectionPreChangeHandler {
public:
    explicit SectionPreChangeHandler(void (*pfnHandler)(std::uint64_t))
        : m_pfnSaved(std::exchange(OzmTgSection::s_pfnSectionPreChange, pfnHandler)) {}
    SectionPreChangeHandler(const SectionPreChangeHandler&) = delete;
    SectionPreChangeHandler& operator=(const SectionPreChangeHandler&) = delete;
    ~SectionPreChangeHandler() { OzmTgSection::s_pfnSectionPreChange = m_pfnSaved; }

private:
    void (*m_pfnSaved)(std::uint64_t);
};

}  // namespace ozn::test
