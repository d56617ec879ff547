# Runs at install time, after the library was copied: when `cmake --install --strip`
# stripped it, keeps its debug info in a file of its own and links the two, so that a
# debugger finds the file without being told where:
#   LIBDIR/.debug/libstelmar.so.X.Y.Z.debug   named by the library's .gnu_debuglink, found
#                                            by gdb next to any prefix, also a moved one
#   PREFIX/lib/debug/.build-id/NN/REST.debug  a link to it by build id, the place gdb and
#                                            the other tools search under /usr/lib/debug
# Variables: STELMAR_BUILT_LIBRARY (the unstripped library of the build tree),
# STELMAR_LIBRARY_NAME, STELMAR_LIBDIR (relative to the prefix or absolute), OBJCOPY,
# READELF.
if(NOT CMAKE_INSTALL_DO_STRIP)
  return()
endif()
if(NOT OBJCOPY)
  message(WARNING "No objcopy: the stripped library is installed without its debug info")
  return()
endif()
if(IS_ABSOLUTE "${STELMAR_LIBDIR}")
  set(_libdir "$ENV{DESTDIR}${STELMAR_LIBDIR}")
else()
  set(_libdir "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${STELMAR_LIBDIR}")
endif()
set(_library "${_libdir}/${STELMAR_LIBRARY_NAME}")
set(_debug "${_libdir}/.debug/${STELMAR_LIBRARY_NAME}.debug")
message(STATUS "Installing: ${_debug}")
file(MAKE_DIRECTORY "${_libdir}/.debug")
execute_process(COMMAND "${OBJCOPY}" --only-keep-debug "${STELMAR_BUILT_LIBRARY}" "${_debug}"
                COMMAND_ERROR_IS_FATAL ANY)
file(CHMOD "${_debug}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${_debug}")
# The link holds the file's name (no folder) and its checksum, so the file comes first.
execute_process(COMMAND "${OBJCOPY}" "--add-gnu-debuglink=${_debug}" "${_library}" COMMAND_ERROR_IS_FATAL ANY)
if(NOT READELF)
  return()
endif()
execute_process(COMMAND "${READELF}" --notes "${_library}" OUTPUT_VARIABLE _notes COMMAND_ERROR_IS_FATAL ANY)
if(NOT _notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
  return()
endif()
set(_id_dir "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/debug/.build-id/${CMAKE_MATCH_1}")
set(_id_file "${_id_dir}/${CMAKE_MATCH_2}.debug")
file(MAKE_DIRECTORY "${_id_dir}")
file(RELATIVE_PATH _target "${_id_dir}" "${_debug}")
message(STATUS "Installing: ${_id_file}")
file(CREATE_LINK "${_target}" "${_id_file}" SYMBOLIC)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${_id_file}")
