#include "ozn/model/object/OzmObjectHeader.h"

#include "ozn/model/object/OzmHeaderManager.h"
#include "ozn/model/object/OzmObject.h"
#include "ozn/utility/error/OzuGuard.h"
#include "ozn_model/object/OzmMemoryConsumer.h"

namespace ozn {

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
