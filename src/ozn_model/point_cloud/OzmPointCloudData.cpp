/*
 * Keeps named values for the points of a cloud, in two separate sets: data and working data. A
 * table in the cloud ties a name to a key, and the nodes hold storage under that same key, so
 * attaching and detaching have to change the table and the nodes together. The accessors turn a
 * unique index into a leaf and a local index and pass the call on to the leaf. PointValues gathers
 * the values of one point so that a move or a copy can give them to another. Working data can be
 * attached, written and detached through a const cloud.
 */
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "ozn/model/mesh/data/OzmTgAssert.h"
#include "ozn/model/point_cloud/OzmPointCloud.h"
#include "ozn/model/point_cloud/OzmTgMosptNode.h"
#include "ozn_model/point_cloud/PointValues.h"

namespace ozn {
namespace {

using NodeTable = std::vector<std::unique_ptr<OzmTgMosptNode>>;

/// Gives every node the lowest free key, or none of them. Room is made everywhere first, the table's name included,
/// and each leaf's values stay in memory until the call ends, beyond the swapping limit for the while: a leaf swapped
/// out again would need memory to come back in, to take the key or to give it back.
template <class Payload, class Attach, class Detach>
bool st_AttachKey(const NodeTable& nodes, OzmTgKeyTable& table, const std::string& name, std::uint32_t nSize,
                  std::uint32_t* pKey, Payload payload, Attach attach, Detach detach) {
    // Chosen once for the whole cloud, because a key has to mean the same thing in every node.
    const std::uint32_t key = table.GetFreeKey();
    std::string ownName(name);
    table.Reserve(key);
    std::vector<std::unique_ptr<OzmTgResidentScope>> pinned;
    pinned.reserve(nodes.size());
    for (const auto& pNode : nodes) {
        OzmTgOutOfCoreAdditionalData* pValues = payload(*pNode);
        // A node without a point store has no values to pin, but it still takes the key in the
        // loop further down.
        if (!pValues) continue;
        pinned.push_back(std::make_unique<OzmTgResidentScope>(*pValues));
        // No node has the key yet, so there is nothing to take back; leaving the function ends the
        // scopes opened so far.
        if (!*pinned.back()) return Refuse();
        pValues->ModifyAdditionalData().MakeRoomForKey(key);
    }
    // Declared outside the loop so that takeBack knows how far it got. If the node at position 3
    // fails, the key is taken from 2, 1 and 0; the failing node itself is left out.
    auto node = nodes.begin();
    const auto takeBack = [&] {
        while (node != nodes.begin()) ((**--node).*detach)(key);
    };
    try {
        for (; node != nodes.end(); ++node) {
            if (attach(**node, key)) continue;
            takeBack();
            return Refuse();
        }
    } catch (...) {
        // An exception gets the same undoing as a plain failure before it travels on.
        takeBack();
        throw;
    }
    // Comes last, so the name can be found only after the nodes have taken the key.
    table.Set(key, std::move(ownName), nSize);
    *pKey = key;
    return true;
}

/// Goes on after a node has failed.
template <class Detach>
bool st_DetachKey(const NodeTable& nodes, OzmTgKeyTable& table, std::uint32_t key, Detach detach) {
    bool bDetached = true;
    // The &= does not cut the loop short, unlike &&, so a failure is remembered while the
    // remaining nodes are still detached.
    for (const auto& pNode : nodes) bDetached &= (*pNode.*detach)(key) || Refuse();
    // Free stands first so that the key is given up in the table even if a node failed.
    return table.Free(key) && bDetached;
}

}  // namespace

// Pairs for a point that stays in its cloud, so source and target key are the same. The size of
// data has to come from the leaf, since AttachData records 0 in the table; for working data the
// table has the real size.
OzmPointCloud::KeyPairs OzmPointCloud::KeyPairs::WithinCloud(const OzmPointCloud& cloud, const OzmTgMosptNode& leaf) {
    KeyPairs keys;
    for (std::uint32_t key = 0, nSize; key < cloud.m_zDataKeys.GetSize(); ++key) {
        if (cloud.m_zDataKeys.IsUsed(key) && leaf.GetDataSize(key, &nSize)) keys.data.push_back({key, key, nSize});
    }
    for (std::uint32_t key = 0; key < cloud.m_zWorkDataKeys.GetSize(); ++key) {
        if (cloud.m_zWorkDataKeys.IsUsed(key))
            keys.work.push_back({key, key, cloud.m_zWorkDataKeys[key].m_nElementSize});
    }
    return keys;
}

// Copies a point's values out of its leaf. The bytes go into m_vBytes, so they remain valid when
// the leaf is swapped out or changed later.
OzmPointCloud::PointValues::PointValues(const Place& place, const KeyPairs& keys) {
    const auto collect = [&](const OzmTgOutOfCoreAdditionalData& payload, const std::vector<KeyPairs::Pair>& pairs,
                             auto add) {
        // With nothing to collect, the leaf need not be brought into memory.
        if (pairs.empty()) return true;
        if (!payload.Activate()) return false;
        const OzmTgAdditionalData& data = payload.GetAdditionalData();
        for (const KeyPairs::Pair& key : pairs) {
            const char tiny = data.GetTinyData(place.local, key.source);
            // A negative tiny value means that the point has no value under this key, so the
            // record gets no entry.
            if (tiny < 0) continue;
            // Without a size, or without a stored value, only the tiny value is passed on, with a
            // null pointer beside it.
            const auto* pValue = key.nSize ? static_cast<const char*>(data.GetData(place.local, key.source)) : nullptr;
            if (pValue) pValue = m_vBytes.emplace_back(pValue, pValue + key.nSize).data();
            (m_zRecord.*add)(key.target, tiny, pValue);
        }
        return true;
    };
    const OzmTgMospt& store = *place.pLeaf->m_pMospt;
    // If the first set fails, the second is not collected at all. The record may then be partial,
    // so callers have to ask IsComplete before using it.
    m_bComplete = collect(store.m_zData, keys.data, &TgPointData::AddData) &&
                  collect(store.m_zWorkData, keys.work, &TgPointData::AddWorkData);
}

bool OzmPointCloud::GetDataKey(const std::string& name, std::uint32_t* pKey) const {
    return m_zDataKeys.Find(name, pKey);
}

// Refuses a name already in use, a type from OZM_ADDITIONAL_DATA_TYPE_NONE upwards, and a cloud
// without nodes, which has nothing to hold the values.
bool OzmPointCloud::AttachData(const std::string& name, OzmAdditionalDataType eType, std::uint32_t* pKey) {
    if (!pKey || eType >= OZM_ADDITIONAL_DATA_TYPE_NONE || GetDataKey(name, pKey) || m_vpNode.empty()) return Refuse();
    const auto payload = [](const OzmTgMosptNode& node) { return node.m_pMospt ? &node.m_pMospt->m_zData : nullptr; };
    const auto attach = [eType](OzmTgMosptNode& node, std::uint32_t key) { return node.AttachData(key, eType); };
    return st_AttachKey(m_vpNode, m_zDataKeys, name, 0, pKey, payload, attach, &OzmTgMosptNode::DetachData);
}

bool OzmPointCloud::DetachData(std::uint32_t key) {
    return st_DetachKey(m_vpNode, m_zDataKeys, key, &OzmTgMosptNode::DetachData);
}

// One leaf can answer for the cloud, because AttachData gives the nodes the same type under a key.
// The result is set to OZM_ADDITIONAL_DATA_TYPE_NONE first, so that is what a failure leaves
// behind.
bool OzmPointCloud::GetDataType(std::uint32_t key, OzmAdditionalDataType* peType) const {
    if (!peType) return Refuse();
    *peType = OZM_ADDITIONAL_DATA_TYPE_NONE;
    const OzmTgMosptNode* pLeaf = GetBeginPointArrayIt().GetMosptNode();
    return (pLeaf && pLeaf->GetDataType(key, peType)) || Refuse();
}

bool OzmPointCloud::GetWorkDataKey(const std::string& name, std::uint32_t* pKey) const {
    return m_zWorkDataKeys.Find(name, pKey);
}

// With caching on, storage of the same size that was detached earlier is taken over by renaming
// it. If 8-byte data under key 3 was detached, the next request for 8 bytes gets key 3 back
// without new storage. Otherwise a fresh key is attached to the nodes.
bool OzmPointCloud::AttachWorkData(const std::string& name, std::uint32_t nSize, std::uint32_t* pKey) const {
    if (!pKey || GetWorkDataKey(name, pKey) || m_vpNode.empty()) return Refuse();
    if (m_bKeepWorkDataAsCache && GetWorkDataKey(GetWorkDataCacheDesc(nSize), pKey) &&
        m_zWorkDataKeys.IsCached(*pKey)) {
        for (const auto& pNode : m_vpNode) {
            // Clears out what the previous user left. The rename follows only when this has worked
            // for the nodes, so after a failure the key is still listed as cached.
            if (!pNode->InvalidateAllWorkData(*pKey)) return Refuse();
        }
        m_zWorkDataKeys.Set(*pKey, name, nSize);
        return true;
    }
    const auto payload = [](const OzmTgMosptNode& node) {
        return node.m_pMospt ? &node.m_pMospt->m_zWorkData : nullptr;
    };
    const auto attach = [nSize](OzmTgMosptNode& node, std::uint32_t key) { return node.AttachWorkData(key, nSize); };
    return st_AttachKey(m_vpNode, m_zWorkDataKeys, name, nSize, pKey, payload, attach, &OzmTgMosptNode::DetachWorkData);
}

// With caching on, no node is touched: the key merely takes the name under which AttachWorkData
// looks for storage of this size.
bool OzmPointCloud::DetachWorkData(std::uint32_t key) const {
    if (!m_bKeepWorkDataAsCache) return st_DetachKey(m_vpNode, m_zWorkDataKeys, key, &OzmTgMosptNode::DetachWorkData);
    if (!m_zWorkDataKeys.IsUsed(key)) return Refuse();
    const std::uint32_t nSize = m_zWorkDataKeys[key].m_nElementSize;
    m_zWorkDataKeys.Set(key, GetWorkDataCacheDesc(nSize), nSize);
    return true;
}

bool OzmPointCloud::GetWorkDataSize(std::uint32_t key, std::uint32_t* pnSize) const {
    if (!pnSize) return Refuse();
    *pnSize = m_zWorkDataKeys.IsUsed(key) ? m_zWorkDataKeys[key].m_nElementSize : 0;
    return m_zWorkDataKeys.IsUsed(key) || Refuse();
}

// Returns the previous setting, so a caller can restore it. Switching caching off frees nothing
// that is already cached.
bool OzmPointCloud::SetKeepWorkDataAsCache(bool bKeep) { return std::exchange(m_bKeepWorkDataAsCache, bKeep); }

// The qualification is needed: without it the member would call itself.
std::string OzmPointCloud::GetWorkDataCacheDesc(std::uint32_t nSize) const { return ozn::GetWorkDataCacheDesc(nSize); }

bool OzmPointCloud::SetData(std::uint64_t index, std::uint32_t key, const void* pValue) {
    const Place place = ConvertUniqueIndexToArrayItExp(index);
    return place.pLeaf && place.pLeaf->SetData(place.local, key, pValue);
}

// The pointer comes from the leaf, which can be swapped out, so copy a value that has to last
// beyond further calls. Null stands for an index without a leaf.
const void* OzmPointCloud::GetData(std::uint64_t index, std::uint32_t key) const {
    const Place place = ConvertUniqueIndexToArrayItExp(index);
    return place.pLeaf ? place.pLeaf->GetData(place.local, key) : nullptr;
}

bool OzmPointCloud::SetTinyData(std::uint64_t index, std::uint32_t key, char value) {
    const Place place = ConvertUniqueIndexToArrayItExp(index);
    return place.pLeaf && place.pLeaf->SetTinyData(place.local, key, value);
}

// For an index without a leaf the answer is -1, in line with PointValues, which reads a negative
// tiny value as no value.
char OzmPointCloud::GetTinyData(std::uint64_t index, std::uint32_t key) const {
    const Place place = ConvertUniqueIndexToArrayItExp(index);
    return place.pLeaf ? place.pLeaf->GetTinyData(place.local, key) : char{-1};
}

// Const in spite of writing: working data may change on a cloud that is otherwise only read.
bool OzmPointCloud::SetWorkData(std::uint64_t index, std::uint32_t key, const void* pValue) const {
    const Place place = ConvertUniqueIndexToArrayItExp(index);
    return place.pLeaf && place.pLeaf->SetWorkData(place.local, key, pValue);
}

const void* OzmPointCloud::GetWorkData(std::uint64_t index, std::uint32_t key) const {
    const Place place = ConvertUniqueIndexToArrayItExp(index);
    return place.pLeaf ? place.pLeaf->GetWorkData(place.local, key) : nullptr;
}

bool OzmPointCloud::SetWorkTinyData(std::uint64_t index, std::uint32_t key, char value) const {
    const Place place = ConvertUniqueIndexToArrayItExp(index);
    return place.pLeaf && place.pLeaf->SetWorkTinyData(place.local, key, value);
}

char OzmPointCloud::GetWorkTinyData(std::uint64_t index, std::uint32_t key) const {
    const Place place = ConvertUniqueIndexToArrayItExp(index);
    return place.pLeaf ? place.pLeaf->GetWorkTinyData(place.local, key) : char{-1};
}

}  // namespace ozn
