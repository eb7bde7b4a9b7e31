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

# The parts that need no display (the environment, the one-copy lock, the
# application's bus interface) form a library of their own: the `fernlark`
# command line and the hand-over to a running copy link only this, so they
# never load SDL, OpenGL or fontconfig.
set(fl_platform_base_sources environment.cpp instance_lock.cpp app_bus.cpp bus_loop.cpp)
list(TRANSFORM fl_platform_base_sources PREPEND ${CMAKE_SOURCE_DIR}/src/platform/)
get_target_property(fl_platform_sources ${FERNLARK_TARGET} SOURCES)
list(REMOVE_ITEM fl_platform_sources ${fl_platform_base_sources})
set_property(TARGET ${FERNLARK_TARGET} PROPERTY SOURCES ${fl_platform_sources})
add_library(fl_platform_base STATIC ${fl_platform_base_sources})
target_include_directories(fl_platform_base PUBLIC ${CMAKE_SOURCE_DIR}/src ${FERNLARK_GENERATED_DIR})
target_link_libraries(fl_platform_base PUBLIC fl_store SDBusCpp::sdbus-c++ Threads::Threads)
target_link_libraries(${FERNLARK_TARGET} PUBLIC fl_platform_base)
