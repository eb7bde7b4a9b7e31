# The font tests also look up the system font through fontconfig.
target_link_libraries(${FERNLARK_TARGET} PRIVATE fl_platform)
