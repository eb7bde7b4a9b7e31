# The stored files are read with RapidJSON's SAX reader (strict, fast enough for
# a long history); header-only.
find_package(RapidJSON REQUIRED)
target_include_directories(${FERNLARK_TARGET} PRIVATE ${RAPIDJSON_INCLUDE_DIRS})
