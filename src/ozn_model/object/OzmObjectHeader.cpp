#include "ozn/model/object/OzmObjectHeader.h"

#include <utility>
#include <vector>

#include "ozn/model/object/OzmHeaderManager.h"
#include "ozn/model/object/OzmObject.h"
#include "ozn/utility/error/OzuGuard.h"
#include "ozn_model/object/OzmMemoryConsumer.h"

namespace ozn {
namespace {

/// Deleting an object deletes what only it held, and a chain of counted links can be of any length. So that it cannot
/// exhaust the stack, the outermost deletion holds an object that lies too deep, and releases it when it is done.
class NestedDeletion {
public:
    NestedDeletion() {
        if (s_nDepth++ == 0) s_pzOutermost = this;
    }
    NestedDeletion(const NestedDeletion&) = delete;
    NestedDeletion& operator=(const NestedDeletion&) = delete;
    ~NestedDeletion() {
        while (!m_zPostponed.empty()) {
            const auto [pHeader, bBySmartPtr] = m_zPostponed.back();
            m_zPostponed.pop_back();
            bBySmartPtr ? pHeader->DecRefBySmartPtrNoThrow() : pHeader->DecRefNoThrow();
        }
        if (--s_nDepth == 0) s_pzOutermost = nullptr;
    }

    static bool IsTooDeep() { return s_nDepth >= kMaxDepth; }

    static void Postpone(const OzmObjectHeader* pHeader, bool bBySmartPtr) {
        s_pzOutermost->m_zPostponed.emplace_back(pHeader, bBySmartPtr);
        pHeader->IncRef();
    }

private:
    /// Far more than the structure of a model needs.
    static constexpr int kMaxDepth = 200;
    static inline int s_nDepth = 0;
    static inline NestedDeletion* s_pzOutermost = nullptr;

    std::vector<std::pair<const OzmObjectHeader*, bool>> m_zPostponed;
};

}  // namespace

OzmObjectHeader::OzmObjectHeader() {
    if (OzmMemoryConsumer* pzConsumer = OzmMemoryConsumer::GetIfEnabled()) pzConsumer->Allocate(this);
}

OzmObjectHeader::OzmObjectHeader(OzmObject* pObject) : OzmObjectHeader() { AlternativeObject(pObject); }

OzmObjectHeader::~OzmObjectHeader() {
    if (OzmMemoryConsumer* pzConsumer = OzmMemoryConsumer::GetIfEnabled()) pzConsumer->Free(this);
}

void OzmObjectHeader::AlternativeObject(OzmObject* pObject) {
    m_eElementType = pObject->GetRyl2ElementType();
    m_pObject = pObject;
    m_bOutlivesObject = false;
    pObject->m_pObjectHeader = this;
}

void OzmObjectHeader::Terminate() const { TerminateBy(&OzmObject::DeleteThis); }

void OzmObjectHeader::TerminateBySmartPtr() const { TerminateBy(&OzmObject::DeleteThisBySmartPtr); }

void OzmObjectHeader::TerminateBy(void (OzmObject::*pfnDelete)()) const {
    if (m_pObject && NestedDeletion::IsTooDeep()) {
        return NestedDeletion::Postpone(this, pfnDelete == &OzmObject::DeleteThisBySmartPtr);
    }
    const NestedDeletion zNested;
    if (m_pObject) {
        // Pointers that come and go inside the hooks must not start a second deletion.
        IncRef();
        try {
            (m_pObject->*pfnDelete)();
        } catch (...) {
            DropReference();
            throw;
        }
        DropReference();
        m_pObject = nullptr;
    } else if (!m_bOutlivesObject) {
        return;
    }
    s_headerManager.DestroyObject(const_cast<OzmObjectHeader*>(this));
}

void OzmObjectHeader::TerminateNoThrow(void (OzmObjectHeader::*pfnTerminate)() const) const noexcept try {
    (this->*pfnTerminate)();
} catch (...) {
    ClearCaught("OzmObjectHeader::Terminate", "unexpected exception");
}

}  // namespace ozn
