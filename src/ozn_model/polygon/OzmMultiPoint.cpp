/*
 * Holds a set of points in one of two containers, a plain point array or a point cloud, behind a
 * common interface. m_eType says which one it is, and the casts to the concrete class rely on it,
 * so container and type are replaced together in SetContainer. Methods that change a live element
 * announce the change first and then act, while loading sets the container without notice.
 * Converting, cloning and transforming finish the new container before the old one is given up.
 */
#include "ozn/model/polygon/OzmMultiPoint.h"

#include <utility>
#include <vector>

#include "ozn/model/archive/OzmArchive.h"
#include "ozn/model/element/OzmElementMap.h"
#include "ozn/model/object/OzmGlobalFuncs.h"
#include "ozn/model/point_cloud/OzmPointCloud.h"
#include "ozn/model/polygon/OzmPointArray.h"
#include "ozn/model/representation/OzaHandleCompRep.h"
#include "ozn/model/session/OzmModelSession.h"

namespace ozn {
namespace {

// Archives below this schema hold a bare list of points with no container type.
constexpr std::uint32_t kFirstSchemaWithClouds = 5;

// Asks twice: the call with no room returns the number of points, the second fills a vector of
// that size.
std::vector<_qh_vec> st_GetPoints(const OzmMultiPointImpl& zContainer) {
    std::vector<_qh_vec> zPoints(zContainer.GetAllPoint(0, nullptr));
    if (!zPoints.empty()) zContainer.GetAllPoint(zPoints.size(), zPoints.data());
    return zPoints;
}

// The vector is taken by value, so the swap trades storage with this function's own copy and
// leaves the caller's data alone.
std::unique_ptr<OzmPointArray> st_MakeArray(std::vector<_qh_vec> zPoints) {
    auto pzArray = std::make_unique<OzmPointArray>();
    pzArray->SwapPointVec_OnlyForSerialize(zPoints);
    return pzArray;
}

/// The first point founds the cloud. The others wait for one update, since each update costs as much as all of them.
std::unique_ptr<OzmPointCloud> st_MakeCloud(const std::vector<_qh_vec>& zPoints) {
    auto pzCloud = std::make_unique<OzmPointCloud>();
    // front() and begin() + 1 below need at least one point.
    if (zPoints.empty()) return pzCloud;
    pzCloud->AddPoint(zPoints.front());
    for (auto it = zPoints.begin() + 1; it != zPoints.end(); ++it) {
        // These coordinates are narrowed to float, so large or fine values are rounded: 16777217
        // becomes 16777216. Converting to a cloud and back need not return the same points.
        const float afPoint[3] = {static_cast<float>(it->x), static_cast<float>(it->y), static_cast<float>(it->z)};
        pzCloud->AddPoint(afPoint, nullptr, nullptr, nullptr);
    }
    // The update runs inside the assertion, so the macro has to evaluate its argument in every
    // build. The count shows that no point was dropped on the way.
    OZN_ASSERT(pzCloud->UpdatePointCloud() && pzCloud->GetPointNum() == zPoints.size());
    return pzCloud;
}

// Reads into a new container, so the element keeps its old one when the read throws.
template <class Container>
std::unique_ptr<Container> st_ReadContainer(OzmArchive& ar) {
    auto pzContainer = std::make_unique<Container>();
    ar >> *pzContainer;
    return pzContainer;
}

}  // namespace

// Starts with an empty array, so that the pointer is set from the beginning; the methods below use
// it without a test for null.
OzmMultiPoint::OzmMultiPoint() : m_pzMultiPointImpl(std::make_unique<OzmPointArray>()) {}

OzmMultiPoint::~OzmMultiPoint() = default;

// ---- The container ----

void OzmMultiPoint::AnnounceShapeChange() {
    // Must run before the data changes, so that what listens can still see the old state.
    PreChange();
    NotifyViewChanging();
}

// Listeners hear of the old container, the new one and the type one by one, but never see them disagree.
void OzmMultiPoint::ReplaceContainer(MultiPointType eType, ContainerPtr pzContainer) {
    AnnounceShapeChange();
    AnnounceShapeChange();
    PreChange();
    // The swap comes last. If one of the announcements throws, the element still has its old
    // container and matching type.
    SetContainer(eType, std::move(pzContainer));
}

// Changes both members without notice. The type must fit the container and the container must not
// be null, since neither is checked here. The old container is destroyed, and pointers to it
// become invalid.
void OzmMultiPoint::SetContainer(MultiPointType eType, ContainerPtr pzContainer) {
    m_eType = eType;
    m_pzMultiPointImpl = std::move(pzContainer);
}

// The new array is created before ReplaceContainer runs, so a failed allocation changes nothing.
// The element keeps ownership of the returned array, which lives until the next replacement.
OzmPointArray* OzmMultiPoint::InitializeMultiPointByPointArray() try {
    ReplaceContainer(ARRAY_TYPE, std::make_unique<OzmPointArray>());
    return static_cast<OzmPointArray*>(m_pzMultiPointImpl.get());
} catch (...) {
    RethrowLogged("OzmMultiPoint::InitializeMultiPointByPointArray");
}

OzmPointCloud* OzmMultiPoint::InitializeMultiPointByPointCloud() try {
    ReplaceContainer(CLOUD_TYPE, std::make_unique<OzmPointCloud>());
    return static_cast<OzmPointCloud*>(m_pzMultiPointImpl.get());
} catch (...) {
    RethrowLogged("OzmMultiPoint::InitializeMultiPointByPointCloud");
}

// Skips the announcements that InitializeMultiPointByPointCloud makes.
OzmPointCloud* OzmMultiPoint::InitializeMultiPointByPointCloud_UsedOnlyForSerialize() try {
    SetContainer(CLOUD_TYPE, std::make_unique<OzmPointCloud>());
    return static_cast<OzmPointCloud*>(m_pzMultiPointImpl.get());
} catch (...) {
    RethrowLogged("OzmMultiPoint::InitializeMultiPointByPointCloud_UsedOnlyForSerialize");
}

const OzmPointCloud* OzmMultiPoint::GetPointCloud() const {
    return m_eType == CLOUD_TYPE ? static_cast<const OzmPointCloud*>(m_pzMultiPointImpl.get()) : nullptr;
}

// Announces a change as soon as the pointer is handed out, whatever the caller then does with it.
// An array gives null and no announcement.
OzmPointCloud* OzmMultiPoint::ModifyPointCloud() try {
    if (m_eType != CLOUD_TYPE) return nullptr;
    AnnounceShapeChange();
    return static_cast<OzmPointCloud*>(m_pzMultiPointImpl.get());
} catch (...) {
    RethrowLogged("OzmMultiPoint::ModifyPointCloud");
}

// Does nothing for an array, because ModifyPointCloud returns null then.
void OzmMultiPoint::ConvertToArrayType() try {
    OzmPointCloud* pPointCloud = ModifyPointCloud();
    if (!pPointCloud) return;
    // Points added since the last update have to be worked in before they are read out.
    OZN_ASSERT(pPointCloud->UpdatePointCloud());
    // The points are copied out before the cloud is destroyed in the replacement, so pPointCloud
    // stays valid as long as it is needed.
    ReplaceContainer(ARRAY_TYPE, st_MakeArray(st_GetPoints(*pPointCloud)));
} catch (...) {
    RethrowLogged("OzmMultiPoint::ConvertToArrayType");
}

// The cloud is built and checked in full before it replaces the array; if that fails, the points
// are still held as an array.
void OzmMultiPoint::ConvertToCloudType() try {
    if (m_eType == CLOUD_TYPE) return;
    AnnounceShapeChange();
    ReplaceContainer(CLOUD_TYPE, st_MakeCloud(st_GetPoints(*m_pzMultiPointImpl)));
} catch (...) {
    RethrowLogged("OzmMultiPoint::ConvertToCloudType");
}

// ---- Points ----

std::uint64_t OzmMultiPoint::GetAllPoint(std::uint64_t nAllocated, _qh_vec* aPoint) const try {
    return m_pzMultiPointImpl->GetAllPoint(nAllocated, aPoint);
} catch (...) {
    RethrowLogged("OzmMultiPoint::GetAllPoint");
}

void OzmMultiPoint::AddPoint(_qh_vec zPoint) try {
    AnnounceShapeChange();
    m_pzMultiPointImpl->AddPoint(zPoint);
} catch (...) {
    RethrowLogged("OzmMultiPoint::AddPoint");
}

void OzmMultiPoint::ReservePoint(std::uint64_t nPoint) try {
    AnnounceShapeChange();
    m_pzMultiPointImpl->ReservePoint(nPoint);
} catch (...) {
    RethrowLogged("OzmMultiPoint::ReservePoint");
}

std::int32_t OzmMultiPoint::GetRequiredIndexSizeForNoxInternalUse() const try {
    return m_pzMultiPointImpl->GetRequiredIndexSizeForNoxInternalUse();
} catch (...) {
    RethrowLogged("OzmMultiPoint::GetRequiredIndexSizeForNoxInternalUse");
}

// ---- Transforming and cloning ----

void OzmMultiPoint::Transform(double dZeroTol, const double* adMatrix) try {
    OnTransform(dZeroTol, adMatrix);
} catch (...) {
    RethrowLogged("OzmMultiPoint::Transform");
}

void OzmMultiPoint::OnTransform(double dZeroTol, const double* adMatrix) try {
    AnnounceShapeChange();
    // The container may transform itself and return its own address, or return a new object that
    // this element then has to own.
    OzmMultiPointImpl* pTransformed = m_pzMultiPointImpl->Transform(dZeroTol, adMatrix);
    OZN_ASSERT(pTransformed != NULL);
    // Without the comparison, the same container would get a second owner and be destroyed twice.
    // The type is kept, so a new object must be of the same kind as the old one.
    if (pTransformed != m_pzMultiPointImpl.get()) ReplaceContainer(m_eType, ContainerPtr(pTransformed));
    TransformProperties(dZeroTol, adMatrix);
} catch (...) {
    RethrowLogged("OzmMultiPoint::OnTransform");
}

OzmCompRepChildElementPtr OzmMultiPoint::Duplicate(const OzmModelSessionPtr& pzSession,
                                                   OzmElementMap* pzElementMap) try {
    // Without a session the copy is created in the object family of this element.
    OzmObjectFamily* pzFamily = pzSession.IsNull() ? GetObjectFamily() : pzSession->GetObjectFamily();
    return CreateCloneIntoImpl(OzaCreateObject<OzmMultiPoint>(pzFamily), pzElementMap);
} catch (...) {
    RethrowLogged("OzmMultiPoint::Duplicate");
}

OzmCompRepChildElementPtr OzmMultiPoint::OnCreateCloneInto(const OzmCompRepPtr& pzNewOwner,
                                                           OzmElementMap* pzElementMap) try {
    OzmCompRepChildElementPtr pzClone = CreateCloneIntoImpl(OzaCreateMultiPoint(pzNewOwner), pzElementMap);
    // CreateCloneIntoImpl returns null when the container cannot be cloned. Here that counts as a
    // failure, whereas Duplicate passes the null on.
    OZN_ASSERT(!pzClone.IsNull());
    return pzClone;
} catch (...) {
    RethrowLogged("OzmMultiPoint::OnCreateCloneInto");
}

OzmCompRepChildElementPtr OzmMultiPoint::CreateCloneIntoImpl(OzmMultiPointPtr pzClone,
                                                             OzmElementMap* pzElementMap) try {
    // The container is cloned before pzClone is touched, so a null result leaves pzClone as it was
    // created.
    ContainerPtr pzContainer(m_pzMultiPointImpl->CreateClone());
    if (!pzContainer) return nullptr;
    pzClone->ReplaceContainer(m_eType, std::move(pzContainer));
    pzClone->CopyPropertiesFrom(this);
    // The map is optional; when given, it links this element to its finished copy.
    if (pzElementMap) pzElementMap->InsertElement(this, pzClone);
    return pzClone;
} catch (...) {
    RethrowLogged("OzmMultiPoint::CreateCloneIntoImpl");
}

// ---- Archives ----

void OzmMultiPoint::SerializeContents(OzmArchive& ar) try {
    if (!ar.IsUndoing() && ar.SchemaMajor(&classOzmMultiPoint) < kFirstSchemaWithClouds) {
        return SerializeContents_OZNver1(ar);
    }
    OzmElement::SerializeContents(ar);
    if (ar.IsStoring()) {
        ar << static_cast<std::int32_t>(m_eType);
        m_eType == CLOUD_TYPE ? ar << *GetPointCloud() : ar << static_cast<const OzmPointArray&>(*m_pzMultiPointImpl);
    } else if (const auto iType = ar.ReadValue<std::int32_t>(); iType == CLOUD_TYPE) {
        SetContainer(CLOUD_TYPE, st_ReadContainer<OzmPointCloud>(ar));
    } else {
        // A container of an unknown type is left unread.
        SetContainer(ARRAY_TYPE, iType == ARRAY_TYPE ? st_ReadContainer<OzmPointArray>(ar) : st_MakeArray({}));
    }
} catch (...) {
    RethrowLogged("OzmMultiPoint::SerializeContents");
}

// Stores the points alone, whatever the container is, so a cloud written in this form comes back
// as an array.
void OzmMultiPoint::SerializeContents_OZNver1(OzmArchive& ar) try {
    OzmElement::SerializeContents(ar);
    if (ar.IsStoring()) {
        ar << st_GetPoints(*m_pzMultiPointImpl);
    } else {
        SetContainer(ARRAY_TYPE, st_MakeArray(ar.ReadValue<std::vector<_qh_vec>>()));
    }
} catch (...) {
    RethrowLogged("OzmMultiPoint::SerializeContents_OZNver1");
}

}  // namespace ozn
