# ms_web_bundle(<target> [DIST <dir>] [PRELOAD <source>@<path-in-bundle> ...]
#               [AFTER_SPLASH <source glob> ...] [LATE <source glob> ...]
#               [FONT <atlas file> SPLASH_TEXTS <prefab>] [LATER_CODE <list>])
#
# Turns an Emscripten executable into a playable web bundle in DIST (default
# ${CMAKE_BINARY_DIR}/dist): <target>.js, <target>.wasm, <target>.data when something is
# preloaded, index.html, manifest.webmanifest, icons/ and a service worker (sw.js) whose cache
# name is a hash of the bundle, so that a new build replaces the cached one and an unchanged
# build plays offline.
# The preloaded files that a LATE glob matches (full source paths, inside a PRELOAD folder)
# are left out of <target>.data and packed into <target>-late.data with its index
# <target>-late.json instead, which the page fetches after the game's first frame.
# The files that an AFTER_SPLASH glob matches (what the game reads only once the splash is
# over: the screens after it, their sprites, the effects) are left out of <target>.data the
# same way and packed into <target>-game.data with its index <target>-game.json, which the
# page fetches as soon as the game runs, before the font.
# FONT, a preloaded atlas file, is replaced in <target>.data by the splash's atlas (the texels
# of the texts under the node named Splash in the SPLASH_TEXTS prefab, web/splash_font.py) and
# comes whole in <target>-font.data with its index <target>-font.json, which the page fetches
# first once the game runs, before the later package.
# LATER_CODE, a list of the functions that neither the boot nor the splash runs (written by
# web/tools/later_code.mjs), moves them out of <target>.wasm into <target>.later.wasm
# (web/split_code.py), which the page fetches once the first part is compiled and joins to it
# while the splash shows. The link then keeps the functions' names for the split; the split's
# outputs carry none. The functions' names and placeholder indices of the later part are in
# <target>-web/<target>.placeholders in the build tree, beside the whole wasm with names
# (<target>.named.wasm), from which the tool profiles the boot.
# <target>.js is minified with terser (web/package.json, installed by scripts/setup.sh) when
# it is there; without it the bundle is the same but for that script's size.
# Every text and code file also gets a brotli and a gzip copy (compress_bundle.cmake).
# Cached so that the function works from any directory that calls it.
set(MS_WEB_DIR ${CMAKE_CURRENT_LIST_DIR} CACHE INTERNAL "the web shell folder")
find_program(MS_BROTLI brotli REQUIRED)
find_program(MS_GZIP gzip REQUIRED)
find_program(MS_PYTHON python3 REQUIRED)
find_program(MS_TERSER terser HINTS ${MS_WEB_DIR}/node_modules/.bin)
if(NOT MS_TERSER)
  message(WARNING "terser not found (MORROWSEED_WEB=1 scripts/setup.sh installs it): "
                  "the game's script is left as emscripten writes it")
endif()

# The path in the bundle of `file`, inside one of the PRELOAD entries.
function(ms_web_bundle_place file preload out)
  set(placed "")
  foreach(entry ${preload})
    string(REGEX REPLACE "@.*$" "" source "${entry}")
    string(REGEX REPLACE "^[^@]*@" "" bundled "${entry}")
    cmake_path(IS_PREFIX source "${file}" NORMALIZE inside)
    if(inside)
      file(RELATIVE_PATH relative ${source} ${file})
      set(placed "${bundled}/${relative}")
    endif()
  endforeach()
  if(NOT placed)
    message(FATAL_ERROR "ms_web_bundle: ${file} is in no PRELOAD folder")
  endif()
  set(${out} "${placed}" PARENT_SCOPE)
endfunction()

# Leaves the files that `patterns` match out of <target>.data; `out` gets them as
# <source>@<path-in-bundle>, under the PRELOAD folder that holds each.
function(ms_web_bundle_split target patterns preload out)
  set(files "")
  foreach(pattern ${patterns})
    target_link_options(${target} PRIVATE "SHELL:--exclude-file ${pattern}")
    file(GLOB matches CONFIGURE_DEPENDS ${pattern})
    if(NOT matches)
      message(FATAL_ERROR "ms_web_bundle: ${pattern} matches no file")
    endif()
    foreach(file ${matches})
      ms_web_bundle_place(${file} "${preload}" placed)
      list(APPEND files "${file}@${placed}")
    endforeach()
  endforeach()
  set(${out} "${files}" PARENT_SCOPE)
endfunction()

# A package of its own, <target>-<name>.data in `dist`, and the commands that make it: the
# packager also writes a loader script we do not use (the page has its own) and the
# package's index (file, start, end), copied to <target>-<name>.json, which the page reads.
# Both outputs are empty when `files` is.
function(ms_web_bundle_package target name files dist staging out_file out_commands)
  set(file "")
  set(commands "")
  if(files)
    set(file ${target}-${name}.data)
    set(commands
        COMMAND ${MS_PYTHON} ${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py
                ${dist}/${file} --preload ${files}
                --js-output=${staging}/${name}-loader.js --separate-metadata
        COMMAND ${CMAKE_COMMAND} -E copy ${staging}/${name}-loader.js.metadata
                ${dist}/${target}-${name}.json)
  endif()
  set(${out_file} "${file}" PARENT_SCOPE)
  set(${out_commands} "${commands}" PARENT_SCOPE)
endfunction()

function(ms_web_bundle target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "DIST;FONT;SPLASH_TEXTS;LATER_CODE" "PRELOAD;LATE;AFTER_SPLASH")
  if(NOT ARG_DIST)
    set(ARG_DIST ${CMAKE_BINARY_DIR}/dist)
  endif()
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ARG_DIST} SUFFIX ".js")
  target_link_options(${target} PRIVATE -sENVIRONMENT=web)
  foreach(entry ${ARG_PRELOAD})
    target_link_options(${target} PRIVATE "SHELL:--preload-file ${entry}")
    string(REGEX REPLACE "@.*$" "" source "${entry}")
    # The package is rebuilt when any file in it changes, is added or is removed: a folder's
    # own time changes only when its list of names does, not when a file in it is edited.
    if(IS_DIRECTORY ${source})
      file(GLOB_RECURSE packaged CONFIGURE_DEPENDS LIST_DIRECTORIES false ${source}/*)
      set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${packaged})
    else()
      set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${source})
    endif()
  endforeach()

  ms_web_bundle_split(${target} "${ARG_LATE}" "${ARG_PRELOAD}" late_files)
  ms_web_bundle_split(${target} "${ARG_AFTER_SPLASH}" "${ARG_PRELOAD}" game_files)

  set(MS_WEB_SCRIPT ${target}.js)
  set(MS_WASM_FILE ${target}.wasm)
  set(MS_DATA_FILE ${target}.data)
  set(staging ${CMAKE_CURRENT_BINARY_DIR}/${target}-web)
  ms_web_bundle_package(${target} late "${late_files}" ${ARG_DIST} ${staging}
                        MS_LATE_DATA_FILE late_commands)
  ms_web_bundle_package(${target} game "${game_files}" ${ARG_DIST} ${staging}
                        MS_GAME_DATA_FILE game_commands)
  # The font: the splash's atlas in the first package, the whole one in a package of its own.
  set(MS_FONT_DATA_FILE "")
  set(font_commands "")
  if(ARG_FONT)
    if(NOT ARG_SPLASH_TEXTS)
      message(FATAL_ERROR "ms_web_bundle: FONT needs SPLASH_TEXTS, the prefab of the splash")
    endif()
    ms_web_bundle_place(${ARG_FONT} "${ARG_PRELOAD}" font_placed)
    set(splash_font ${staging}/splash.msfont)
    add_custom_command(OUTPUT ${splash_font}
      COMMAND ${MS_PYTHON} ${MS_WEB_DIR}/splash_font.py ${ARG_FONT} ${ARG_SPLASH_TEXTS} ${splash_font}
      DEPENDS ${MS_WEB_DIR}/splash_font.py ${ARG_FONT} ${ARG_SPLASH_TEXTS}
      COMMENT "The splash's font atlas"
      VERBATIM)
    add_custom_target(${target}_splash_font DEPENDS ${splash_font})
    add_dependencies(${target} ${target}_splash_font)
    target_link_options(${target} PRIVATE "SHELL:--exclude-file ${ARG_FONT}"
                        "SHELL:--preload-file ${splash_font}@${font_placed}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${splash_font})
    set(MS_FONT_DATA_FILE ${target}-font.data)
    set(font_commands
        COMMAND ${MS_PYTHON} ${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py
                ${ARG_DIST}/${MS_FONT_DATA_FILE} --preload ${ARG_FONT}@${font_placed}
                --js-output=${staging}/font-loader.js --separate-metadata
        COMMAND ${CMAKE_COMMAND} -E copy ${staging}/font-loader.js.metadata
                ${ARG_DIST}/${target}-font.json)
  endif()
  # The code in two parts.
  set(MS_LATER_WASM_FILE "")
  set(split_commands "")
  if(ARG_LATER_CODE)
    # split_code.py runs binaryen's tools from the PATH: fail at configure time without them.
    find_program(MS_WASM_SPLIT wasm-split REQUIRED)
    find_program(MS_WASM_OPT wasm-opt REQUIRED)
    set(MS_LATER_WASM_FILE ${target}.later.wasm)
    target_link_options(${target} PRIVATE --profiling-funcs)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${ARG_LATER_CODE}
                 ${MS_WEB_DIR}/split_code.py)
    set(split_commands
        COMMAND ${CMAKE_COMMAND} -E copy ${ARG_DIST}/${MS_WASM_FILE} ${staging}/${target}.named.wasm
        COMMAND ${MS_PYTHON} ${MS_WEB_DIR}/split_code.py split ${staging}/${target}.named.wasm
                ${ARG_LATER_CODE} ${ARG_DIST}/${MS_WASM_FILE} ${ARG_DIST}/${MS_LATER_WASM_FILE}
                ${staging}/${target}.placeholders)
  endif()
  set(minify_commands "")
  if(MS_TERSER)
    # Top-level names are kept: the page and the tests reach the script's globals by name.
    set(minify_commands
        COMMAND ${MS_TERSER} ${ARG_DIST}/${MS_WEB_SCRIPT} --compress --mangle
                --output ${ARG_DIST}/${MS_WEB_SCRIPT})
  endif()
  configure_file(${MS_WEB_DIR}/index.html ${staging}/index.html @ONLY)
  # The shell's files are copied after the link: a change to one of them links again.
  file(GLOB shell_files CONFIGURE_DEPENDS ${MS_WEB_DIR}/icons/*)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${staging}/index.html
               ${MS_WEB_DIR}/manifest.webmanifest ${MS_WEB_DIR}/sw.js.in ${shell_files})
  add_custom_command(TARGET ${target} POST_BUILD
    ${split_commands}
    ${minify_commands}
    ${game_commands}
    ${font_commands}
    ${late_commands}
    COMMAND ${CMAKE_COMMAND} -E copy ${staging}/index.html ${MS_WEB_DIR}/manifest.webmanifest ${ARG_DIST}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${MS_WEB_DIR}/icons ${ARG_DIST}/icons
    COMMAND ${CMAKE_COMMAND} -DDIST=${ARG_DIST} -DTEMPLATE=${MS_WEB_DIR}/sw.js.in
            -P ${MS_WEB_DIR}/make_service_worker.cmake
    COMMAND ${CMAKE_COMMAND} -DDIST=${ARG_DIST} -DTARGET=${target} -DBROTLI=${MS_BROTLI} -DGZIP=${MS_GZIP}
            -P ${MS_WEB_DIR}/compress_bundle.cmake
    VERBATIM)
endfunction()
