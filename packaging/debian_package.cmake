# Run by CPack once it has made the Debian package (CPACK_POST_BUILD_SCRIPTS): builds it again
# with Debian's own dpkg-deb from the same files, so that it does not depend on where or by
# whom it was made:
# - every file and folder gets the mode of its kind (0644, or 0755 for programs and folders),
#   whatever the builder's umask;
# - Installed-Size is counted from the files as dpkg-gencontrol counts them: each regular file
#   rounded up to whole KiB, 1 KiB for every other entry. CPack adds the folders' own sizes,
#   which differ by file system (4 KiB each on ext4, less on tmpfs);
# - owners are root, times are clamped to SOURCE_DATE_EPOCH, and entries are sorted by name.

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  set(tree "${package}.files")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND "${CPACK_HASHSPREAD_DPKG_DEB}" --raw-extract "${package}" "${tree}"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-deb cannot unpack ${package}")
  endif()
  execute_process(COMMAND chmod -R u=rwX,go=rX "${tree}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot set the modes of ${tree}")
  endif()

  # The package's own folder and its DEBIAN folder count as dpkg-gencontrol finds them, before
  # the control files are written.
  set(kib 2)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${tree}" "${tree}/*")
  foreach(entry IN LISTS entries)
    if(entry MATCHES "^DEBIAN(/|$)")
      continue()
    endif()
    if(IS_SYMLINK "${tree}/${entry}" OR IS_DIRECTORY "${tree}/${entry}")
      math(EXPR kib "${kib} + 1")
    else()
      file(SIZE "${tree}/${entry}" bytes)
      math(EXPR kib "${kib} + (${bytes} + 1023) / 1024")
    endif()
  endforeach()
  file(READ "${tree}/DEBIAN/control" control)
  string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${kib}\n" control "${control}")
  file(WRITE "${tree}/DEBIAN/control" "${control}")

  file(REMOVE "${package}")
  execute_process(COMMAND "${CPACK_HASHSPREAD_DPKG_DEB}" --root-owner-group -Zxz --build "${tree}"
                          "${package}"
                  OUTPUT_QUIET RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-deb cannot build ${package} again from ${tree}")
  endif()
  file(REMOVE_RECURSE "${tree}")
endforeach()
