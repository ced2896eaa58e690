# Test registration shared by every deliverable's tests.
#
# pictavo_add_gtest(<name> SOURCES ... [LIBS ...] [LABELS ...] [NO_MAIN])
# builds a GoogleTest program into build/tests and registers each of its cases with CTest.
# Every case runs with its own HOME, XDG folders, TMPDIR and registry store below
# build/test-home/<program>/<case>, and with Qt's offscreen platform, so no test touches the
# real home or another case's files, and none needs a display.
include(GoogleTest)
find_package(GTest REQUIRED)

set(PICTAVO_TEST_BIN_DIR ${CMAKE_BINARY_DIR}/tests)

# The variables that give a test the private folders below `home` (made at configure time by
# pictavo_test_environment, at test time by the generated script of pictavo_add_gtest).
function(pictavo_home_variables out home)
  set(${out}
    "HOME=${home}"
    "XDG_CONFIG_HOME=${home}/.config"
    "XDG_DATA_HOME=${home}/.local/share"
    "PICTAVO_REGISTRY_DIR=${home}/registry"
    "TMPDIR=${home}/tmp"
    PARENT_SCOPE)
endfunction()

# What every test shares besides its folders.
set(PICTAVO_TEST_COMMON_ENV
  "QT_QPA_PLATFORM=offscreen"
  "PICTAVO_BIN_DIR=${PICTAVO_BIN_DIR}"
  # The offscreen platform reports 100 DPI; at 96 every DPI ratio is exactly 1.
  "QT_FONT_DPI=96"
  ${PICTAVO_RUN_ENV})

function(pictavo_test_environment out name)
  set(home ${CMAKE_BINARY_DIR}/test-home/${name})
  file(MAKE_DIRECTORY ${home} ${home}/.config ${home}/.local/share ${home}/tmp)
  pictavo_home_variables(folders ${home})
  set(${out} ${folders} ${PICTAVO_TEST_COMMON_ENV} PARENT_SCOPE)
endfunction()

function(pictavo_add_gtest name)
  cmake_parse_arguments(T "NO_MAIN" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PICTAVO_TEST_BIN_DIR})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock Threads::Threads ${T_LIBS})
  # tests/support: helpers every deliverable's tests share (test_files.h).
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  if(NOT T_NO_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    TEST_LIST ${name}_TESTS
    PROPERTIES TIMEOUT 300)
  # gtest_discover_tests splits list-valued properties into separate arguments, so only the
  # first variable and label would survive: set them from a script that runs after the
  # discovered cases are defined. CTest runs the cases of one program side by side, so each
  # case gets folders of its own (files such as the configuration, the dialogs' state in HOME
  # or a fixed name in TMPDIR would otherwise be shared between parallel cases).
  pictavo_home_variables(folders "@home@")
  set(env "${folders};${PICTAVO_TEST_COMMON_ENV}")
  set(props_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
  file(WRITE ${props_file}
    "set(root [==[${CMAKE_BINARY_DIR}/test-home/${name}]==])\n"
    "foreach(test IN LISTS ${name}_TESTS)\n"
    "  string(MAKE_C_IDENTIFIER \"\${test}\" leaf)\n"
    "  set(home \"\${root}/\${leaf}\")\n"
    "  file(MAKE_DIRECTORY \${home}/.config \${home}/.local/share \${home}/tmp)\n"
    "  string(CONFIGURE [==[${env}]==] env @ONLY)\n"
    "  set_tests_properties(\"\${test}\" PROPERTIES ENVIRONMENT \"\${env}\" LABELS [==[${T_LABELS}]==])\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${props_file})
endfunction()

# pictavo_add_script_test(<name> COMMAND ... [LABELS ...]) registers a command (a script or a
# program) as one CTest test with the same private environment.
function(pictavo_add_script_test name)
  cmake_parse_arguments(T "" "" "COMMAND;LABELS" ${ARGN})
  add_test(NAME ${name} COMMAND ${T_COMMAND})
  pictavo_test_environment(env ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" LABELS "${T_LABELS}" TIMEOUT 600)
endfunction()
