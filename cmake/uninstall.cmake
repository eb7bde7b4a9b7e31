# Removes every file that the last install wrote, as listed in its manifest
# (install_manifest.txt, with DESTDIR already part of each path), and then
# the directories that only Fernlark used and that are empty now.
#   cmake -DMANIFEST=<build>/install_manifest.txt -P cmake/uninstall.cmake
if(NOT MANIFEST OR NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "Nothing to uninstall: no install manifest at \"${MANIFEST}\" (install first)")
endif()

file(STRINGS "${MANIFEST}" installed)
set(own_dirs "")
foreach(path IN LISTS installed)
  if(IS_SYMLINK "${path}" OR EXISTS "${path}")
    message(STATUS "Removing ${path}")
    file(REMOVE "${path}")
  endif()
  # share/org.fernlark.Fernlark and share/doc/fernlark belong to no one else.
  string(REGEX MATCH "^(.*/org\\.fernlark\\.Fernlark|.*/doc/fernlark)/" own "${path}")
  if(own)
    list(APPEND own_dirs "${CMAKE_MATCH_1}")
  endif()
endforeach()

list(REMOVE_DUPLICATES own_dirs)
foreach(dir IN LISTS own_dirs)
  file(GLOB_RECURSE left LIST_DIRECTORIES false "${dir}/*")
  if(NOT left)
    file(REMOVE_RECURSE "${dir}")
  endif()
endforeach()
