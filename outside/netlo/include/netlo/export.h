#pragma once

// Marks what the Netlo library exports.
#if defined(NETLO_BUILDING)
#define NETLO_API __attribute__((visibility("default")))
#else
#define NETLO_API
#endif
