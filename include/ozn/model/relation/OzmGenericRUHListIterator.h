#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/object/OzmSmartPtr.h"

namespace ozn {

class OzmGenericRUHList;
class OzmGenericRUHListRelation;
class OzmGenericRUHListRelationHook;

/// Walks an element's generic relations and yields the element at the other end of each.
///
/// The codes come in ascending order; within a code, the relations where the element is the master come before those
/// where it is the slave. The current relation must still exist whenever the iterator is used.
class OZN_API OzmGenericRUHListIterator {
public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = OzmElementPtr;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = value_type;

    OzmGenericRUHListIterator() = default;
    /// Meaning code 0 walks all codes.
    OzmGenericRUHListIterator(const OzmGenericRUHList* pzList, OzmGenericRUHListRelation* pzCurrent, bool bOnMasterSide,
                              bool bIncludeMaster, bool bIncludeSlave, std::int32_t iMeaningCode)
        : m_pzGenericRUHList(pzList),
          m_pzCurrent(pzCurrent),
          m_iMeaningCode(iMeaningCode),
          m_bOnMasterSide(bOnMasterSide),
          m_bIncludeMaster(bIncludeMaster),
          m_bIncludeSlave(bIncludeSlave) {}

    static OzmGenericRUHListIterator GetEndIterator(const OzmGenericRUHList* pzList, bool bIncludeMaster,
                                                    bool bIncludeSlave, std::int32_t iMeaningCode) {
        return {pzList, nullptr, bIncludeMaster && !bIncludeSlave, bIncludeMaster, bIncludeSlave, iMeaningCode};
    }

    /// All ends are equal.
    bool operator==(const OzmGenericRUHListIterator& other) const {
        return m_pzCurrent == other.m_pzCurrent && (!m_pzCurrent || m_bOnMasterSide == other.m_bOnMasterSide);
    }

    OzmElementPtr operator*() const;
    OzmGenericRUHListIterator& operator++();
    /// From the end to the last relation, and from the first relation to the end.
    OzmGenericRUHListIterator& operator--();
    OzmGenericRUHListIterator operator++(int);
    OzmGenericRUHListIterator operator--(int);

    /// Null at the end.
    OzmGenericRUHListRelation* GetCurrentRelation() const { return m_pzCurrent; }
    std::int32_t GetCurrentMeaningCode() const;
    /// Whether the walked element is the master of the current relation.
    bool IsIteratingMaster() const { return m_bOnMasterSide; }

    OzmGenericRUHListIterator GetNextInSameSideInSameMeaningCodeAsRing() const;
    OzmGenericRUHListIterator GetPrevInSameSideInSameMeaningCodeAsRing() const;

private:
    friend class OzmGenericRUHList;

    bool IsIterateAllMeaningCode() const { return m_iMeaningCode == 0; }
    OzmGenericRUHListRelationHook* GetCurrentHook() const;
    OzmGenericRUHListIterator GetNeighbourAsRing(bool bForward) const;
    bool EnterSide(const OzmGenericRUHListRelationHook& zHook, bool bMasterSide, bool bForward);
    void EnterList(bool bForward, const OzmGenericRUHListRelationHook* pPassed = nullptr);
    void Step(bool bForward);

    const OzmGenericRUHList* m_pzGenericRUHList = nullptr;
    OzmGenericRUHListRelation* m_pzCurrent = nullptr;
    std::int32_t m_iMeaningCode = 0;
    bool m_bOnMasterSide = false;
    bool m_bIncludeMaster = false;
    bool m_bIncludeSlave = false;
};

/// A view of an element's master relations, or slave relations, of one code. Any removal of that code may end it.
class OZN_API OzmReadableGruhList {
public:
    using const_iterator = OzmGenericRUHListIterator;
    using value_type = OzmElementPtr;

    OzmReadableGruhList() = default;
    OzmReadableGruhList(const OzmGenericRUHList* pzList, const OzmGenericRUHListRelationHook* pzHook, bool bMasterSide)
        : m_pzList(pzList), m_pzHook(pzHook), m_bMasterSide(bMasterSide) {}

    const_iterator begin() const;
    const_iterator end() const;
    std::uint64_t size() const;
    bool empty() const { return size() == 0; }

private:
    const OzmGenericRUHList* m_pzList = nullptr;
    const OzmGenericRUHListRelationHook* m_pzHook = nullptr;
    bool m_bMasterSide = true;
};

}  // namespace ozn
