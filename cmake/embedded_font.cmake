# The faces carried inside the program by the targets that need them (the web page, Windows, the
# tests of the font service taking a face from memory): Liberation Serif Regular from Debian's
# fonts-liberation2, and the symbol face for what it lacks, DejaVu Sans from fonts-dejavu-core,
# packed with the card's LZMA packer, and their licence texts (the packages' copyright
# files: the SIL Open Font License 1.1, and DejaVu's Bitstream Vera licence), which
# SNOWCARD_CARRIED_FONTS_LICENCE holds one after the other for the pages and the Windows programs.
# Libraries: snowcard_embedded_font, and snowcard_embedded_serif_font with the serif face alone,
# built only where something links them. A cross build packs them
# with the native build's packer (SNOWCARD_HOST_BUILD).
# Each face is found as the system finds it (fontconfig's fc-list), its licence as the copyright
# file of the package that holds it (dpkg-query -S): Debian 12 has Liberation Serif in
# fonts-liberation2, Debian 13 in fonts-liberation, each in a folder of its own. SNOWCARD_EMBEDDED_FONT,
# SNOWCARD_EMBEDDED_SYMBOL_FONT and their _LICENCE variables name other files.
#
# Liberation Serif is carried whole. Of DejaVu Sans only the symbols a greeting uses are carried,
# the ones Liberation Serif lacks: the whole face would make the page and the Windows program some
# 400 kB larger. pyftsubset (Debian's fonttools) cuts the face down to them at build time, without
# the layout tables (the card draws each glyph alone); the hinting stays, as FreeType draws with it.
set(SNOWCARD_EMBEDDED_SYMBOLS
    # arrows and double arrows
    U+2196-2199 U+21D0-21D5
    # black and white diamond
    U+25C6-25C7
    # sun, cloud, umbrella, snowman; black and white star; ballot boxes; peace, yin yang; frowning face
    U+2600-2603 U+2605-2606 U+2610-2612 U+262E-262F U+2639
    # white card suits; music
    U+2661-2662 U+2664 U+2667 U+266D-266E
    # check marks and crosses; crosses and the star of David; stars, asterisks and florettes
    U+2713-2718 U+271D-2721 U+2726-273A
    # snowflakes; hearts
    U+2744-2746 U+2764-2765
    CACHE STRING "The characters of the symbol face the programs carry")
set(SNOWCARD_EMBEDDED_FONT "" CACHE FILEPATH
    "The font file the programs carry where the system offers no font (empty: found by fontconfig)")
set(SNOWCARD_EMBEDDED_FONT_LICENCE "" CACHE FILEPATH
    "The carried font's licence text (empty: the copyright file of the package holding the font)")
set(SNOWCARD_EMBEDDED_SYMBOL_FONT "" CACHE FILEPATH
    "The symbol face the programs carry for what the font lacks (empty: found by fontconfig)")
set(SNOWCARD_EMBEDDED_SYMBOL_FONT_LICENCE "" CACHE FILEPATH
    "The carried symbol face's licence text (empty: the copyright file of the package holding it)")

# snowcard_font_file(<variable> <fontconfig pattern> <file name> <package>): the installed file of
# that name among the faces fontconfig lists for the pattern; a configure error naming the package
# otherwise.
function(snowcard_font_file variable pattern file_name package)
  find_program(SNOWCARD_FC_LIST fc-list NO_CMAKE_FIND_ROOT_PATH)
  if(NOT SNOWCARD_FC_LIST)
    message(FATAL_ERROR "fc-list not found: install fontconfig (tools/setup.sh)")
  endif()
  execute_process(COMMAND ${SNOWCARD_FC_LIST} --format "%{file}\n" "${pattern}" OUTPUT_VARIABLE listed
                  RESULT_VARIABLE status)
  string(REPLACE "\n" ";" listed "${listed}")
  list(SORT listed)
  foreach(file IN LISTS listed)
    get_filename_component(name "${file}" NAME)
    if(name STREQUAL file_name AND EXISTS "${file}")
      set(${variable} "${file}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "${file_name} (${pattern}): fontconfig lists no such face: install ${package} "
                      "(tools/setup.sh)")
endfunction()

# snowcard_font_licence(<variable> <font file> <licence variable's name>): the copyright file of the
# package that holds the face (the file itself, or what its link points to); a configure error
# naming the variable that gives it otherwise.
function(snowcard_font_licence variable font licence_variable)
  get_filename_component(real_font ${font} REALPATH)
  execute_process(COMMAND dpkg-query -S ${real_font} OUTPUT_VARIABLE owner RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0)
    execute_process(COMMAND dpkg-query -S ${font} OUTPUT_VARIABLE owner RESULT_VARIABLE status ERROR_QUIET)
  endif()
  string(REGEX REPLACE ":.*" "" owner "${owner}")
  set(licence /usr/share/doc/${owner}/copyright)
  if(NOT status EQUAL 0 OR NOT EXISTS ${licence})
    message(FATAL_ERROR "${font}: no package's copyright file found for it "
                        "(set ${licence_variable} to the face's licence text)")
  endif()
  set(${variable} ${licence} PARENT_SCOPE)
endfunction()

# What is found is set as a plain variable of the same name, which the rest of the build reads.
if(NOT SNOWCARD_EMBEDDED_FONT)
  snowcard_font_file(SNOWCARD_EMBEDDED_FONT "Liberation Serif:style=Regular" LiberationSerif-Regular.ttf
                     fonts-liberation2)
endif()
if(NOT SNOWCARD_EMBEDDED_FONT_LICENCE)
  snowcard_font_licence(SNOWCARD_EMBEDDED_FONT_LICENCE ${SNOWCARD_EMBEDDED_FONT} SNOWCARD_EMBEDDED_FONT_LICENCE)
endif()
if(NOT SNOWCARD_EMBEDDED_SYMBOL_FONT)
  snowcard_font_file(SNOWCARD_EMBEDDED_SYMBOL_FONT "DejaVu Sans:style=Book" DejaVuSans.ttf fonts-dejavu-core)
endif()
if(NOT SNOWCARD_EMBEDDED_SYMBOL_FONT_LICENCE)
  snowcard_font_licence(SNOWCARD_EMBEDDED_SYMBOL_FONT_LICENCE ${SNOWCARD_EMBEDDED_SYMBOL_FONT}
                        SNOWCARD_EMBEDDED_SYMBOL_FONT_LICENCE)
endif()
set(SNOWCARD_CARRIED_FONTS_LICENCE ${PROJECT_BINARY_DIR}/carried_fonts_licence.txt)
if(EXISTS ${SNOWCARD_EMBEDDED_FONT_LICENCE} AND EXISTS ${SNOWCARD_EMBEDDED_SYMBOL_FONT_LICENCE})
  file(READ ${SNOWCARD_EMBEDDED_FONT_LICENCE} serif_licence)
  file(READ ${SNOWCARD_EMBEDDED_SYMBOL_FONT_LICENCE} symbol_licence)
  set(carried "Liberation Serif:\n\n${serif_licence}\n\nDejaVu Sans:\n\n${symbol_licence}")
  # Written only when it changes, so that what depends on it is not made again at every configure.
  set(previous "")
  if(EXISTS ${SNOWCARD_CARRIED_FONTS_LICENCE})
    file(READ ${SNOWCARD_CARRIED_FONTS_LICENCE} previous)
  endif()
  if(NOT previous STREQUAL carried)
    file(WRITE ${SNOWCARD_CARRIED_FONTS_LICENCE} "${carried}")
  endif()
endif()

function(snowcard_add_embedded_font)
  if(TARGET snowcard_embedded_font)
    return()
  endif()
  foreach(file ${SNOWCARD_EMBEDDED_FONT} ${SNOWCARD_EMBEDDED_FONT_LICENCE})
    if(NOT EXISTS ${file})
      message(FATAL_ERROR "${file}: no such file (install fonts-liberation2: tools/setup.sh)")
    endif()
  endforeach()
  foreach(file ${SNOWCARD_EMBEDDED_SYMBOL_FONT} ${SNOWCARD_EMBEDDED_SYMBOL_FONT_LICENCE})
    if(NOT EXISTS ${file})
      message(FATAL_ERROR "${file}: no such file (install fonts-dejavu-core: tools/setup.sh)")
    endif()
  endforeach()
  snowcard_require_program(SNOWCARD_PYFTSUBSET pyftsubset fonttools)
  set(out ${PROJECT_BINARY_DIR}/embedded_font_data.cpp)
  set(symbol_face ${PROJECT_BINARY_DIR}/embedded_symbol_face.ttf)
  set(symbol_out ${PROJECT_BINARY_DIR}/embedded_symbol_font_data.cpp)
  string(REPLACE ";" "," symbols "${SNOWCARD_EMBEDDED_SYMBOLS}")
  add_custom_command(
    OUTPUT ${out}
    COMMAND snowcard_embed_font --font ${SNOWCARD_EMBEDDED_FONT} --licence ${SNOWCARD_EMBEDDED_FONT_LICENCE}
            --out ${out}
    DEPENDS snowcard_embed_font ${SNOWCARD_EMBEDDED_FONT} ${SNOWCARD_EMBEDDED_FONT_LICENCE}
    COMMENT "Packing the carried font face"
    VERBATIM)
  add_custom_command(
    OUTPUT ${symbol_face}
    COMMAND ${SNOWCARD_PYFTSUBSET} ${SNOWCARD_EMBEDDED_SYMBOL_FONT} --unicodes=${symbols} --output-file=${symbol_face}
            --layout-features= --drop-tables+=FFTM,kern,GPOS,GSUB,GDEF
    DEPENDS ${SNOWCARD_EMBEDDED_SYMBOL_FONT} ${PROJECT_SOURCE_DIR}/cmake/embedded_font.cmake
    COMMENT "Cutting the carried symbol face to its symbols"
    VERBATIM)
  add_custom_command(
    OUTPUT ${symbol_out}
    COMMAND snowcard_embed_font --font ${symbol_face} --licence ${SNOWCARD_EMBEDDED_SYMBOL_FONT_LICENCE} --out
            ${symbol_out} --prefix embedded_symbol_font
    DEPENDS snowcard_embed_font ${symbol_face} ${SNOWCARD_EMBEDDED_SYMBOL_FONT_LICENCE}
    COMMENT "Packing the carried symbol face"
    VERBATIM)
  add_library(snowcard_embedded_font STATIC EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/runtime/platform/embedded_font.cpp
                                                             ${out} ${symbol_out})
  # The serif face alone, for a program whose words need no symbol face (a web page's standard
  # words): the symbol face's place is empty.
  add_library(snowcard_embedded_serif_font STATIC EXCLUDE_FROM_ALL
              ${PROJECT_SOURCE_DIR}/runtime/platform/embedded_font.cpp ${out}
              ${PROJECT_SOURCE_DIR}/runtime/platform/embedded_symbol_font_none.cpp)
  foreach(faces snowcard_embedded_font snowcard_embedded_serif_font)
    target_include_directories(${faces} PUBLIC ${PROJECT_SOURCE_DIR})
  endforeach()
endfunction()
