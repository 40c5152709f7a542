# The serif face carried inside the program by the targets that need one (the web page, the
# tests of the font service taking a face from memory): Liberation Serif Regular from Debian's
# fonts-liberation2, packed whole with the card's LZMA packer, and its licence text (the package's
# copyright file, which holds the SIL Open Font License 1.1). Library: snowcard_embedded_font,
# built only where something links it. A cross build packs it with the native build's packer
# (SNOWCARD_HOST_BUILD).
set(SNOWCARD_EMBEDDED_FONT /usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf
    CACHE FILEPATH "The font file the programs carry where the system offers no font")
set(SNOWCARD_EMBEDDED_FONT_LICENCE /usr/share/doc/fonts-liberation2/copyright
    CACHE FILEPATH "The carried font's licence text")

function(snowcard_add_embedded_font)
  if(TARGET snowcard_embedded_font)
    return()
  endif()
  foreach(file ${SNOWCARD_EMBEDDED_FONT} ${SNOWCARD_EMBEDDED_FONT_LICENCE})
    if(NOT EXISTS ${file})
      message(FATAL_ERROR "${file}: no such file (install fonts-liberation2: tools/setup.sh)")
    endif()
  endforeach()
  set(out ${PROJECT_BINARY_DIR}/embedded_font_data.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND snowcard_embed_font --font ${SNOWCARD_EMBEDDED_FONT} --licence ${SNOWCARD_EMBEDDED_FONT_LICENCE}
            --out ${out}
    DEPENDS snowcard_embed_font ${SNOWCARD_EMBEDDED_FONT} ${SNOWCARD_EMBEDDED_FONT_LICENCE}
    COMMENT "Packing the carried font face"
    VERBATIM)
  add_library(snowcard_embedded_font STATIC EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/runtime/platform/embedded_font.cpp
                                                             ${out})
  target_include_directories(snowcard_embedded_font PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()
