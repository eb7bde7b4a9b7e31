# The six chime sounds are generated at build time and compiled into fl_sound
# as byte arrays, so the program needs no sound files on disk.
if(NOT TARGET fl_embed_files)
  add_executable(fl_embed_files ${CMAKE_SOURCE_DIR}/tools/embed_files.cpp)
endif()
add_executable(fl_make_chimes ${CMAKE_SOURCE_DIR}/tools/make_chimes.cpp)

set(chime_dir ${FERNLARK_GENERATED_DIR}/chimes)
set(chime_names start pause focus_done break_done control cycle_done)
set(chime_files)
set(chime_embed_args)
foreach(name ${chime_names})
  list(APPEND chime_files ${chime_dir}/${name}.wav)
  list(APPEND chime_embed_args chime_${name}_wav=${chime_dir}/${name}.wav)
endforeach()

add_custom_command(
  OUTPUT ${chime_files}
  COMMAND fl_make_chimes ${chime_dir}
  DEPENDS fl_make_chimes
  COMMENT "Generating the chime sounds"
  VERBATIM)
add_custom_command(
  OUTPUT ${FERNLARK_GENERATED_DIR}/chime_wavs.cpp
  COMMAND fl_embed_files ${FERNLARK_GENERATED_DIR}/chime_wavs.cpp fernlark::embedded ${chime_embed_args}
  DEPENDS fl_embed_files ${chime_files}
  COMMENT "Embedding the chime sounds"
  VERBATIM)
target_sources(${FERNLARK_TARGET} PRIVATE ${FERNLARK_GENERATED_DIR}/chime_wavs.cpp)
