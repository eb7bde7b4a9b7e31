# stb_image decodes the screenshots (libstb holds the implementation).
target_link_libraries(${FERNLARK_TARGET} PRIVATE stb)
