# The asan preset: AddressSanitizer + UndefinedBehaviorSanitizer on every target.
if(MS_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# The fuzz targets (fuzz/) in the same instrumented tree: every object also carries libFuzzer's
# coverage, so the sanitizer tests and the fuzzers share one build of the project. Only the
# fuzz executables link the fuzzer's own main (-fsanitize=fuzzer).
if(MS_FUZZ)
  if(NOT MS_SANITIZE)
    message(FATAL_ERROR "MS_FUZZ needs MS_SANITIZE=ON (the fuzzers run under the sanitizers)")
  endif()
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "MS_FUZZ needs clang (libFuzzer): -DCMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
