# The crash test kills a real process in the middle of its saves.
add_executable(store_crash_writer ${CMAKE_CURRENT_LIST_DIR}/crash_writer.cpp)
target_link_libraries(store_crash_writer PRIVATE fl_store)
add_dependencies(${FERNLARK_TARGET} store_crash_writer)
target_compile_definitions(${FERNLARK_TARGET} PRIVATE STORE_CRASH_WRITER="$<TARGET_FILE:store_crash_writer>")
