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
# Third-party sources: their warnings are not ours.
set_target_properties(lzma_dec lzma_enc PROPERTIES COMPILE_OPTIONS "-w" POSITION_INDEPENDENT_CODE ON)
# The runtime includes <lzma/LzmaDec.h>; a cross compiler must not search the system's /usr/include,
# so it gets a folder of its own holding only a link to the SDK.
if(CMAKE_CROSSCOMPILING)
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/lzma_include)
  file(CREATE_LINK ${LZMA_SDK_DIR} ${PROJECT_BINARY_DIR}/lzma_include/lzma SYMBOLIC)
  target_include_directories(lzma_dec PUBLIC ${PROJECT_BINARY_DIR}/lzma_include)
endif()
