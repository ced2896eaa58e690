#pragma once

// Whether this program was built with a sanitizer. Its shadow memory and its slowness then
// decide peak-memory and timing figures instead of our code, so checks of those are skipped.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PICTAVO_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PICTAVO_UNDER_SANITIZER 1
#endif
#endif

namespace test_support {

#ifdef PICTAVO_UNDER_SANITIZER
constexpr bool kUnderSanitizer = true;
#else
constexpr bool kUnderSanitizer = false;
#endif

}  // namespace test_support
