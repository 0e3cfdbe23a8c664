#include "ozn/model/representation/OzmRUHObserverForBackNet.h"

#include "ozn/model/representation/OzmCompRepChildElement.h"

namespace ozn {

void OzmRUHObserverForUbrBackNet::OnPostAttach(OzmElement* pFirst, OzmElement* pSecond) try {
    pFirst->NotifyAttachToUbrBackNet();
    pSecond->NotifyAttachToUbrBackNet();
} catch (...) {
    RethrowLogged("OzmRUHObserverForUbrBackNet::OnPostAttach");
}

void OzmRUHObserverForUbrBackNet::OnPostAttach(OzmCompRepScope*, OzmElement* pElement) try {
    pElement->NotifyAttachToUbrBackNet();
} catch (...) {
    RethrowLogged("OzmRUHObserverForUbrBackNet::OnPostAttach");
}

void OzmRUHObserverForUbrBackNet::OnPostDetach(OzmElement* pElement) try {
    pElement->NotifyDetachFromUbrBackNet();
} catch (...) {
    RethrowLogged("OzmRUHObserverForUbrBackNet::OnPostDetach");
}

void OzmRUHObserverForBackNet::OnPostAttach(OzmCompRepScope* pScope, OzmCompRepChildElement* pElement) try {
    OzmRUHObserverForUbrBackNet::OnPostAttach(pScope, pElement);
    pElement->SetId(pScope->IncreaseBrepId());
} catch (...) {
    RethrowLogged("OzmRUHObserverForBackNet::OnPostAttach");
}

}  // namespace ozn
