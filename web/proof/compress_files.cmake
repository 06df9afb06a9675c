# cmake -DDIST=<bundle dir> -DFILES=<names> -DBROTLI=<brotli> -DGZIP=<gzip> -P compress_files.cmake
# A brotli (.br) and a gzip (.gz) copy beside each of FILES, which the servers send to
# browsers that accept them.
include(${CMAKE_CURRENT_LIST_DIR}/../compress_file.cmake)
foreach(file ${FILES})
  compress_file(${file})
endforeach()
