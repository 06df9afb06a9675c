# cmake -DDIST=<bundle dir> -DFILES=<names> -DBROTLI=<brotli> -DGZIP=<gzip> -P compress_files.cmake
# A brotli (.br) and a gzip (.gz) copy beside each of FILES, which the servers send to
# browsers that accept them.
foreach(file ${FILES})
  execute_process(COMMAND ${BROTLI} --force --best --output=${DIST}/${file}.br ${DIST}/${file}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "brotli failed on ${DIST}/${file}")
  endif()
  execute_process(COMMAND ${GZIP} --best --no-name --stdout ${DIST}/${file}
                  OUTPUT_FILE ${DIST}/${file}.gz RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip failed on ${DIST}/${file}")
  endif()
endforeach()
