# SDL2_mixer built for the web by scripts/build-web-deps.sh, as the SDL2_mixer::SDL2_mixer target the desktop gets.
find_path(SDL2_mixer_INCLUDE_DIR SDL_mixer.h PATH_SUFFIXES SDL2 PATHS "${WOODLINE_WEB_DEPS}/include" NO_DEFAULT_PATH)
find_library(SDL2_mixer_LIBRARY NAMES SDL2_mixer PATHS "${WOODLINE_WEB_DEPS}/lib" NO_DEFAULT_PATH)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(SDL2_mixer REQUIRED_VARS SDL2_mixer_LIBRARY SDL2_mixer_INCLUDE_DIR)
if(SDL2_mixer_FOUND AND NOT TARGET SDL2_mixer::SDL2_mixer)
  add_library(SDL2_mixer::SDL2_mixer STATIC IMPORTED)
  set_target_properties(SDL2_mixer::SDL2_mixer PROPERTIES IMPORTED_LOCATION "${SDL2_mixer_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${SDL2_mixer_INCLUDE_DIR}" INTERFACE_LINK_LIBRARIES SDL2::SDL2)
endif()
