/*
 * Hands out the single ETolerance, which is constant-initialized, so the first call runs no
 * constructor.
 */
#include "ozn/utility/math/ETolerance.h"

ETolerance* ETolerance::GetInstance() {
    static constinit ETolerance s_zInstance;
    return &s_zInstance;
}
