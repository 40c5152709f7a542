# The card maker's page: maker_main.cpp with the build step's library, its shell
# runtime/platform/maker_page.html (the carried font's licence written in, as the card page's), and
# in its memory file system the common folder, the standard flakes and banners, the page a card is
# written into (snowcard_slot_page) and SNOWCARD_MAKER_PROGRAM. The program and its script go into the page compressed (tools/web_pack).
set(maker_shell ${PROJECT_BINARY_DIR}/maker_page.html)
set(maker_page ${PROJECT_SOURCE_DIR}/runtime/platform/maker_page.html)
add_custom_command(
  OUTPUT ${maker_shell}
  COMMAND ${CMAKE_COMMAND} -DPAGE=${maker_page} -DLICENCE=${SNOWCARD_EMBEDDED_FONT_LICENCE} -DOUT=${maker_shell}
          -P ${PROJECT_SOURCE_DIR}/cmake/web_page_shell.cmake
  DEPENDS ${maker_page} ${SNOWCARD_EMBEDDED_FONT_LICENCE} ${PROJECT_SOURCE_DIR}/cmake/web_page_shell.cmake
  COMMENT "Writing the card maker's page"
  VERBATIM)
add_custom_target(snowcard_maker_shell DEPENDS ${maker_shell})

add_library(snowcard_maker_program OBJECT EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/app/maker_main.cpp
            ${PROJECT_SOURCE_DIR}/app/maker/tune_listen.cpp)
target_link_libraries(snowcard_maker_program PRIVATE snowcard_embed_lib snowcard_assets snowcard_runtime)
# The shelf of tunes and looks (app/maker/shelf.js) goes into the program's script; its tunes into
# the memory file system under /tunes.
set(maker_shelf ${PROJECT_SOURCE_DIR}/app/maker/shelf.js)
file(GLOB maker_tunes ${PROJECT_SOURCE_DIR}/asset_sets/tunes/*.mod)

set(maker_sets ${PROJECT_SOURCE_DIR}/asset_sets)
foreach(variant "" _tapped)
  set(maker snowcard_maker${variant})
  set(card snowcard_slot_page${variant})
  add_executable(${maker} EXCLUDE_FROM_ALL $<TARGET_OBJECTS:snowcard_maker_program>)
  target_link_libraries(${maker} PRIVATE snowcard_embed_lib snowcard_platform_headless snowcard_embedded_font
                                         snowcard_assets snowcard_runtime)
  add_dependencies(${maker} ${card} snowcard_maker_shell)
  set_target_properties(${maker} PROPERTIES SUFFIX .html
    LINK_DEPENDS "${maker_shell};${maker_shelf};${maker_tunes};${SNOWCARD_MAKER_PROGRAM};$<TARGET_FILE:${card}>")
  target_link_options(${maker} PRIVATE
    -sSINGLE_FILE=1 -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sMINIFY_HTML=0
    -sEXIT_RUNTIME=0 -sFORCE_FILESYSTEM=1 "-sEXPORTED_RUNTIME_METHODS=[cwrap,FS]"
    "SHELL:--embed-file ${maker_sets}/common/background.j2k@/common/background.j2k"
    "SHELL:--embed-file ${maker_sets}/common/music.mod@/common/music.mod"
    "SHELL:--embed-file ${maker_sets}/common/icon.png@/common/icon.png"
    "SHELL:--embed-file ${maker_sets}/tunes@/tunes" "SHELL:--post-js ${maker_shelf}"
    "SHELL:--embed-file ${maker_sets}/a/flakes.png@/sets/a/flakes.png" "SHELL:--embed-file ${maker_sets}/a/banner.png@/sets/a/banner.png"
    "SHELL:--embed-file ${maker_sets}/b/flakes.png@/sets/b/flakes.png" "SHELL:--embed-file ${maker_sets}/b/banner.png@/sets/b/banner.png"
    "SHELL:--embed-file $<TARGET_FILE:${card}>@/maker/card.html"
    "SHELL:--embed-file ${SNOWCARD_MAKER_PROGRAM}@/maker/card.exe"
    "SHELL:--shell-file ${maker_shell}")
  add_custom_command(TARGET ${maker} POST_BUILD
    COMMAND snowcard_web_pack $<TARGET_FILE:${maker}> $<TARGET_FILE:${maker}>
    VERBATIM)
endforeach()
