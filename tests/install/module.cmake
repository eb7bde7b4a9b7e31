# The install rules install the program and the icon theme and screenshots
# of the build tree; stb_image reads the icons back.
add_dependencies(${FERNLARK_TARGET} fernlark fernlark_desktop_files fernlark_package_doc)
target_link_libraries(${FERNLARK_TARGET} PRIVATE stb)
