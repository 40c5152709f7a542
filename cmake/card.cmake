# snowcard_add_card(<name> <asset set folder> [COMMON <folder>])
# Adds a card executable carrying the asset set's flakes.png and banner.png and the common folder's
# background.j2k, music.mod and icon.png in its embedded data area. The build step checks every
# asset and stops the build with the file and the rule that it breaks.
function(snowcard_add_card name set_dir)
  cmake_parse_arguments(CARD "" "COMMON" "" ${ARGN})
  if(NOT CARD_COMMON)
    set(CARD_COMMON ${PROJECT_SOURCE_DIR}/asset_sets/common)
  endif()
  set(inputs
    ${CARD_COMMON}/background.j2k ${CARD_COMMON}/music.mod ${CARD_COMMON}/icon.png
    ${set_dir}/flakes.png ${set_dir}/banner.png)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${name}_data.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND snowcard_embed
      --background ${CARD_COMMON}/background.j2k
      --module ${CARD_COMMON}/music.mod
      --flakes ${set_dir}/flakes.png
      --banner ${set_dir}/banner.png
      --icon ${CARD_COMMON}/icon.png
      --out ${out}
    DEPENDS snowcard_embed ${inputs}
    COMMENT "Embedding the assets of ${name}"
    VERBATIM)
  add_executable(${name} ${PROJECT_SOURCE_DIR}/app/main.cpp ${out})
  target_link_libraries(${name} PRIVATE snowcard_app snowcard_platform_sdl)
endfunction()
