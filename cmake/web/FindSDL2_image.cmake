# The web build's SDL2_image: the static library of the prefix, under the name the desktop's
# package gives it.
# Its package file asks for the JPEG and PNG libraries even when its built-in decoder (stb)
# reads both, as here: empty stand-ins answer for them, with nothing to link.
foreach(_dep JPEG::JPEG PNG::PNG)
  if(NOT TARGET ${_dep})
    add_library(${_dep} INTERFACE IMPORTED)
  endif()
endforeach()
find_package(SDL2_image CONFIG REQUIRED PATHS "${PAPERSTITCH_WEB_LIBS}/lib/cmake/SDL2_image" NO_DEFAULT_PATH)
if(NOT TARGET SDL2_image::SDL2_image)
  add_library(SDL2_image::SDL2_image INTERFACE IMPORTED GLOBAL)
  set_target_properties(SDL2_image::SDL2_image PROPERTIES INTERFACE_LINK_LIBRARIES SDL2_image::SDL2_image-static)
endif()
set(SDL2_image_FOUND TRUE)
