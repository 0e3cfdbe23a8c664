#include "ozn/utility/core/OzuRefCountPointeeBase.h"

#include "ozn/utility/error/OzuGuard.h"

namespace ozn {

OzuRefCountPointeeBase::~OzuRefCountPointeeBase() noexcept(false) {}

void OzuRefCountPointeeBase::DeleteSelf() noexcept {
    try {
        delete this;
    } catch (...) {
        PushCaught("OzuRefCountPointeeBase::DeleteSelf");
        OzuErrorLog::ErrorClear("OzuRefCountPointeeBase::DeleteSelf", 0, "");
    }
}

}  // namespace ozn
