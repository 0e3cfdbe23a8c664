#pragma once

/// Marks what the shared library exports. Everything else is hidden.
#if defined(_WIN32)
#if defined(OZN_BUILDING_LIBRARY)
#define OZN_API __declspec(dllexport)
#else
#define OZN_API __declspec(dllimport)
#endif
#else
#define OZN_API __attribute__((visibility("default")))
#endif
