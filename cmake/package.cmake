# One Debian package per card: `cpack --config <build>/CPackConfig.cmake` writes
# <package>_<version>_<arch>.deb for every card added with snowcard_add_card. The package is named
# after the card ('-' for '_'); its Depends are the shared libraries the built binary links against,
# found by dpkg-shlibdeps, plus the font package whose "Times" the greeting words are set in.
get_property(snowcard_cards GLOBAL PROPERTY SNOWCARD_CARDS)

set(SNOWCARD_PACKAGE_CONTACT "snowcard <snowcard@localhost>" CACHE STRING
    "Maintainer named in the cards' Debian packages: whoever makes and sends the card")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME snowcard)
set(CPACK_PACKAGE_CONTACT "${SNOWCARD_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Merry Christmas: a full-screen animated greeting card")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${snowcard_cards})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-urw-base35)
foreach(card ${snowcard_cards})
  string(TOUPPER ${card} component)
  string(REPLACE _ - package ${card})
  set(CPACK_DEBIAN_${component}_PACKAGE_NAME ${package})
  # Below the summary line, which CPack puts first.
  string(CONCAT description
    "The card ${card}: snow falls over a moonlit winter night while a greeting follows\n"
    "the music and a banner sends good wishes. It runs for 32 seconds, or until Escape is held.")
  set(CPACK_COMPONENT_${component}_DESCRIPTION "${description}")
endforeach()

include(CPack)
