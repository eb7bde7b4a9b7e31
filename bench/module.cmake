# Whole-process measurements of the real binary under Xvfb (not Google
# Benchmark programs): idle CPU, peak memory and time to the first frame.
pkg_check_modules(XDAMAGE REQUIRED IMPORTED_TARGET x11 xdamage)
add_executable(process_measure ${CMAKE_CURRENT_SOURCE_DIR}/process_measure.cpp
               ${CMAKE_SOURCE_DIR}/tests/support/process.cpp ${CMAKE_SOURCE_DIR}/tests/support/private_bus.cpp ${CMAKE_SOURCE_DIR}/tests/support/xvfb.cpp
               ${CMAKE_SOURCE_DIR}/tests/support/temp_dir.cpp)
target_include_directories(process_measure PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(process_measure PRIVATE PkgConfig::XDAMAGE Threads::Threads fl_store)
target_compile_definitions(process_measure PRIVATE FERNLARK_BINARY="$<TARGET_FILE:fernlark>")
add_dependencies(process_measure fernlark)

# alerts_bench starts a private session bus and the mock notification daemon
# with the test helpers (benchmark programs do not link the test support
# library, which exists only when the tests are built).
if(TARGET alerts_bench)
  target_sources(alerts_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/private_bus.cpp
                 ${CMAKE_SOURCE_DIR}/tests/support/process.cpp ${CMAKE_SOURCE_DIR}/tests/support/temp_dir.cpp)
endif()

# The command line and the hand-over of a second start to the running copy,
# timed from outside against a real running copy.
add_executable(control_measure ${CMAKE_CURRENT_SOURCE_DIR}/control_measure.cpp
               ${CMAKE_SOURCE_DIR}/tests/support/process.cpp ${CMAKE_SOURCE_DIR}/tests/support/private_bus.cpp
               ${CMAKE_SOURCE_DIR}/tests/support/xvfb.cpp ${CMAKE_SOURCE_DIR}/tests/support/temp_dir.cpp)
target_include_directories(control_measure PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(control_measure PRIVATE fl_platform_base Threads::Threads)
target_compile_definitions(control_measure PRIVATE FERNLARK_BINARY="$<TARGET_FILE:fernlark>")
add_dependencies(control_measure fernlark)

# The floor under the program's figures: a bare SDL and OpenGL window waking
# at the program's present rate (see process_measure --states).
add_executable(wake_floor ${CMAKE_CURRENT_SOURCE_DIR}/wake_floor.cpp)
target_link_libraries(wake_floor PRIVATE PkgConfig::SDL2 OpenGL::GL)
target_compile_definitions(process_measure PRIVATE WAKE_FLOOR_BINARY="$<TARGET_FILE:wake_floor>")
add_dependencies(process_measure wake_floor)
