#pragma once

#include "ozn/Export.h"
#include "ozn/model/OzmForward.h"
#include "ozn/model/relation/OzmRUHObserver.h"

namespace ozn {

/// Tells the session's listeners of the elements that join or leave a relation.
struct OZN_API OzmRUHObserverForUbrBackNet : OzmDefaultRUHObserver {
    using OzmDefaultRUHObserver::OnPostAttach;
    using OzmDefaultRUHObserver::OnPostDetach;

    static void OnPostAttach(OzmElement* pFirst, OzmElement* pSecond);
    static void OnPostAttach(OzmCompRepScope* pScope, OzmElement* pElement);
    static void OnPostDetach(OzmElement* pElement);
};

/// Also numbers what becomes reachable from a representation.
struct OZN_API OzmRUHObserverForBackNet : OzmRUHObserverForUbrBackNet {
    using OzmRUHObserverForUbrBackNet::OnPostAttach;

    static void OnPostAttach(OzmCompRepScope* pScope, OzmCompRepChildElement* pElement);
};

}  // namespace ozn
