#pragma once

// Marks what the Tessel library exports to programs and modules.
#if defined(TESSEL_BUILDING)
#define TESSEL_API __attribute__((visibility("default")))
#else
#define TESSEL_API
#endif
