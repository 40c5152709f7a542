# Cross-building for 64-bit Windows with Debian's MinGW-w64, its posix-thread compilers (the win32
# ones have no std::thread or std::mutex in GCC 12). Used for the libraries (tools/deps/windows.sh)
# and for the cards (tools/package.sh windows). SNOWCARD_WINDOWS_PREFIX, when set, is the folder the
# libraries were installed into; CMake and pkg-config then look there and only there.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(mingw_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triplet}-windres)
set(CMAKE_AR ${mingw_triplet}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${mingw_triplet}-ranlib CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triplet})
if(DEFINED ENV{SNOWCARD_WINDOWS_PREFIX})
  set(SNOWCARD_WINDOWS_PREFIX "$ENV{SNOWCARD_WINDOWS_PREFIX}")
endif()
if(SNOWCARD_WINDOWS_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${SNOWCARD_WINDOWS_PREFIX})
  list(APPEND CMAKE_PREFIX_PATH ${SNOWCARD_WINDOWS_PREFIX})
  # pkg-config reads the cross libraries' .pc files only.
  set(ENV{PKG_CONFIG_LIBDIR} ${SNOWCARD_WINDOWS_PREFIX}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
