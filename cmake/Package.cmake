# The engine layer and CoreKit as packages: each library gets a namespaced alias, the project's own
# folder as its include root (so another tree can add_subdirectory or FetchContent it), and, when
# WOODLINE_INSTALL is on, an install rule into its own export set with its headers under their paths.
# package_write_configs() then writes EngineConfig.cmake and CoreKitConfig.cmake, which load only
# the components asked for and find again only the third-party packages those components link.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(PACKAGE_CONFIG_DIR "${CMAKE_INSTALL_LIBDIR}/cmake")

# The client's name where the libraries would otherwise use the game's: the binary saver's default
# library ("<name>, Version=0.0.0.0, ...") and, in lower case, the data and cache folders' name.
# Both can also be set at run time (NrbfCodec::SetDefaultLibrary, AppPaths::SetApplicationName).
set(ENGINE_APP_NAME "${CMAKE_PROJECT_NAME}" CACHE STRING
  "Default application name of the engine libraries (default: the top-level project's name)")
if(ENGINE_APP_NAME MATCHES "^\\.?\\.?$" OR ENGINE_APP_NAME MATCHES "[/\"]")
  message(FATAL_ERROR "ENGINE_APP_NAME '${ENGINE_APP_NAME}' must be one plain folder name (no '/' or '\"')")
endif()
string(TOLOWER "${ENGINE_APP_NAME}" ENGINE_APP_FOLDER)

# package_library(<target> <namespace> <name> [NO_HEADERS]): <namespace>::<name> for <target>, which must
# already exist; NO_HEADERS for a target that only gathers others.
function(package_library target namespace name)
  cmake_parse_arguments(P "NO_HEADERS" "" "" ${ARGN})
  add_library(${namespace}::${name} ALIAS ${target})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${name})
  get_target_property(type ${target} TYPE)
  set(scope PUBLIC)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  endif()
  # PUBLIC: every header is named from this one root ("platform/core/World.h"), by the library and by
  # its users alike; what a library uses only inside itself (Dear ImGui's folders) it adds PRIVATE.
  target_include_directories(${target} ${scope}
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_compile_features(${target} ${scope} cxx_std_20)
  set_property(GLOBAL APPEND PROPERTY PACKAGE_TARGETS_${namespace} ${target})
  set_property(GLOBAL APPEND PROPERTY PACKAGE_NAMESPACES ${namespace})

  if(NOT WOODLINE_INSTALL)
    return()
  endif()
  install(TARGETS ${target} EXPORT ${namespace}${name}Targets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(EXPORT ${namespace}${name}Targets NAMESPACE ${namespace}:: DESTINATION ${PACKAGE_CONFIG_DIR}/${namespace})
  # A folder's headers once, even when it holds more than one library.
  get_directory_property(headersDone PACKAGE_HEADERS_INSTALLED)
  if(NOT headersDone AND NOT P_NO_HEADERS)
    set_directory_properties(PROPERTIES PACKAGE_HEADERS_INSTALLED ON)
    file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
    install(DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/" DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${folder}
      FILES_MATCHING PATTERN "*.h")
  endif()
endfunction()

# The third-party packages a link item stands for, as the keys package_find() in
# PackageDependencies.cmake knows; empty for anything else.
function(_package_dependency_key item outVar)
  string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
  set(keys glm nlohmann_json SQLite3 SDL2 SDL2_mixer OpenGL Threads STB BULLET IMGUI)
  set(items glm::glm nlohmann_json::nlohmann_json SQLite::SQLite3 SDL2::SDL2 SDL2_mixer::SDL2_mixer OpenGL::OpenGL
    Threads::Threads PkgConfig::STB PkgConfig::BULLET imgui_with_backends)
  list(FIND items "${item}" at)
  if(at EQUAL -1)
    set(${outVar} "" PARENT_SCOPE)
  else()
    list(GET keys ${at} key)
    set(${outVar} ${key} PARENT_SCOPE)
  endif()
endfunction()

# Writes, per namespace, the component table (each component's sibling components, components of
# other namespaces and third-party keys, all read from the targets' link libraries), the config
# and its version file, and installs them with PackageDependencies.cmake.
function(package_write_configs)
  get_property(namespaces GLOBAL PROPERTY PACKAGE_NAMESPACES)
  list(REMOVE_DUPLICATES namespaces)
  set(allTargets)
  foreach(ns ${namespaces})
    get_property(targets GLOBAL PROPERTY PACKAGE_TARGETS_${ns})
    list(APPEND allTargets ${targets})
  endforeach()

  foreach(ns ${namespaces})
    get_property(targets GLOBAL PROPERTY PACKAGE_TARGETS_${ns})
    set(table "# Written by the build: each component's components and third-party packages.\n")
    set(names)
    foreach(target ${targets})
      get_target_property(name ${target} EXPORT_NAME)
      list(APPEND names ${name})
      set(links)
      foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
        get_target_property(value ${target} ${property})
        if(value)
          list(APPEND links ${value})
        endif()
      endforeach()
      set(components)
      set(keys)
      foreach(item ${links})
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
        if(TARGET ${item})
          get_target_property(aliased ${item} ALIASED_TARGET)
          if(aliased)
            set(item ${aliased})
          endif()
        endif()
        if(TARGET ${item} AND NOT item IN_LIST allTargets)
          get_target_property(imported ${item} IMPORTED)
          if(NOT imported)
            message(FATAL_ERROR "${target} links ${item}, which is not a package library: in its CMakeLists.txt "
              "replace target_include_directories(${item} PUBLIC \${CMAKE_SOURCE_DIR}) with "
              "package_library(${item} <Engine|CoreKit> <Name>) (cmake/Package.cmake)")
          endif()
        endif()
        if(item IN_LIST allTargets)
          get_target_property(depName ${item} EXPORT_NAME)
          foreach(depNs ${namespaces})
            get_property(depTargets GLOBAL PROPERTY PACKAGE_TARGETS_${depNs})
            if(item IN_LIST depTargets)
              list(APPEND components ${depNs}::${depName})
            endif()
          endforeach()
        else()
          _package_dependency_key("${item}" key)
          if(key)
            list(APPEND keys ${key})
          endif()
        endif()
      endforeach()
      list(REMOVE_DUPLICATES components)
      list(REMOVE_DUPLICATES keys)
      string(APPEND table "set(${ns}_${name}_COMPONENTS ${components})\nset(${ns}_${name}_PACKAGES ${keys})\n")
    endforeach()
    string(APPEND table "set(${ns}_ALL_COMPONENTS ${names})\n")

    set(dir "${CMAKE_BINARY_DIR}/package/${ns}")
    file(GENERATE OUTPUT "${dir}/${ns}Components.cmake" CONTENT "${table}")
    set(PACKAGE_NAMESPACE ${ns})
    configure_package_config_file("${PROJECT_SOURCE_DIR}/cmake/PackageConfig.cmake.in" "${dir}/${ns}Config.cmake"
      INSTALL_DESTINATION ${PACKAGE_CONFIG_DIR}/${ns} NO_SET_AND_CHECK_MACRO NO_CHECK_REQUIRED_COMPONENTS_MACRO)
    write_basic_package_version_file("${dir}/${ns}ConfigVersion.cmake" VERSION ${PROJECT_VERSION}
      COMPATIBILITY SameMinorVersion)
    if(WOODLINE_INSTALL)
      install(FILES "${dir}/${ns}Config.cmake" "${dir}/${ns}ConfigVersion.cmake" "${dir}/${ns}Components.cmake"
        "${PROJECT_SOURCE_DIR}/cmake/PackageDependencies.cmake" DESTINATION ${PACKAGE_CONFIG_DIR}/${ns})
    endif()
  endforeach()
endfunction()
