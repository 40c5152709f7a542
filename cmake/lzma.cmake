# The LZMA SDK, built from its sources as two small libraries: the decoder (lzma_dec) and the
# encoder the build step packs with (lzma_enc). Where the system packages the SDK (Debian 12's
# lzma-dev, version 9.22, in /usr/include/lzma), that copy is used; where it does not (Debian 13
# and later), tools/setup.sh unpacks Debian's 7zip source package into the cache folder, whose C/
# folder holds the same SDK in a newer version. LZMA_SDK_DIR names another copy.
# The two versions differ in small ways, handled here and in runtime/lzma_allocator.h:
# - single-threaded builds: _7ZIP_ST in 9.22, Z7_ST from 23.01 on (both are defined);
# - the encoder's match finder needs CpuArch.c and LzFindOpt.c in the newer version;
# - the allocator's functions take a `const ISzAlloc*` there, a `void*` in 9.22;
# - the type header is Types.h in 9.22, 7zTypes.h later (the runtime includes neither by name);
# - the newer encoder stores words unaligned (below).
if(DEFINED ENV{SNOWCARD_CACHE})
  set(snowcard_cache $ENV{SNOWCARD_CACHE})
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(snowcard_cache $ENV{XDG_CACHE_HOME}/snowcard)
else()
  set(snowcard_cache $ENV{HOME}/.cache/snowcard)
endif()
find_path(LZMA_SDK_DIR LzmaDec.c PATHS /usr/include/lzma ${snowcard_cache}/src/7zip/C NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH
          DOC "Folder holding the LZMA SDK's LzmaDec.c, LzmaEnc.c and LzFind.c")
foreach(f LzmaDec.c LzmaEnc.c LzFind.c)
  if(NOT LZMA_SDK_DIR OR NOT EXISTS ${LZMA_SDK_DIR}/${f})
    message(FATAL_ERROR "the LZMA SDK's ${f} is missing: install lzma-dev, or on Debian 13 and later let "
                        "tools/setup.sh unpack Debian's 7zip source into ${snowcard_cache}/src/7zip")
  endif()
endforeach()
set(lzma_enc_sources LzmaEnc.c LzFind.c)
foreach(f LzFindOpt.c CpuArch.c)
  if(EXISTS ${LZMA_SDK_DIR}/${f})
    list(APPEND lzma_enc_sources ${f})
  endif()
endforeach()
# lzma_sdk_library(<name> <SDK files...>): a static library of the SDK's sources, with what its users
# need to include <lzma/LzmaDec.h> and <lzma/LzmaEnc.h>. Third-party sources: their warnings are not
# ours. -w is added to the build's options (a sanitizer build's -fsanitize among them), not put in
# their place.
if(CMAKE_CROSSCOMPILING OR NOT LZMA_SDK_DIR STREQUAL "/usr/include/lzma")
  # The sources include each other by name; the runtime includes <lzma/LzmaDec.h>, which a cross
  # compiler must not look for among the host's other headers, and which a copy outside
  # /usr/include does not offer: a folder of its own names them.
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/lzma_include)
  file(CREATE_LINK ${LZMA_SDK_DIR} ${PROJECT_BINARY_DIR}/lzma_include/lzma SYMBOLIC)
  set(lzma_include_dir ${PROJECT_BINARY_DIR}/lzma_include)
endif()
# The newer SDK reads and writes 32-bit words at any address on x86 (CpuArch.h's GetUi32 and
# SetUi32, by design): UBSan's alignment check, which stops a sanitizer build's packer at its first
# property bytes, is left out for its sources.
set(lzma_sdk_options -w)
if(EXISTS ${LZMA_SDK_DIR}/CpuArch.h)
  list(APPEND lzma_sdk_options -fno-sanitize=alignment)
endif()
function(lzma_sdk_library name)
  list(TRANSFORM ARGN PREPEND ${LZMA_SDK_DIR}/)
  add_library(${name} STATIC ${ARGN})
  target_compile_definitions(${name} PUBLIC _7ZIP_ST Z7_ST)
  target_compile_options(${name} PRIVATE ${lzma_sdk_options})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  if(lzma_include_dir)
    target_include_directories(${name} SYSTEM PUBLIC ${lzma_include_dir})
  endif()
endfunction()
lzma_sdk_library(lzma_dec LzmaDec.c)
lzma_sdk_library(lzma_enc ${lzma_enc_sources})
