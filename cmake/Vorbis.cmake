# The Ogg Vorbis decoder: libvorbisfile, the reference decoder, hardened against bad input.
#
# Desktop builds link Debian's installed library (libvorbis-dev). Builds that cannot
# (emscripten sees no system library) or should not (the fuzz and sanitizer builds instrument
# the decoder like our own code, and free what it leaks on damaged files, see
# engine/audio/vorbis_memory.h) compile Debian's sources of libogg and libvorbis instead:
# MS_VORBIS_SOURCE_DIR names the folder that scripts/vorbis_source.sh fills, and
# MS_FETCH_VORBIS_SOURCE (default ON there) runs that script at configure time.
#
# Defines the target ms_vorbis.

option(MS_VORBIS_FROM_SOURCE "Compile libogg and libvorbis from Debian's sources" OFF)
if(EMSCRIPTEN)
  set(MS_VORBIS_FROM_SOURCE ON)
endif()

add_library(ms_vorbis INTERFACE)
if(NOT MS_VORBIS_FROM_SOURCE)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(MS_VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
  target_link_libraries(ms_vorbis INTERFACE PkgConfig::MS_VORBISFILE)
  return()
endif()

set(MS_VORBIS_SOURCE_DIR "${CMAKE_BINARY_DIR}/vorbis-source" CACHE PATH
    "Where libogg/ and libvorbis/ sources are (scripts/vorbis_source.sh fills it)")
option(MS_FETCH_VORBIS_SOURCE "Fetch Debian's libogg and libvorbis sources when missing" ON)
set(ogg_dir "${MS_VORBIS_SOURCE_DIR}/libogg")
set(vorbis_dir "${MS_VORBIS_SOURCE_DIR}/libvorbis")
if(NOT EXISTS "${vorbis_dir}/lib/vorbisfile.c" AND MS_FETCH_VORBIS_SOURCE)
  execute_process(COMMAND "${CMAKE_CURRENT_LIST_DIR}/../scripts/vorbis_source.sh"
                          "${MS_VORBIS_SOURCE_DIR}" RESULT_VARIABLE fetched)
  if(NOT fetched EQUAL 0)
    message(FATAL_ERROR "scripts/vorbis_source.sh could not fetch the decoder's sources")
  endif()
endif()
if(NOT EXISTS "${ogg_dir}/src/framing.c" OR NOT EXISTS "${vorbis_dir}/lib/vorbisfile.c")
  message(FATAL_ERROR "no libogg/libvorbis sources in ${MS_VORBIS_SOURCE_DIR}: "
                      "run scripts/vorbis_source.sh ${MS_VORBIS_SOURCE_DIR}")
endif()

# libogg's configure writes this header; its types are the fixed-width ones. It also binds the
# libraries' allocation functions to engine/audio/vorbis_memory.cpp, which frees what the
# decoder forgets to on a damaged file.
set(ogg_generated "${CMAKE_BINARY_DIR}/vorbis-generated")
file(WRITE "${ogg_generated}/ogg/config_types.h.new"
  "#ifndef __CONFIG_TYPES_H__\n#define __CONFIG_TYPES_H__\n#include <stdint.h>\n"
  "typedef int16_t ogg_int16_t;\ntypedef uint16_t ogg_uint16_t;\n"
  "typedef int32_t ogg_int32_t;\ntypedef uint32_t ogg_uint32_t;\n"
  "typedef int64_t ogg_int64_t;\ntypedef uint64_t ogg_uint64_t;\n"
  "#include <stddef.h>\n#ifdef __cplusplus\nextern \"C\" {\n#endif\n"
  "void* ms_vorbis_malloc(size_t size);\nvoid* ms_vorbis_calloc(size_t count, size_t size);\n"
  "void* ms_vorbis_realloc(void* block, size_t size);\nvoid ms_vorbis_free(void* block);\n"
  "#ifdef __cplusplus\n}\n#endif\n"
  "#undef _ogg_malloc\n#undef _ogg_calloc\n#undef _ogg_realloc\n#undef _ogg_free\n"
  "#define _ogg_malloc ms_vorbis_malloc\n#define _ogg_calloc ms_vorbis_calloc\n"
  "#define _ogg_realloc ms_vorbis_realloc\n#define _ogg_free ms_vorbis_free\n#endif\n")
file(COPY_FILE "${ogg_generated}/ogg/config_types.h.new" "${ogg_generated}/ogg/config_types.h"
     ONLY_IF_DIFFERENT)

# The web build ships neither of the decoder's two big constant tables, 30 KB of the wasm's
# brotli bytes before the first frame: its copies of framing.c and window.c (made here, in the
# build tree) fill libogg's page checksum table and libvorbis's window shapes at start-up
# (engine/audio/vorbis_tables.h), the windows from a packed form that a configure-time tool
# makes from window.c itself and checks bit for bit, so that the decoder's output is the same.
set(framing_c ${ogg_dir}/src/framing.c)
set(window_c ${vorbis_dir}/lib/window.c)
if(EMSCRIPTEN)
  find_program(MS_NODE node REQUIRED)
  set(made "${CMAKE_BINARY_DIR}/vorbis-made")
  file(MAKE_DIRECTORY ${made})
  set(project_dir "${CMAKE_CURRENT_LIST_DIR}/..")
  execute_process(
    COMMAND ${CMAKE_C_COMPILER} -O1 -w -sENVIRONMENT=node -sSINGLE_FILE=1
            "-DMS_VORBIS_WINDOW_C=\"${window_c}\""
            "-DMS_OGG_CRCTABLE_H=\"${ogg_dir}/src/crctable.h\"" -I${ogg_generated}
            -I${ogg_dir}/include -I${vorbis_dir}/include -I${vorbis_dir}/lib -I${project_dir}
            ${project_dir}/engine/audio/vorbis_pack_tables.c -o ${made}/pack_tables.js
    RESULT_VARIABLE built)
  if(built EQUAL 0)
    execute_process(COMMAND ${MS_NODE} ${made}/pack_tables.js
                    OUTPUT_FILE ${made}/vorbis_window_packed.h.new RESULT_VARIABLE packed)
  endif()
  if(NOT built EQUAL 0 OR NOT packed EQUAL 0)
    message(FATAL_ERROR "engine/audio/vorbis_pack_tables.c could not pack the decoder's tables")
  endif()
  file(COPY_FILE ${made}/vorbis_window_packed.h.new ${made}/vorbis_window_packed.h
       ONLY_IF_DIFFERENT)
  file(READ ${window_c} window_text)
  string(REGEX REPLACE "static const float (vwin[0-9]+)\\[([0-9]+)\\] = {[^}]*};"
         "static float \\1[\\2];" window_text "${window_text}")
  string(APPEND window_text "\n#include \"vorbis_window_packed.h\"\n"
    "#include \"engine/audio/vorbis_tables.h\"\n"
    "__attribute__((constructor)) static void ms_unpack_windows(void) {\n")
  foreach(half 32 64 128 256 512 1024 2048 4096)
    math(EXPR size "${half} * 2")
    string(APPEND window_text
      "  _Static_assert(sizeof ms_vwin${size}_packed == sizeof vwin${size}, \"${size}\");\n"
      "  ms_unpack_float_table(ms_vwin${size}_packed, vwin${size}, ${half});\n")
  endforeach()
  string(APPEND window_text "}\n")
  file(WRITE ${made}/window.c.new "${window_text}")
  file(COPY_FILE ${made}/window.c.new ${made}/window.c ONLY_IF_DIFFERENT)
  file(COPY_FILE ${framing_c} ${made}/framing.c ONLY_IF_DIFFERENT)
  # framing.c includes "crctable.h" from its own folder: this one.
  file(WRITE ${made}/crctable.h.new
    "#include <ogg/os_types.h>\n#include \"engine/audio/vorbis_tables.h\"\n"
    "static ogg_uint32_t crc_lookup[8][256];\n"
    "__attribute__((constructor)) static void ms_fill_crc_lookup(void) {\n"
    "  ms_fill_ogg_crc_table(crc_lookup);\n}\n")
  file(COPY_FILE ${made}/crctable.h.new ${made}/crctable.h ONLY_IF_DIFFERENT)
  set(framing_c ${made}/framing.c)
  set(window_c ${made}/window.c)
endif()

# Only what decoding needs: no encoder, no tuning tools.
add_library(ms_vorbis_source STATIC
  ${ogg_dir}/src/bitwise.c ${framing_c}
  ${vorbis_dir}/lib/analysis.c ${vorbis_dir}/lib/bitrate.c ${vorbis_dir}/lib/block.c
  ${vorbis_dir}/lib/codebook.c ${vorbis_dir}/lib/envelope.c ${vorbis_dir}/lib/floor0.c
  ${vorbis_dir}/lib/floor1.c ${vorbis_dir}/lib/info.c ${vorbis_dir}/lib/lookup.c
  ${vorbis_dir}/lib/lpc.c ${vorbis_dir}/lib/lsp.c ${vorbis_dir}/lib/mapping0.c
  ${vorbis_dir}/lib/mdct.c ${vorbis_dir}/lib/psy.c ${vorbis_dir}/lib/registry.c
  ${vorbis_dir}/lib/res0.c ${vorbis_dir}/lib/sharedbook.c ${vorbis_dir}/lib/smallft.c
  ${vorbis_dir}/lib/synthesis.c ${vorbis_dir}/lib/vorbisfile.c ${window_c})
target_include_directories(ms_vorbis_source SYSTEM PUBLIC
  ${ogg_generated} ${ogg_dir}/include ${vorbis_dir}/include)
target_include_directories(ms_vorbis_source PRIVATE ${vorbis_dir}/lib
                           ${CMAKE_CURRENT_LIST_DIR}/..)
# Third-party C: its warnings are not ours (ours are errors and do not apply to it). Its bit
# reader shifts bytes promoted to int past the sign bit and offsets a null buffer by zero, on
# every file, good or bad: undefined by the letter of C, exact on every compiler we use. The
# sanitizers (fuzz build) skip those two checks here and keep all the others, AddressSanitizer
# included.
target_compile_options(ms_vorbis_source PRIVATE -w -fno-sanitize=shift,pointer-overflow)
# Ours, with our warnings.
add_library(ms_vorbis_memory STATIC ${CMAKE_CURRENT_LIST_DIR}/../engine/audio/vorbis_memory.cpp)
target_include_directories(ms_vorbis_memory PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
ms_warnings(ms_vorbis_memory)
target_link_libraries(ms_vorbis_source PUBLIC ms_vorbis_memory)
target_link_libraries(ms_vorbis INTERFACE ms_vorbis_source)
target_compile_definitions(ms_vorbis INTERFACE MS_VORBIS_TRACKED_MEMORY=1)
