# The Debian package: `make package` (or `cpack -G DEB` in the build
# directory) packs what cmake/install.cmake installs, under /usr. Library
# dependencies come from dpkg-shlibdeps; what the program opens at run time
# (SDL_mixer, the font) is named by hand.
set(FERNLARK_MAINTAINER "The Fernlark developers <developers@fernlark.org>" CACHE STRING
    "Maintainer field of the Debian package")

# The copyright notice and changelog every Debian package carries.
set(fl_doc_dir ${CMAKE_BINARY_DIR}/package-doc)
string(TIMESTAMP fl_release_date "%a, %d %b %Y 00:00:00 +0000" UTC)
file(WRITE ${fl_doc_dir}/changelog
     "fernlark (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
     "  * Release ${PROJECT_VERSION}: installs as a desktop application.\n\n"
     " -- ${FERNLARK_MAINTAINER}  ${fl_release_date}\n")
find_program(FERNLARK_GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT ${fl_doc_dir}/changelog.gz
  COMMAND ${FERNLARK_GZIP} -9 -n -c ${fl_doc_dir}/changelog > ${fl_doc_dir}/changelog.gz
  DEPENDS ${fl_doc_dir}/changelog
  VERBATIM)
add_custom_target(fernlark_package_doc ALL DEPENDS ${fl_doc_dir}/changelog.gz)
install(FILES ${CMAKE_SOURCE_DIR}/data/copyright ${fl_doc_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/fernlark)

# Directories and files as Debian wants them whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fernlark)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Fernlark developers")
set(CPACK_PACKAGE_CONTACT "${FERNLARK_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "focus timer with breaks, chimes and statistics")
set(CPACK_PACKAGE_DESCRIPTION
    "Fernlark is a desktop focus timer for one person, built on the\n"
    "work-then-rest cycle: a focus phase, a short break, and after every\n"
    "fourth focus session a long break. It plays a chime when a phase ends,\n"
    "shows a desktop notification while its window is in the background,\n"
    "keeps an icon in the panel, and draws statistics from the history of\n"
    "completed sessions. In English and Dutch.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${FERNLARK_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opened at run time, so dpkg-shlibdeps cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-mixer-2.0-0, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
