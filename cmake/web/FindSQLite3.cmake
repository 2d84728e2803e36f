# SQLite built for the web from Debian's source by scripts/build-web-deps.sh.
find_path(SQLite3_INCLUDE_DIR sqlite3.h PATHS "${WOODLINE_WEB_DEPS}/include" NO_DEFAULT_PATH)
find_library(SQLite3_LIBRARY NAMES sqlite3 PATHS "${WOODLINE_WEB_DEPS}/lib" NO_DEFAULT_PATH)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(SQLite3 REQUIRED_VARS SQLite3_LIBRARY SQLite3_INCLUDE_DIR)
if(SQLite3_FOUND AND NOT TARGET SQLite::SQLite3)
  add_library(SQLite::SQLite3 STATIC IMPORTED)
  set_target_properties(SQLite::SQLite3 PROPERTIES IMPORTED_LOCATION "${SQLite3_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${SQLite3_INCLUDE_DIR}")
  # The store's file lives in IndexedDB through IDBFS.
  set_target_properties(SQLite::SQLite3 PROPERTIES INTERFACE_LINK_OPTIONS "-lidbfs.js")
endif()
