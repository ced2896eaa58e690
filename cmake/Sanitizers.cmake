# Sanitizer builds. Each sanitizer's options and suppressions reach every program the build
# runs (the art tool while building, every test through its environment) as PICTAVO_RUN_ENV,
# a list of NAME=value for `cmake -E env` or a test's ENVIRONMENT.
#
# The suppressions in cmake/sanitizers/ name only what Qt and the system libraries do on their
# own (they are not built with the sanitizers); a report from our code still fails the run.
option(PICTAVO_TSAN "Build with ThreadSanitizer" OFF)
option(PICTAVO_ASAN "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(PICTAVO_TSAN AND PICTAVO_ASAN)
  message(FATAL_ERROR "PICTAVO_TSAN and PICTAVO_ASAN cannot be combined: configure one build for each")
endif()

set(PICTAVO_SANITIZER_DIR ${CMAKE_CURRENT_LIST_DIR}/sanitizers)
set(PICTAVO_RUN_ENV "")
if(PICTAVO_ASAN)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  list(APPEND PICTAVO_RUN_ENV
    "ASAN_OPTIONS=detect_odr_violation=2:detect_leaks=1:abort_on_error=0"
    "LSAN_OPTIONS=suppressions=${PICTAVO_SANITIZER_DIR}/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endif()
if(PICTAVO_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  list(APPEND PICTAVO_RUN_ENV
    "TSAN_OPTIONS=suppressions=${PICTAVO_SANITIZER_DIR}/tsan.supp:print_suppressions=0:second_deadlock_stack=1")
endif()
