# snowcard_add_card(<name> <card folder> [COMMON <folder>])
# Adds a card executable whose embedded data area carries the card folder's flakes.png and
# banner.png, and its own words.txt, picture (picture.png/.jpg/.jpeg/.bmp) and tune
# (music.mod/.xm/.s3m/.it) where the folder holds them; the common folder's background.j2k,
# music.mod and icon.png stand in for the rest. The build step checks every asset and stops the
# build with the file and the rule that it breaks.
# The card installs as its own component, which CPack makes into its own Debian package: the binary
# in bin/, a desktop entry <name>.desktop, and the icon as <name>.png in the hicolor theme: the
# embedded 32 x 32 picture with its key colour made transparent, and, for the project's own icon,
# larger renderings of the same design from tools/paint.
include(GNUInstallDirs)

set(SNOWCARD_DESKTOP_ICON_SIZES 48 64 128 256)

# snowcard_card_data(<name> <card folder> <common folder> <output .cpp>)
# The build step that writes a card's data area from its folder; every card target uses it.
function(snowcard_card_data name set_dir common out)
  foreach(file flakes.png banner.png)
    if(NOT EXISTS ${set_dir}/${file})
      message(FATAL_ERROR "card ${name}: ${set_dir}/${file}: no such file (the folder must hold flakes.png "
                          "and banner.png)")
    endif()
  endforeach()
  # Every file of the folder is an input; adding or removing one configures again, since the step
  # picks the folder's own words, picture and tune by their names.
  file(GLOB folder_files LIST_DIRECTORIES false ${set_dir}/*)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${set_dir})
  # In a cross build, snowcard_embed is the native build's (SNOWCARD_HOST_BUILD).
  add_custom_command(
    OUTPUT ${out}
    COMMAND snowcard_embed --folder ${set_dir} --common ${common} --out ${out}
    DEPENDS snowcard_embed ${folder_files} ${common}/background.j2k ${common}/music.mod ${common}/icon.png
    COMMENT "Embedding the assets of ${name}"
    VERBATIM)
endfunction()

function(snowcard_add_card name set_dir)
  cmake_parse_arguments(CARD "" "COMMON" "" ${ARGN})
  if(NOT CARD_COMMON)
    set(CARD_COMMON ${PROJECT_SOURCE_DIR}/asset_sets/common)
  endif()
  # The name is the binary's, and (with '-' for '_') the Debian package's, whose rules it must meet.
  if(NOT name MATCHES "^[a-z0-9][a-z0-9_-]+$")
    message(FATAL_ERROR "card name \"${name}\": use lower-case letters, digits, '_' and '-' (at least two, "
                        "starting with a letter or digit)")
  endif()
  if(TARGET ${name})
    message(FATAL_ERROR "card name \"${name}\" is already the name of a target of this project")
  endif()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${name}_data.cpp)
  if(EMSCRIPTEN)
    snowcard_add_web_card(${name} ${set_dir} ${CARD_COMMON} ${out})
    return()
  endif()
  snowcard_card_data(${name} ${set_dir} ${CARD_COMMON} ${out})
  add_executable(${name} ${PROJECT_SOURCE_DIR}/app/main.cpp ${PROJECT_SOURCE_DIR}/app/program_slot.cpp ${out})
  target_link_libraries(${name} PRIVATE snowcard_app snowcard_platform_sdl)
  if(WIN32)
    # One .exe with its icon, version and manifest resources (cmake/windows.cmake); no desktop files.
    snowcard_windows_resources(${name} ${CARD_COMMON})
    return()
  endif()

  # What the card installs, made with the card.
  set(desktop_dir ${CMAKE_CURRENT_BINARY_DIR}/${name}_desktop)
  set(CARD_NAME ${name})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/card.desktop.in ${desktop_dir}/${name}.desktop @ONLY)
  # After the embed step, which reports a broken icon with its rule.
  set(icon_32 ${desktop_dir}/icons/32x32/${name}.png)
  add_custom_command(
    OUTPUT ${icon_32}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${desktop_dir}/icons/32x32
    COMMAND snowcard_desktop_icon ${CARD_COMMON}/icon.png ${icon_32}
    DEPENDS snowcard_desktop_icon ${CARD_COMMON}/icon.png ${out}
    COMMENT "Making the desktop icon of ${name}"
    VERBATIM)
  set(icons ${icon_32})
  install(FILES ${icon_32} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps COMPONENT ${name})
  if(CARD_COMMON STREQUAL "${PROJECT_SOURCE_DIR}/asset_sets/common")
    foreach(size ${SNOWCARD_DESKTOP_ICON_SIZES})
      set(icon ${desktop_dir}/icons/${size}x${size}/${name}.png)
      add_custom_command(
        OUTPUT ${icon}
        COMMAND paint --icon ${size} ${icon}
        DEPENDS paint
        COMMENT "Painting the ${size} x ${size} desktop icon of ${name}"
        VERBATIM)
      list(APPEND icons ${icon})
      install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
              COMPONENT ${name})
    endforeach()
  endif()
  add_custom_target(${name}_desktop_files ALL DEPENDS ${icons})
  add_dependencies(${name} ${name}_desktop_files)

  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${name})
  install(FILES ${desktop_dir}/${name}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT ${name})
  set_property(GLOBAL APPEND PROPERTY SNOWCARD_CARDS ${name})
endfunction()

# The card as one web page, <name>.html: the same program and data area, the page's own entry
# point and loop (app/web_main.cpp), and everything in the one file (the WebAssembly and the data,
# and the script that runs them, gzip-compressed in base64), so that it runs opened from disk and
# loads nothing. The embedder runs from the native
# build named by SNOWCARD_HOST_BUILD. <name>_tapped.html, built only when named, is the page the
# tests drive: the same, with the PCM the card pulls also handed to the page's snowcardPcmTap.
# A page carries the symbol face only when its words may need it (snowcard_words_need_symbols).
function(snowcard_add_web_card name set_dir common out)
  snowcard_card_data(${name} ${set_dir} ${common} ${out})
  snowcard_words_need_symbols(symbols ${set_dir})
  set(faces SERIF_ONLY)
  if(symbols)
    set(faces "")
  endif()
  snowcard_web_pages(${name} ${out} ${faces})
  set_property(GLOBAL APPEND PROPERTY SNOWCARD_CARDS ${name})
endfunction()

# snowcard_words_need_symbols(<variable> <card folder>): false when the card's words are drawn in
# the serif face alone: the standard words (no words.txt), or a words.txt of printable ASCII and
# line ends, every one of them in the serif face; true for any other byte (the words' own check
# then says whether the faces have them). An edit of words.txt configures again.
function(snowcard_words_need_symbols variable set_dir)
  set(${variable} FALSE PARENT_SCOPE)
  set(words_file ${set_dir}/words.txt)
  if(NOT EXISTS ${words_file})
    return()
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${words_file})
  # The file's bytes, each as two hex digits; what is left when the line ends and printable ASCII go.
  file(READ ${words_file} words HEX)
  string(REGEX REPLACE "(..)" "\\1;" bytes "${words}")
  list(FILTER bytes EXCLUDE REGEX "^(0a|0d|[2-6][0-9a-f]|7[0-9a-e])$")
  if(bytes)
    set(${variable} TRUE PARENT_SCOPE)
  endif()
endfunction()

# snowcard_web_pages(<name> <data area .cpp> [EXCLUDE_FROM_ALL] [SERIF_ONLY])
# The pages <name>.html and <name>_tapped.html of the program with that data area, carrying both
# faces, or with SERIF_ONLY the serif face alone (and its licence alone in the page).
function(snowcard_web_pages name data)
  cmake_parse_arguments(PAGES "EXCLUDE_FROM_ALL;SERIF_ONLY" "" "" ${ARGN})
  set(all "")
  if(PAGES_EXCLUDE_FROM_ALL)
    set(all EXCLUDE_FROM_ALL)
  endif()
  set(faces snowcard_embedded_font)
  set(variant "")
  set(faces_only "")
  if(PAGES_SERIF_ONLY)
    set(faces snowcard_embedded_serif_font)
    set(faces_only SERIF_ONLY)
    set(variant _serif)
  endif()
  snowcard_web_page_shell(shell ${faces_only})
  add_library(${name}_program OBJECT ${all} ${PROJECT_SOURCE_DIR}/app/web_main.cpp ${data})
  target_link_libraries(${name}_program PRIVATE snowcard_app snowcard_platform_sdl)
  add_executable(${name} ${all} $<TARGET_OBJECTS:${name}_program>)
  target_link_libraries(${name} PRIVATE snowcard_app snowcard_platform_sdl ${faces})
  add_executable(${name}_tapped EXCLUDE_FROM_ALL $<TARGET_OBJECTS:${name}_program>)
  target_link_libraries(${name}_tapped PRIVATE snowcard_app snowcard_platform_sdl_tapped ${faces})
  foreach(page ${name} ${name}_tapped)
    set_target_properties(${page} PROPERTIES SUFFIX .html LINK_DEPENDS ${shell})
    add_dependencies(${page} snowcard_web_page_shell${variant})
    target_link_options(${page} PRIVATE ${SNOWCARD_WEB_LINK_OPTIONS} --shell-file ${shell})
    # The program and its script go into the page compressed (tools/web_pack).
    add_custom_command(TARGET ${page} POST_BUILD
      COMMAND snowcard_web_pack $<TARGET_FILE:${page}> $<TARGET_FILE:${page}>
      VERBATIM)
  endforeach()
endfunction()

# snowcard_web_page_shell(<result> [SERIF_ONLY])
# The page around the program, with the carried faces' licence texts in its source (SERIF_ONLY:
# the serif face's alone): written by a build step (cmake/web_page_shell.cmake), so that an edited
# web_page.html reaches the next build. The cards depend on the target snowcard_web_page_shell (or
# snowcard_web_page_shell_serif), and relink when the page changes.
function(snowcard_web_page_shell result)
  set(variant "")
  set(licence ${SNOWCARD_CARRIED_FONTS_LICENCE})
  if("SERIF_ONLY" IN_LIST ARGN)
    set(variant _serif)
    set(licence ${SNOWCARD_EMBEDDED_FONT_LICENCE})
  endif()
  set(shell ${PROJECT_BINARY_DIR}/web_page${variant}.html)
  if(NOT TARGET snowcard_web_page_shell${variant})
    set(page ${PROJECT_SOURCE_DIR}/runtime/platform/web_page.html)
    set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/web_page_shell.cmake)
    add_custom_command(
      OUTPUT ${shell}
      COMMAND ${CMAKE_COMMAND} -DPAGE=${page} -DLICENCE=${licence} -DOUT=${shell} -P ${script}
      DEPENDS ${page} ${licence} ${script}
      COMMENT "Writing the web page around the program"
      VERBATIM)
    add_custom_target(snowcard_web_page_shell${variant} DEPENDS ${shell})
  endif()
  set(${result} ${shell} PARENT_SCOPE)
endfunction()

# One file (SINGLE_FILE), no file system, no threads; SDL's audio needs the two library functions
# named (in a file: their '$' would meet the shell); the HTML minifier of emscripten 3.1.6 crashes
# on the page (MINIFY_HTML=0).
if(EMSCRIPTEN)
  file(WRITE ${PROJECT_BINARY_DIR}/web_library_functions.json "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
endif()
set(SNOWCARD_WEB_LINK_OPTIONS
  -sSINGLE_FILE=1 -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432 -sFILESYSTEM=0
  -sMINIFY_HTML=0 -sMALLOC=emmalloc -sEXIT_RUNTIME=0
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_BINARY_DIR}/web_library_functions.json
  CACHE STRING "Link options of the web pages")
