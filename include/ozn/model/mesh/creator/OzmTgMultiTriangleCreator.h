#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ozn/Export.h"
#include "ozn/model/mesh/data/OzmTgAdditionalData.h"

namespace ozn {

class OzmTgMultiTriangle;
class OzmTgMultiTriangleCreator32;
template <class Id>
class OzmTgMeshInput;

/// Builds a whole mesh from lists of points and triangles, which is much faster than adding them one by one.
///
/// Either call SetSize and write points and triangles at their ids, in any order; or append them. Then call Create,
/// once. A call out of that order, or with bad arguments, changes nothing, calls the assert hook and answers false.
class OZN_API OzmTgMultiTriangleCreator {
public:
    using DataKeys = std::vector<std::pair<std::string, OzmAdditionalDataType>>;
    /// Names and element sizes.
    using WorkDataKeys = std::vector<std::pair<std::string, std::int32_t>>;
    /// The values of one point or triangle. Entry j belongs to the j-th key, whatever its name, and holds a flag byte
    /// and then exactly the key's value bytes. The flag is (tiny value << 1) | 1, or even for no value.
    using Items = std::vector<std::pair<std::string, std::vector<unsigned char>>>;

    /// `bSixteenBits` asks for global indices that fit 32 bits. The expected counts save memory, but the input must
    /// then not exceed them.
    explicit OzmTgMultiTriangleCreator(bool bSixteenBits = false, std::int64_t nTriangles = -1,
                                       std::int64_t nPoints = -1);
    OzmTgMultiTriangleCreator(const OzmTgMultiTriangleCreator& other);
    OzmTgMultiTriangleCreator& operator=(const OzmTgMultiTriangleCreator& other);
    virtual ~OzmTgMultiTriangleCreator();

    /// Declares the keys that the mesh will get, before any other call.
    bool SetAdditionalData(const DataKeys& pointData, const WorkDataKeys& pointWorkData, const DataKeys& triangleData,
                           const WorkDataKeys& triangleWorkData);

    /// A point that is never set lies at the origin; a triangle that is never set is left out.
    bool SetSize(std::uint64_t nTriangles, std::uint64_t nPoints);
    bool SetPoint(std::uint64_t id, float x, float y, float z, const Items* pData = nullptr,
                  const Items* pWorkData = nullptr);
    bool SetTriangle(std::uint64_t id, std::int64_t point0, std::int64_t point1, std::int64_t point2,
                     const Items* pData = nullptr, const Items* pWorkData = nullptr);

    /// Ids count from 0. `pId` may be null.
    bool AddPoint(float x, float y, float z, std::int64_t* pId, const Items* pData = nullptr,
                  const Items* pWorkData = nullptr);
    bool AddTriangle(std::int64_t point0, std::int64_t point1, std::int64_t point2, std::int64_t* pId,
                     const Items* pData = nullptr, const Items* pWorkData = nullptr);

    /// Fills a mesh that was never built. The maps, which may be null, receive the global index for each id, or -1.
    /// Equal points stay separate vertices. Success frees the input; after a failure the mesh must be discarded.
    bool Create(OzmTgMultiTriangle* pMesh, std::vector<std::int64_t>* pPointMap,
                std::vector<std::int64_t>* pTriangleMap);

private:
    /// Exactly one of the two exists.
    std::unique_ptr<OzmTgMeshInput<std::int64_t>> m_pInput;
    std::unique_ptr<OzmTgMultiTriangleCreator32> m_pTwin;
};

/// The same creator with 32-bit ids, to which a creator hands its work when the expected counts allow.
class OZN_API OzmTgMultiTriangleCreator32 {
public:
    using DataKeys = OzmTgMultiTriangleCreator::DataKeys;
    using WorkDataKeys = OzmTgMultiTriangleCreator::WorkDataKeys;
    using Items = OzmTgMultiTriangleCreator::Items;

    OzmTgMultiTriangleCreator32(const OzmTgMultiTriangleCreator32& other);
    OzmTgMultiTriangleCreator32& operator=(const OzmTgMultiTriangleCreator32& other);
    virtual ~OzmTgMultiTriangleCreator32();

    bool SetAdditionalData(const DataKeys& pointData, const WorkDataKeys& pointWorkData, const DataKeys& triangleData,
                           const WorkDataKeys& triangleWorkData);
    bool SetSize(std::uint64_t nTriangles, std::uint64_t nPoints);
    bool SetPoint(std::uint64_t id, float x, float y, float z, const Items* pData, const Items* pWorkData);
    bool SetTriangle(std::uint64_t id, std::int64_t point0, std::int64_t point1, std::int64_t point2,
                     const Items* pData, const Items* pWorkData);
    bool AddPoint(float x, float y, float z, std::int64_t* pId, const Items* pData, const Items* pWorkData);
    bool AddTriangle(std::int64_t point0, std::int64_t point1, std::int64_t point2, std::int64_t* pId,
                     const Items* pData, const Items* pWorkData);
    bool Create(OzmTgMultiTriangle* pMesh, std::vector<std::int64_t>* pPointMap,
                std::vector<std::int64_t>* pTriangleMap);
    /// Has no effect.
    static void Check(OzmTgMultiTriangle*) {}

private:
    friend class OzmTgMultiTriangleCreator;

    OzmTgMultiTriangleCreator32(bool bSixteenBits, std::int64_t nTriangles, std::int64_t nPoints);

    std::unique_ptr<OzmTgMeshInput<std::int32_t>> m_pInput;
};

}  // namespace ozn
