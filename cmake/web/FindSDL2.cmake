# SDL2 built for the web by scripts/build-web-deps.sh, as the SDL2::SDL2 target the desktop gets.
find_path(SDL2_INCLUDE_DIR SDL.h PATH_SUFFIXES SDL2 PATHS "${WOODLINE_WEB_DEPS}/include" NO_DEFAULT_PATH)
find_library(SDL2_LIBRARY NAMES SDL2 PATHS "${WOODLINE_WEB_DEPS}/lib" NO_DEFAULT_PATH)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(SDL2 REQUIRED_VARS SDL2_LIBRARY SDL2_INCLUDE_DIR)
if(SDL2_FOUND AND NOT TARGET SDL2::SDL2)
  add_library(SDL2::SDL2 STATIC IMPORTED)
  set_target_properties(SDL2::SDL2 PROPERTIES IMPORTED_LOCATION "${SDL2_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${SDL2_INCLUDE_DIR}")
endif()
