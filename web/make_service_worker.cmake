# cmake -DDIST=<bundle dir> -DTEMPLATE=<sw.js.in> -P make_service_worker.cmake
# Writes DIST/sw.js listing every file of the bundle, with a cache version hashed from them.
file(GLOB_RECURSE files RELATIVE ${DIST} ${DIST}/*)
list(REMOVE_ITEM files sw.js)
# The compressed copies are the server's business: the browser asks for the files themselves.
list(FILTER files EXCLUDE REGEX "\\.(br|gz)$")
list(SORT files)
set(digests "")
set(MS_WEB_CACHE_FILES "  './',\n")
foreach(f ${files})
  file(MD5 ${DIST}/${f} digest)
  string(APPEND digests "${f}:${digest};")
  string(APPEND MS_WEB_CACHE_FILES "  './${f}',\n")
endforeach()
string(MD5 version "${digests}")
string(SUBSTRING ${version} 0 12 MS_WEB_CACHE_VERSION)
configure_file(${TEMPLATE} ${DIST}/sw.js @ONLY)
