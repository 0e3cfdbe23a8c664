/*
 * Holds a set of primitive indices of one kind, or a map from them to values of a fixed size.
 * Members are kept in a slot attached to the mesh if it grants one, and otherwise in a tree owned
 * by the collection; native() picks the path and attaches on demand. After clear() the next use
 * attaches again. The mesh is only pointed to, so it must outlive a collection that holds a slot.
 */
#include "ozn/model/mesh/facade/OzmMultiTrianglePrimitiveSet.h"

#include "ozn/utility/error/OzuGuard.h"
#include "ozn_model/mesh/facade/OzmTgMeshAccess.h"

namespace ozn {
namespace {

using Collection = OzmMultiTrianglePrimitiveCollection;

// Stands for "no member", so -1 cannot serve as a member's index.
constexpr std::int64_t kEnd = -1;

}  // namespace

Collection::OzmMultiTrianglePrimitiveCollection(const OzmTgMultiTriangle* pzTri, std::uint32_t kind, bool bMap,
                                                std::uint32_t nValueSize)
    : m_iKind(kind), m_bMap(bMap), m_nValueSize(nValueSize) {
    OZN_REQUIRE(pzTri, "pzTri != NULL");
    m_pMesh = &OzmTgMeshAccess::Layers(*pzTri);
    activate();
}

OzmMultiTrianglePrimitiveCollection::~OzmMultiTrianglePrimitiveCollection() { clear(); }

void Collection::activate() const {
    if (m_bActivated) return;
    // A negative slot is no error: it sends later calls to the tree. The flag is set last, so an
    // attachment that throws is tried again.
    m_iSlot =
        m_bMap ? m_pMesh->AttachPrimitiveMapData(m_iKind, m_nValueSize) : m_pMesh->AttachPrimitiveSetData(m_iKind);
    m_bActivated = true;
}

void Collection::clear() {
    // The slot is forgotten before it is detached, so a second clear(), such as the destructor's,
    // cannot detach it twice.
    if (const std::int32_t slot = std::exchange(m_iSlot, -1); slot >= 0) {
        m_bMap ? m_pMesh->DetachPrimitiveMapData(m_iKind, slot) : m_pMesh->DetachPrimitiveSetData(m_iKind, slot);
    }
    m_zTree.clear();
    m_nNativeMembers = 0;
    m_bActivated = false;
}

bool Collection::native() const {
    activate();
    return m_iSlot >= 0;
}

std::uint64_t Collection::size() const { return native() ? m_nNativeMembers : m_zTree.size(); }

bool Collection::Insert(std::int64_t index, const void* pValue) {
    if (m_nValueSize > 0 && !pValue) return Refuse();
    if (!native()) {
        // A plain set may pass null here, since a size of 0 makes an empty range. Inserting index
        // 7 twice returns true, then false, and keeps the second value.
        const auto* pBytes = static_cast<const unsigned char*>(pValue);
        return m_zTree.insert_or_assign(index, std::vector(pBytes, pBytes + m_nValueSize)).second;
    }
    if (!m_pMesh->HasRecord(m_iKind, index)) return Refuse();
    // The value is written before the membership test, so inserting an existing member replaces
    // its value and returns false, as in the tree. A failed write adds no member.
    if (m_nValueSize > 0 && !m_pMesh->SetPrimitiveMapData(m_iKind, GetSlot(), index, pValue)) return false;
    if (find(index) != kEnd) return false;
    SetNativeFlag(index, true);
    ++m_nNativeMembers;
    return true;
}

void Collection::erase(std::int64_t index) {
    if (!native()) {
        m_zTree.erase(index);
    } else if (find(index) != kEnd) {
        SetNativeFlag(index, false);
        --m_nNativeMembers;
    }
}

void Collection::SetNativeFlag(std::int64_t index, bool bMember) {
    m_bMap ? m_pMesh->SetPrimitiveMapDataFlag(m_iKind, GetSlot(), index, bMember)
           : m_pMesh->SetPrimitiveSetDataFlag(m_iKind, GetSlot(), index, bMember);
}

std::int64_t Collection::find(std::int64_t index) const {
    const bool bMember = !native() ? m_zTree.contains(index)
                         : m_bMap  ? m_pMesh->GetPrimitiveMapDataFlag(m_iKind, GetSlot(), index)
                                   : m_pMesh->GetPrimitiveSetDataFlag(m_iKind, GetSlot(), index);
    return bMember ? index : kEnd;
}

const void* Collection::GetValue(std::int64_t index) const {
    if (native()) return m_pMesh->GetPrimitiveMapData(m_iKind, GetSlot(), index);
    const auto member = m_zTree.find(index);
    // The tree's pointer holds only until that member is erased or assigned again, or the
    // collection is cleared.
    return member != m_zTree.end() ? member->second.data() : nullptr;
}

std::int64_t Collection::GetNextNative(std::int64_t index) const {
    return m_bMap ? m_pMesh->GetNextIndexInPrimitiveMap(m_iKind, GetSlot(), index)
                  : m_pMesh->GetNextIndexInPrimitiveSet(m_iKind, GetSlot(), index);
}

std::int64_t Collection::get_begin_index() const {
    // Starting from -1, one before the lowest index, makes the search for the next member find the
    // first.
    if (native()) return GetNextNative(-1);
    return m_zTree.empty() ? kEnd : m_zTree.begin()->first;
}

std::int64_t Collection::get_next_index(std::int64_t index) const {
    if (native()) return GetNextNative(index);
    auto member = m_zTree.find(index);
    // The tree can step only from a current member, so a loop that erases must fetch the next
    // index first.
    if (member == m_zTree.end()) return Refuse(kEnd);
    return ++member == m_zTree.end() ? kEnd : member->first;
}

std::int64_t Collection::get_end_index() const {
    activate();
    return kEnd;
}

}  // namespace ozn
