# Header-only glm, copied from the installed Debian package into the web dependency prefix.
find_path(glm_INCLUDE_DIR glm/glm.hpp PATHS "${WOODLINE_WEB_DEPS}/include" NO_DEFAULT_PATH)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(glm REQUIRED_VARS glm_INCLUDE_DIR)
if(glm_FOUND AND NOT TARGET glm::glm)
  add_library(glm::glm INTERFACE IMPORTED)
  set_target_properties(glm::glm PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${glm_INCLUDE_DIR}")
endif()
