# Configure-time checks that name the Debian package to install when something the build needs is
# missing, in one line (tools/setup.sh installs them all), instead of a compiler's or pkg-config's
# message that names only a file.

find_package(PkgConfig QUIET)

# snowcard_pkg_modules(<prefix> <package> [GLOBAL] <pkg-config modules...>): pkg_check_modules with
# an imported target PkgConfig::<prefix> (GLOBAL: seen by the whole build), failing with the
# package's name.
macro(snowcard_pkg_modules prefix package)
  if(NOT PKG_CONFIG_FOUND)
    message(FATAL_ERROR "pkg-config not found: install pkg-config (tools/setup.sh)")
  endif()
  set(snowcard_modules ${ARGN})
  set(snowcard_global)
  if("GLOBAL" IN_LIST snowcard_modules)
    list(REMOVE_ITEM snowcard_modules GLOBAL)
    set(snowcard_global GLOBAL)
  endif()
  pkg_check_modules(${prefix} QUIET IMPORTED_TARGET ${snowcard_global} ${snowcard_modules})
  if(NOT ${prefix}_FOUND)
    # The modules missing among those asked for, by name.
    set(snowcard_missing)
    foreach(snowcard_module IN LISTS snowcard_modules)
      pkg_check_modules(snowcard_probe QUIET ${snowcard_module})
      if(NOT snowcard_probe_FOUND)
        list(APPEND snowcard_missing ${snowcard_module})
      endif()
    endforeach()
    list(JOIN snowcard_missing ", " snowcard_missing)
    message(FATAL_ERROR "pkg-config finds no ${snowcard_missing}: install ${package} (tools/setup.sh)")
  endif()
endmacro()

# snowcard_require_header(<header> <package>): fails the configure step when the C compiler cannot
# include the header.
function(snowcard_require_header header package)
  include(CheckIncludeFile)
  string(MAKE_C_IDENTIFIER "SNOWCARD_HAVE_${header}" have)
  check_include_file(${header} ${have})
  if(NOT ${have})
    message(FATAL_ERROR "${header} not found: install ${package} (tools/setup.sh)")
  endif()
endfunction()

# snowcard_require_program(<variable> <program> <package>): the program's path in the variable (a
# program of the build machine, in a cross build too); fails the configure step when it is missing.
function(snowcard_require_program variable program package)
  find_program(${variable} ${program} NO_CMAKE_FIND_ROOT_PATH)
  if(NOT ${variable})
    message(FATAL_ERROR "${program} not found: install ${package} (tools/setup.sh)")
  endif()
endfunction()
