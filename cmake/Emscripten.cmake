# Debian's emscripten sysroot does not see /usr/include: give it a folder of links
# to the header-only libraries it needs (never -I/usr/include).
set(MS_EMSCRIPTEN_INCLUDE_LINKS ${CMAKE_BINARY_DIR}/include-links)
file(MAKE_DIRECTORY ${MS_EMSCRIPTEN_INCLUDE_LINKS})
foreach(dir nlohmann glm stb)
  if(NOT EXISTS ${MS_EMSCRIPTEN_INCLUDE_LINKS}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${MS_EMSCRIPTEN_INCLUDE_LINKS}/${dir} SYMBOLIC)
  endif()
endforeach()
list(APPEND MS_EMSCRIPTEN_INCLUDE_LINKS ${MS_EMSCRIPTEN_INCLUDE_LINKS}/stb)
# C++ exceptions as WebAssembly's own (every browser since 2022): a smaller, faster wasm than
# Emscripten's JavaScript-based ones, which wrap every call that may throw.
option(MS_WASM_EXCEPTIONS "Web: WebAssembly exceptions instead of JavaScript-based ones" ON)
if(MS_WASM_EXCEPTIONS)
  add_compile_options(-fwasm-exceptions)
  add_link_options(-fwasm-exceptions)
else()
  add_compile_options(-fexceptions)
  add_link_options(-fexceptions)
endif()

# Optimised for size: the wasm is most of what a phone downloads before the first frame, and
# a frame of the game costs about a millisecond, far inside a phone's frame. Link-time
# optimisation drops what no caller reaches across the libraries (the decoder's encoder-side
# code among it) and inlines across them: 16 KB less brotli wasm.
set(CMAKE_CXX_FLAGS_RELEASE "-Oz -flto -DNDEBUG" CACHE STRING "" FORCE)
set(CMAKE_C_FLAGS_RELEASE "-Oz -flto -DNDEBUG" CACHE STRING "" FORCE)
add_link_options($<$<CONFIG:Release>:-Oz> $<$<CONFIG:Release>:-flto>)
