# The browser build (emcmake, see scripts/build-web-deps.sh): the libraries come from the web
# dependency prefix instead of the system, found through the modules in cmake/web and the
# prefix's pkg-config files. Only included when CMAKE_SYSTEM_NAME is Emscripten.
set(WOODLINE_WEB_DEPS "${CMAKE_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH "Prefix of the web dependency builds")
if(NOT EXISTS "${WOODLINE_WEB_DEPS}/lib/libSDL2.a" OR NOT EXISTS "${WOODLINE_WEB_DEPS}/lib/libSDL2_mixer.a")
  message(FATAL_ERROR "No web dependencies in ${WOODLINE_WEB_DEPS}: run scripts/build-web-deps.sh (make web does)")
endif()

# A new prefix (its inputs changed) must not link what the finds cached from the last one: those entries go.
if(NOT DEFINED WOODLINE_WEB_DEPS_SEEN AND DEFINED CACHE{SDL2_LIBRARY}) # a tree from before this was kept
  get_filename_component(libDir "$CACHE{SDL2_LIBRARY}" DIRECTORY)
  get_filename_component(WOODLINE_WEB_DEPS_SEEN "${libDir}" DIRECTORY)
endif()
if(DEFINED WOODLINE_WEB_DEPS_SEEN AND NOT WOODLINE_WEB_DEPS_SEEN STREQUAL WOODLINE_WEB_DEPS)
  get_cmake_property(cachedNames CACHE_VARIABLES)
  foreach(name IN LISTS cachedNames)
    string(FIND "$CACHE{${name}}" "${WOODLINE_WEB_DEPS_SEEN}" at)
    # pkg_check_modules skips a module it has checked once, so its marks go too.
    if((NOT name STREQUAL "WOODLINE_WEB_DEPS" AND at GREATER -1) OR name MATCHES "^__pkg_config_checked_")
      unset(${name} CACHE)
    endif()
  endforeach()
endif()
set(WOODLINE_WEB_DEPS_SEEN "${WOODLINE_WEB_DEPS}" CACHE INTERNAL "The prefix the cached finds come from")

list(PREPEND CMAKE_MODULE_PATH "${CMAKE_CURRENT_LIST_DIR}/web")
list(APPEND CMAKE_FIND_ROOT_PATH "${WOODLINE_WEB_DEPS}")
set(ENV{PKG_CONFIG_LIBDIR} "${WOODLINE_WEB_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# The tests, benchmarks and fuzz targets run on the desktop build only.
set(WOODLINE_TESTS OFF CACHE BOOL "" FORCE)
set(WOODLINE_BENCH OFF CACHE BOOL "" FORCE)
set(WOODLINE_FUZZ OFF CACHE BOOL "" FORCE)
set(WOODLINE_SANITIZE OFF CACHE BOOL "" FORCE)

# The code throws and catches; emscripten turns exceptions off unless asked.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# clang's own check on typeid(*pointer): our smart pointers' operator* has no side effects.
add_compile_options(-Wno-potentially-evaluated-expression)
# The coroutine types come from std::experimental here (see web/include/coroutine).
add_compile_options(-Wno-deprecated-experimental-coroutine)
# Standard headers emscripten's libc++ lacks.
include_directories(SYSTEM "${CMAKE_CURRENT_LIST_DIR}/web/include")
# WebGL 2 is GLES 3.0: the renderer and the GUI pick their GLSL ES headers.
add_compile_definitions(WOODLINE_GLES)
