# The icon pixels are drawn at build time by tools/make_icons.cpp and compiled
# into fl_platform; nothing generated lives in the source tree.
add_executable(fl_make_icons ${CMAKE_SOURCE_DIR}/tools/make_icons.cpp)
set(fl_icon_pixels ${FERNLARK_GENERATED_DIR}/icon_pixels.cpp)
add_custom_command(
  OUTPUT ${fl_icon_pixels}
  COMMAND fl_make_icons ${fl_icon_pixels}
  DEPENDS fl_make_icons
  COMMENT "Drawing the icons"
  VERBATIM)
target_sources(${FERNLARK_TARGET} PRIVATE ${fl_icon_pixels})
