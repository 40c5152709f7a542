# The Windows build of the cards (cross-built with cmake/mingw-w64.cmake): one static .exe per card.
#   SNOWCARD_WINDOWS_PREFIX  the libraries built by `tools/cross_deps.sh windows`
#   SNOWCARD_HOST_BUILD      a native build of this project, whose tools (snowcard_embed, the icon
#                            makers, paint) make the cards' data and resources (CMakeLists.txt)
# Differences from the Linux build: static libraries and a static C and C++ runtime (the .exe needs
# only Windows' own DLLs); the GUI subsystem (no console window when double-clicked); resources
# for the icon, the version and a manifest (per-monitor dpi aware, Windows 10 and 11 supported).
if(NOT SNOWCARD_WINDOWS_PREFIX OR NOT EXISTS ${SNOWCARD_WINDOWS_PREFIX}/lib/libSDL2.a)
  message(FATAL_ERROR "SNOWCARD_WINDOWS_PREFIX: the folder `tools/cross_deps.sh windows` names (it holds "
                      "lib/libSDL2.a); tools/package.sh windows sets it")
endif()

set(windows_prefix ${SNOWCARD_WINDOWS_PREFIX})
set(windows_lib ${windows_prefix}/lib)
set(windows_include ${windows_prefix}/include)

# The static libraries under the names the native build's pkg-config targets have.
function(snowcard_windows_library name)
  cmake_parse_arguments(LIB "" "" "FILES;INCLUDES;DEFINES;SYSTEM" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(files)
  foreach(file ${LIB_FILES})
    if(NOT EXISTS ${windows_lib}/${file})
      message(FATAL_ERROR "${windows_lib}/${file} is missing: run tools/cross_deps.sh windows")
    endif()
    list(APPEND files ${windows_lib}/${file})
  endforeach()
  set_target_properties(${name} PROPERTIES
    INTERFACE_LINK_LIBRARIES "${files};${LIB_SYSTEM}"
    INTERFACE_INCLUDE_DIRECTORIES "${LIB_INCLUDES}"
    INTERFACE_COMPILE_DEFINITIONS "${LIB_DEFINES}")
endfunction()

snowcard_windows_library(PkgConfig::SDL2 FILES libSDL2.a INCLUDES ${windows_include}/SDL2
  SYSTEM m kernel32 user32 gdi32 winmm imm32 ole32 oleaut32 version uuid advapi32 setupapi shell32)
snowcard_windows_library(PkgConfig::PNG FILES libpng16.a libz.a INCLUDES ${windows_include}/libpng16
  ${windows_include})
snowcard_windows_library(PkgConfig::OPENJP2 FILES libopenjp2.a INCLUDES ${windows_include}/openjpeg-2.5
  DEFINES OPJ_STATIC)
snowcard_windows_library(PkgConfig::MODPLUG FILES libmodplug.a INCLUDES ${windows_include}
  DEFINES MODPLUG_STATIC)
snowcard_windows_library(PkgConfig::FREETYPE FILES libfreetype.a libz.a INCLUDES ${windows_include}/freetype2)

# One executable that needs no DLL beside it: libstdc++, libgcc and winpthreads linked in.
add_link_options(-static -static-libgcc -static-libstdc++ -mwindows)
# Windows 10's API (GetDpiForSystem is looked up at run time, so older systems still start).
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)

# The icon resource: the desktop icon's 32 x 32 picture, and for the project's own icon the larger
# renderings of the same design; the version resource names the card and the project's version; the
# carried fonts' licence texts ride along as a resource of their own.
function(snowcard_windows_resources name common)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${name}_resources)
  set(pictures ${dir}/icon_32.png)
  add_custom_command(
    OUTPUT ${dir}/icon_32.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND snowcard_desktop_icon ${common}/icon.png ${dir}/icon_32.png
    DEPENDS ${common}/icon.png ${CMAKE_CURRENT_BINARY_DIR}/${name}_data.cpp
    COMMENT "Making the icon of ${name}"
    VERBATIM)
  if(common STREQUAL "${PROJECT_SOURCE_DIR}/asset_sets/common")
    foreach(size 48 64 128 256)
      add_custom_command(
        OUTPUT ${dir}/icon_${size}.png
        COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
        COMMAND paint --icon ${size} ${dir}/icon_${size}.png
        COMMENT "Painting the ${size} x ${size} icon of ${name}"
        VERBATIM)
      list(APPEND pictures ${dir}/icon_${size}.png)
    endforeach()
  endif()
  add_custom_command(
    OUTPUT ${dir}/${name}.ico
    COMMAND snowcard_windows_icon ${dir}/${name}.ico ${pictures}
    DEPENDS ${pictures}
    COMMENT "Packing the icon of ${name}"
    VERBATIM)
  set(CARD_NAME ${name})
  set(CARD_ICON ${dir}/${name}.ico)
  set(CARD_MANIFEST ${dir}/${name}.manifest)
  set(CARD_VERSION_COMMAS ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0)
  set(CARD_VERSION ${PROJECT_VERSION})
  set(CARD_FONT_LICENCE ${SNOWCARD_CARRIED_FONTS_LICENCE})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/card.manifest.in ${CARD_MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/card.rc.in ${dir}/${name}.rc @ONLY)
  set_source_files_properties(${dir}/${name}.rc PROPERTIES OBJECT_DEPENDS "${dir}/${name}.ico;${CARD_MANIFEST}")
  target_sources(${name} PRIVATE ${dir}/${name}.rc)
endfunction()
