# The window program's place relative to an installed `fernlark`.
include(GNUInstallDirs)
file(RELATIVE_PATH fl_window_program_from_bindir ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_LIBEXECDIR}/fernlark/fernlark-gui)
target_compile_definitions(${FERNLARK_TARGET} PRIVATE
  FERNLARK_WINDOW_PROGRAM_FROM_BINDIR="${fl_window_program_from_bindir}")
