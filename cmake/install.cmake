# Installing Fernlark as a desktop application: the program, its desktop
# entry, icon theme, AppStream metainfo, D-Bus service file and screenshots.
# Paths follow GNUInstallDirs under CMAKE_INSTALL_PREFIX (default /usr/local);
# DESTDIR stages the whole tree elsewhere. The desktop entry and the service
# file name the binary by its full path, so they are written at install time,
# when the prefix is final (also with `cmake --install --prefix`).
include(GNUInstallDirs)

set(FERNLARK_APP_ID org.fernlark.Fernlark)
set(fl_data_dir ${CMAKE_SOURCE_DIR}/data)
set(fl_staged_dir ${CMAKE_BINARY_DIR}/install-data)

# ---- programs ---------------------------------------------------------------
# Every executable a user or the desktop starts; add new ones here.
install(TARGETS fernlark RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# ---- icon theme, drawn by the same code as the embedded icons ---------------
set(fl_theme_dir ${CMAKE_BINARY_DIR}/icon-theme)
set(fl_theme_stamp ${fl_theme_dir}/hicolor/scalable/apps/${FERNLARK_APP_ID}.svg)
add_custom_command(
  OUTPUT ${fl_theme_stamp}
  COMMAND fl_make_icons --theme ${fl_theme_dir}
  DEPENDS fl_make_icons
  COMMENT "Drawing the icon theme"
  VERBATIM)

# ---- screenshots, made by the program's own screenshot mode -----------------
# cmake/take_screenshots.sh runs the program with sample data under a private
# X server. Installed under share/<id>/screenshots; the metainfo points at
# them under FERNLARK_SCREENSHOT_BASE_URL, where a release publishes them
# (AppStream wants web addresses for screenshots, not local files).
option(FERNLARK_SCREENSHOTS "Make the metainfo screenshots at build time (needs xvfb-run)" ON)
set(FERNLARK_SCREENSHOT_BASE_URL "" CACHE STRING
    "Web address under which the screenshots are published; empty leaves them out of the metainfo")
find_program(FERNLARK_XVFB_RUN xvfb-run)
set(fl_shots timer statistics settings)
set(fl_shot_captions "Focus time running, with the intention and today's totals"
                     "Statistics: the week against its goal, the streak and the last seven days"
                     "Settings: lengths, auto-start, sound and notifications")
set(fl_shot_files "")
set(fl_metainfo_shots "")
if(FERNLARK_SCREENSHOTS AND FERNLARK_XVFB_RUN)
  set(fl_shot_dir ${CMAKE_BINARY_DIR}/screenshots)
  foreach(shot IN LISTS fl_shots)
    list(APPEND fl_shot_files ${fl_shot_dir}/${shot}.png)
  endforeach()
  add_custom_command(
    OUTPUT ${fl_shot_files}
    COMMAND ${CMAKE_SOURCE_DIR}/cmake/take_screenshots.sh $<TARGET_FILE:fernlark> ${fl_shot_dir}
    DEPENDS fernlark ${CMAKE_SOURCE_DIR}/cmake/take_screenshots.sh
    COMMENT "Taking the screenshots"
    VERBATIM)
  install(FILES ${fl_shot_files} DESTINATION ${CMAKE_INSTALL_DATADIR}/${FERNLARK_APP_ID}/screenshots)
  if(FERNLARK_SCREENSHOT_BASE_URL)
    string(APPEND fl_metainfo_shots "  <screenshots>\n")
    foreach(shot caption IN ZIP_LISTS fl_shots fl_shot_captions)
      set(type "")
      if(shot STREQUAL "timer")
        set(type " type=\"default\"")
      endif()
      string(APPEND fl_metainfo_shots "    <screenshot${type}>\n"
             "      <caption>${caption}</caption>\n"
             "      <image>${FERNLARK_SCREENSHOT_BASE_URL}/${shot}.png</image>\n"
             "    </screenshot>\n")
    endforeach()
    string(APPEND fl_metainfo_shots "  </screenshots>\n")
  endif()
elseif(FERNLARK_SCREENSHOTS)
  message(STATUS "xvfb-run not found: installing without screenshots")
endif()

# Everything `make install` and `make package` need beyond the programs.
add_custom_target(fernlark_desktop_files ALL DEPENDS ${fl_theme_stamp} ${fl_shot_files})

install(DIRECTORY ${fl_theme_dir}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# ---- desktop entry, D-Bus service, metainfo ---------------------------------
set(FERNLARK_METAINFO_SCREENSHOTS "${fl_metainfo_shots}")
configure_file(${fl_data_dir}/${FERNLARK_APP_ID}.metainfo.xml.in ${fl_staged_dir}/${FERNLARK_APP_ID}.metainfo.xml @ONLY)
install(FILES ${fl_staged_dir}/${FERNLARK_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Written per install (staged under a name of its own, so concurrent installs
# to other places never mix), then installed like any file.
install(CODE "
  set(FERNLARK_BIN \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/fernlark\")
  # Both Exec keys split their value at spaces unless it is quoted.
  if(FERNLARK_BIN MATCHES \" \")
    set(FERNLARK_BIN \"\\\"\${FERNLARK_BIN}\\\"\")
  endif()
  string(MD5 staging \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  set(staging \"${fl_staged_dir}/\${staging}\")
  configure_file(\"${fl_data_dir}/${FERNLARK_APP_ID}.desktop.in\" \"\${staging}/${FERNLARK_APP_ID}.desktop\" @ONLY)
  configure_file(\"${fl_data_dir}/${FERNLARK_APP_ID}.service.in\" \"\${staging}/${FERNLARK_APP_ID}.service\" @ONLY)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\" TYPE FILE
       FILES \"\${staging}/${FERNLARK_APP_ID}.desktop\")
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/dbus-1/services\" TYPE FILE
       FILES \"\${staging}/${FERNLARK_APP_ID}.service\")
")

# ---- uninstall: removes what the last install recorded ----------------------
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt -P ${CMAKE_SOURCE_DIR}/cmake/uninstall.cmake
  COMMENT "Removing the installed files"
  VERBATIM)
