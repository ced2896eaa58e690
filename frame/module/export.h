#pragma once

// Marks the few symbols Vellum.dll shows the bridge; everything else is hidden.
#define VELLUM_EXPORT __attribute__((visibility("default")))
