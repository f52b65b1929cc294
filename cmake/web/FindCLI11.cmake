# The web build's CLI11: the machine's headers (cmake/Web.cmake).
if(NOT TARGET CLI11::CLI11)
  add_library(CLI11::CLI11 INTERFACE IMPORTED GLOBAL)
  set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${PAPERSTITCH_WEB_HEADER_ONLY}")
endif()
set(CLI11_FOUND TRUE)
