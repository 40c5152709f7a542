# The LZMA SDK ships as sources in /usr/include/lzma (Debian's lzma-dev); build them as two small libraries.
# _7ZIP_ST: single-threaded encoder (the multi-threaded match finder is not shipped).
set(LZMA_SDK_DIR /usr/include/lzma CACHE PATH "Folder holding LzmaDec.c, LzmaEnc.c and LzFind.c")
foreach(f LzmaDec.c LzmaEnc.c LzFind.c)
  if(NOT EXISTS ${LZMA_SDK_DIR}/${f})
    message(FATAL_ERROR "${LZMA_SDK_DIR}/${f} is missing: install lzma-dev (tools/setup.sh)")
  endif()
endforeach()
add_library(lzma_dec STATIC ${LZMA_SDK_DIR}/LzmaDec.c)
target_compile_definitions(lzma_dec PUBLIC _7ZIP_ST)
add_library(lzma_enc STATIC ${LZMA_SDK_DIR}/LzmaEnc.c ${LZMA_SDK_DIR}/LzFind.c)
target_compile_definitions(lzma_enc PUBLIC _7ZIP_ST)
# Third-party sources: their warnings are not ours. -w is added to the build's options (a
# sanitizer build's -fsanitize among them), not put in their place.
foreach(lib lzma_dec lzma_enc)
  target_compile_options(${lib} PRIVATE -w)
  set_target_properties(${lib} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endforeach()
if(CMAKE_CROSSCOMPILING)
  # The sources include each other by name; the runtime includes <lzma/LzmaDec.h>, which a cross
  # compiler must not look for among the host's other headers: a folder of its own names them.
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/lzma_include)
  file(CREATE_LINK ${LZMA_SDK_DIR} ${PROJECT_BINARY_DIR}/lzma_include/lzma SYMBOLIC)
  target_include_directories(lzma_dec SYSTEM PUBLIC ${PROJECT_BINARY_DIR}/lzma_include)
endif()
