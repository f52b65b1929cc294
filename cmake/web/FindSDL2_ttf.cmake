# The web build's SDL2_ttf: the static library of the prefix, under the name the desktop's
# package gives it.
find_package(SDL2_ttf CONFIG REQUIRED PATHS "${PAPERSTITCH_WEB_LIBS}/lib/cmake/SDL2_ttf" NO_DEFAULT_PATH)
if(NOT TARGET SDL2_ttf::SDL2_ttf)
  add_library(SDL2_ttf::SDL2_ttf INTERFACE IMPORTED GLOBAL)
  set_target_properties(SDL2_ttf::SDL2_ttf PROPERTIES INTERFACE_LINK_LIBRARIES SDL2_ttf::SDL2_ttf-static)
endif()
set(SDL2_ttf_FOUND TRUE)
