# The icon pixels are drawn at build time by tools/make_icons.cpp and compiled
# into fl_platform; nothing generated lives in the source tree. The same tool
# draws the installed icon theme (cmake/install.cmake).
add_executable(fl_make_icons ${CMAKE_SOURCE_DIR}/tools/make_icons.cpp)
# stb_image_write's implementation is in libstb.
target_link_libraries(fl_make_icons PRIVATE stb)
target_include_directories(fl_make_icons PRIVATE /usr/include/stb)
set(fl_icon_pixels ${FERNLARK_GENERATED_DIR}/icon_pixels.cpp)
add_custom_command(
  OUTPUT ${fl_icon_pixels}
  COMMAND fl_make_icons ${fl_icon_pixels}
  DEPENDS fl_make_icons
  COMMENT "Drawing the icons"
  VERBATIM)
target_sources(${FERNLARK_TARGET} PRIVATE ${fl_icon_pixels})
