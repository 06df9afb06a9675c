# Precompiled headers (the asan preset turns MS_PCH on): the heavy third-party headers and the
# standard headers most files include are parsed once per tree instead of once per file.
# Only one tree uses them: a file that forgets an include still fails to compile in the
# release tree, where every file compiles on its own.
#
# ms_pch_host (libraries, executables) and ms_test_support (tests: also GoogleTest) each
# build one precompiled header; every other target reuses one of the two, which needs the
# same compile options (ms_warnings, the tree's flags) and the same third-party definitions
# (ms_thirdparty's GLM options).
option(MS_PCH "Precompile nlohmann/json, glm, GoogleTest and common standard headers" OFF)

set(MS_PCH_HEADERS
  <algorithm> <cmath> <cstdint> <filesystem> <functional> <map> <memory> <optional>
  <string> <string_view> <vector>
  <nlohmann/json.hpp> <glm/glm.hpp> <glm/gtc/matrix_transform.hpp> <glm/gtc/quaternion.hpp>)
set(MS_PCH_TEST_HEADERS ${MS_PCH_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)

# The library that owns the precompiled header the project's own targets reuse.
function(ms_pch_create_host)
  if(NOT MS_PCH)
    return()
  endif()
  # Written only when it changes: a new configure does not rebuild the host.
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/ms_pch_host.cpp
       CONTENT "// The precompiled header's own unit.\n")
  add_library(ms_pch_host STATIC ${CMAKE_BINARY_DIR}/ms_pch_host.cpp)
  target_link_libraries(ms_pch_host PRIVATE ms_thirdparty)
  ms_warnings(ms_pch_host)
  target_precompile_headers(ms_pch_host PRIVATE ${MS_PCH_HEADERS})
endfunction()

# ms_use_pch(<target> [TESTS]): the target reuses the project's precompiled header, or with
# TESTS the test one (ms_test_support's).
function(ms_use_pch target)
  if(NOT MS_PCH)
    return()
  endif()
  cmake_parse_arguments(P "TESTS" "" "" ${ARGN})
  if(P_TESTS)
    target_precompile_headers(${target} REUSE_FROM ms_test_support)
  else()
    target_precompile_headers(${target} REUSE_FROM ms_pch_host)
  endif()
endfunction()
