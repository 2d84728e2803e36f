# Shared by EngineConfig.cmake and CoreKitConfig.cmake: the closure of the components asked for, and
# how each third-party package a component links is found again (the same way the build found it).
# The functions keep the policies they were defined under, whatever the client's minimum version.
cmake_policy(PUSH)
cmake_policy(VERSION 3.25)

# package_closure(<namespace> <components> <out components> <out packages> <out foreign>): the
# components with all they link, dependencies first; the third-party keys; the other namespace's.
function(package_closure namespace requested outComponents outPackages outForeign)
  set(done)
  set(packages)
  set(foreign)
  set(stack ${requested})
  # Depth first, each component after what it links.
  function(_package_visit component)
    if(component IN_LIST done)
      return()
    endif()
    foreach(dep ${${namespace}_${component}_COMPONENTS})
      if(dep MATCHES "^${namespace}::(.*)$")
        _package_visit(${CMAKE_MATCH_1})
      else()
        list(APPEND foreign ${dep})
      endif()
    endforeach()
    list(APPEND packages ${${namespace}_${component}_PACKAGES})
    list(APPEND done ${component})
    set(done ${done} PARENT_SCOPE)
    set(packages ${packages} PARENT_SCOPE)
    set(foreign ${foreign} PARENT_SCOPE)
  endfunction()
  foreach(component ${requested})
    _package_visit(${component})
  endforeach()
  list(REMOVE_DUPLICATES packages)
  list(REMOVE_DUPLICATES foreign)
  set(${outComponents} ${done} PARENT_SCOPE)
  set(${outPackages} ${packages} PARENT_SCOPE)
  set(${outForeign} ${foreign} PARENT_SCOPE)
endfunction()

# A macro, so find_dependency's failure ends the config file that called it.
macro(package_find key)
  if("${key}" STREQUAL "glm")
    find_dependency(glm)
  elseif("${key}" STREQUAL "nlohmann_json")
    find_dependency(nlohmann_json 3)
  elseif("${key}" STREQUAL "SQLite3")
    find_dependency(SQLite3)
  elseif("${key}" STREQUAL "SDL2")
    find_dependency(SDL2)
  elseif("${key}" STREQUAL "SDL2_mixer")
    find_dependency(SDL2_mixer)
  elseif("${key}" STREQUAL "OpenGL")
    find_dependency(OpenGL COMPONENTS OpenGL)
  elseif("${key}" STREQUAL "Threads")
    find_dependency(Threads)
  elseif("${key}" STREQUAL "STB" AND NOT TARGET PkgConfig::STB)
    find_dependency(PkgConfig)
    pkg_check_modules(STB REQUIRED IMPORTED_TARGET GLOBAL stb)
  elseif("${key}" STREQUAL "BULLET" AND NOT TARGET PkgConfig::BULLET)
    find_dependency(PkgConfig)
    pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET GLOBAL bullet)
    # Its headers do not pass strict warning flags; as system headers their warnings are not the client's.
    get_target_property(_bulletIncludes PkgConfig::BULLET INTERFACE_INCLUDE_DIRECTORIES)
    set_target_properties(PkgConfig::BULLET PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${_bulletIncludes}")
  elseif("${key}" STREQUAL "IMGUI" AND NOT TARGET imgui_with_backends)
    # As platform/ui/CMakeLists.txt makes it: the archive holds the SDL2 and OpenGL backends.
    find_dependency(PkgConfig)
    find_dependency(SDL2)
    find_dependency(OpenGL COMPONENTS OpenGL)
    pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET GLOBAL imgui)
    add_library(imgui_with_backends STATIC IMPORTED GLOBAL)
    set_target_properties(imgui_with_backends PROPERTIES IMPORTED_LOCATION "${pkgcfg_lib_IMGUI_imgui}")
    target_link_libraries(imgui_with_backends INTERFACE PkgConfig::IMGUI SDL2::SDL2 OpenGL::OpenGL)
  endif()
endmacro()

# An installed package was built by another project, so the client's own name replaces the built-in
# one: ENGINE_APP_NAME if the client sets it, else its top-level project's name. Every target that
# links the component compiles a file that sets it before main (copies agree, so more than one is fine);
# a call to the setter at run time still wins.
function(package_client_app_name component)
  if(DEFINED ENGINE_APP_NAME)
    set(name "${ENGINE_APP_NAME}")
  else()
    set(name "${CMAKE_PROJECT_NAME}")
  endif()
  if(name MATCHES "^\\.?\\.?$" OR name MATCHES "[/\"\\\\]")
    message(FATAL_ERROR "Engine: application name '${name}' must be one plain folder name (set ENGINE_APP_NAME)")
  endif()
  string(TOLOWER "${name}" folder)
  if(component STREQUAL "Paths")
    set(include "platform/services/AppPaths.h")
    set(call "Engine::AppPaths::SetApplicationName(\"${folder}\")")
  else()
    set(include "platform/serialization/NrbfCodec.h")
    set(call "Engine::NrbfCodec::SetDefaultLibrary(\"${name}, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null\")")
  endif()
  set(file "${CMAKE_BINARY_DIR}/engine-app-name/${component}.cpp")
  file(CONFIGURE OUTPUT "${file}" CONTENT "// Written by find_package(Engine): this project's name for the engine's defaults.
#include \"${include}\"

namespace {
struct ClientName {
    ClientName() { ${call}; }
} clientName;
} // namespace
")
  set_property(TARGET Engine::${component} APPEND PROPERTY INTERFACE_SOURCES "${file}")
endfunction()

cmake_policy(POP)
