/*
 * Asks Windows for its version numbers, and gives none outside the NT family.
 */
#include <windows.h>

#include "platform/Platform.h"

namespace ozn::platform {

std::optional<SystemVersion> GetSystemVersion() {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    // If the call fails, the zeros set above remain, and the platform test turns them into an
    // empty result.
    GetVersionExA(&info);
    if (info.dwPlatformId != VER_PLATFORM_WIN32_NT) return std::nullopt;
    return SystemVersion{static_cast<std::int32_t>(info.dwMajorVersion), static_cast<std::int32_t>(info.dwMinorVersion),
                         static_cast<std::int32_t>(info.dwBuildNumber)};
}

}  // namespace ozn::platform
