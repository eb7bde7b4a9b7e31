# The partial redraw test reads the window's pixels from the X server.
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
target_link_libraries(${FERNLARK_TARGET} PRIVATE PkgConfig::X11)
