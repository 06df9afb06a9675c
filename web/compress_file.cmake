# compress_file(<file>): a brotli (.br) and a gzip (.gz) copy of DIST/<file> beside it,
# which the servers send to browsers that accept them (Content-Encoding). Included by the
# bundle's scripts, which run with -DDIST, -DBROTLI and -DGZIP; a failed tool stops the build.
function(compress_file file)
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
endfunction()
