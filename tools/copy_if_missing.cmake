# cmake -DSRC=from -DDST=to -P copy_if_missing.cmake: copies only when DST does not exist.
if(NOT EXISTS "${DST}")
  file(COPY_FILE "${SRC}" "${DST}")
endif()
