# cmake -DDIST=<bundle dir> -DTARGET=<name> -DBROTLI=<brotli> -DGZIP=<gzip> -P compress_bundle.cmake
# Writes the loading bar's weights into DIST/index.html (the bytes each download brings, as
# sent brotli-compressed, and the wasm's own size, which its download counts), then beside
# every text and code file of the bundle a brotli (.br) and a gzip (.gz) copy, which the
# servers send to browsers that accept them (Content-Encoding). Pictures are compressed
# already and are left alone.
set(compressible ${TARGET}.js ${TARGET}.wasm ${TARGET}.later.wasm ${TARGET}.data ${TARGET}-game.data
                 ${TARGET}-game.json ${TARGET}-font.data
                 ${TARGET}-font.json ${TARGET}-late.data ${TARGET}-late.json sw.js
                 manifest.webmanifest)

include(${CMAKE_CURRENT_LIST_DIR}/compress_file.cmake)

foreach(f ${compressible})
  if(EXISTS ${DIST}/${f})
    compress_file(${f})
  endif()
endforeach()

file(SIZE ${DIST}/${TARGET}.wasm MS_WASM_BYTES)
file(SIZE ${DIST}/${TARGET}.wasm.br MS_WASM_WEIGHT)
set(MS_DATA_WEIGHT 0)
if(EXISTS ${DIST}/${TARGET}.data.br)
  file(SIZE ${DIST}/${TARGET}.data.br MS_DATA_WEIGHT)
endif()
file(READ ${DIST}/index.html page)
string(REPLACE "%MS_WASM_BYTES%" "${MS_WASM_BYTES}" page "${page}")
string(REPLACE "%MS_WASM_WEIGHT%" "${MS_WASM_WEIGHT}" page "${page}")
string(REPLACE "%MS_DATA_WEIGHT%" "${MS_DATA_WEIGHT}" page "${page}")
file(WRITE ${DIST}/index.html "${page}")
compress_file(index.html)
