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
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
