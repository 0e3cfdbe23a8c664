/*
 * Holds the one assert callback of the process; setting a new one returns the old, and null turns
 * it off.
 */
#include "ozn/model/mesh/data/OzmTgAssert.h"

#include <utility>

namespace ozn {

OzmTgAssertCB g_pfnOznTgAssertCB = nullptr;

OzmTgAssertCB OzaTguSetOznTgAssertCB(OzmTgAssertCB pfnAssert) { return std::exchange(g_pfnOznTgAssertCB, pfnAssert); }

void CallAssertHook() {
    if (g_pfnOznTgAssertCB) g_pfnOznTgAssertCB();
}

}  // namespace ozn
