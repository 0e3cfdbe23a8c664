/*
 * Remembers which new element stands for which original, so that relations between originals can
 * be rebuilt between their copies. Elements of all kinds share one map keyed by the plain element
 * pointer, and the typed methods are thin wrappers over one insert and one find template. A pair
 * entered through InsertAttribute is therefore also found by FindElement.
 */
#include "ozn/model/element/OzmElementMap.h"

#include "ozn/model/element/OzmElement.h"

namespace ozn {
namespace {

using Map = std::unordered_map<OzmElementPtr, OzmElementPtr>;

template <class T>
void st_InsertToMap(Map& zMap, const OzmSmartPtr<T>& pzKey, const OzmSmartPtr<T>& pzValue) try {
    OZN_ASSERT(!pzKey.IsNull());
    OZN_ASSERT(!pzValue.IsNull());
    // try_emplace leaves an existing entry alone. Entering A with B twice is accepted, but A with
    // C after A with B trips the assertion below, and the map still holds B.
    const auto itFound =
        zMap.try_emplace(pzKey.template StaticCast<OzmElement>(), pzValue.template StaticCast<OzmElement>()).first;
    OZN_ASSERT(itFound->second == pzValue);
} catch (...) {
    RethrowLogged("st_InsertToMap");
}

template <class T>
OzmSmartPtr<T> st_FindFromMap(const Map& zMap, const OzmSmartPtr<T>& pzKey, const OzmRuntimeClass& zClass) {
    const auto itFound = zMap.find(pzKey.template StaticCast<OzmElement>());
    // Null means either that the key is unknown or that its value is of another kind. The kind
    // test is what makes the static cast below valid.
    if (itFound == zMap.end() || !itFound->second->IsKindOf(&zClass)) return nullptr;
    return itFound->second.template StaticCast<T>();
}

}  // namespace

OzmElementMap::~OzmElementMap() = default;

// Nothing here compares the kinds of key and value. The typed inserts fix both sides to one type
// at compile time.
void OzmElementMap::InsertElement(const OzmElementPtr& pzKey, const OzmElementPtr& pzValue) try {
    st_InsertToMap(m_zElementMap, pzKey, pzValue);
} catch (...) {
    RethrowLogged("OzmElementMap::InsertElement");
}

void OzmElementMap::InsertCompRep(const OzmCompRepPtr& pzKey, const OzmCompRepPtr& pzValue) try {
    st_InsertToMap(m_zElementMap, pzKey, pzValue);
} catch (...) {
    RethrowLogged("OzmElementMap::InsertCompRep");
}

void OzmElementMap::InsertOccTree(const OzmOccTreePtr& pzKey, const OzmOccTreePtr& pzValue) try {
    st_InsertToMap(m_zElementMap, pzKey, pzValue);
} catch (...) {
    RethrowLogged("OzmElementMap::InsertOccTree");
}

void OzmElementMap::InsertOccurrence(const OzmOccurrencePtr& pzKey, const OzmOccurrencePtr& pzValue) try {
    st_InsertToMap(m_zElementMap, pzKey, pzValue);
} catch (...) {
    RethrowLogged("OzmElementMap::InsertOccurrence");
}

void OzmElementMap::InsertOccInst(const OzmOccInstPtr& pzKey, const OzmOccInstPtr& pzValue) try {
    st_InsertToMap(m_zElementMap, pzKey, pzValue);
} catch (...) {
    RethrowLogged("OzmElementMap::InsertOccInst");
}

void OzmElementMap::InsertAttribute(const OzmAttributePtr& pzKey, const OzmAttributePtr& pzValue) try {
    st_InsertToMap(m_zElementMap, pzKey, pzValue);
} catch (...) {
    RethrowLogged("OzmElementMap::InsertAttribute");
}

OzmElementPtr OzmElementMap::FindElement(const OzmElementPtr& pzKey) const {
    return st_FindFromMap(m_zElementMap, pzKey, classOzmElement);
}

OzmOccurrencePtr OzmElementMap::FindOccurrence(const OzmOccurrencePtr& pzKey) const {
    return st_FindFromMap(m_zElementMap, pzKey, classOzmOccurrence);
}

OzmOccInstPtr OzmElementMap::FindOccInst(const OzmOccInstPtr& pzKey) const {
    return st_FindFromMap(m_zElementMap, pzKey, classOzmOccInst);
}

// Null is an ordinary answer: OzmElementOwner::CopyAllElementPropertyOfAttributeTo passes over an
// attribute that has no copy.
OzmAttributePtr OzmElementMap::FindAttribute(const OzmAttributePtr& pzKey) const {
    return st_FindFromMap(m_zElementMap, pzKey, classOzmAttribute);
}

}  // namespace ozn
