# WebGL 2 stands in for OpenGL: emscripten's GLES 3.0 headers and its WebGL 2 library.
set(OPENGL_FOUND TRUE)
foreach(t OpenGL GL EGL)
  if(NOT TARGET OpenGL::${t})
    add_library(OpenGL::${t} INTERFACE IMPORTED)
    set_target_properties(OpenGL::${t} PROPERTIES INTERFACE_LINK_OPTIONS "-sMIN_WEBGL_VERSION=2;-sMAX_WEBGL_VERSION=2")
  endif()
endforeach()
