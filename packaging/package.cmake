# What is installed, and the packages CPack makes of it: the Debian package (cpack -G DEB), or
# on Windows a ZIP archive (cpack -G ZIP), and the source tarball (the package_source target).

# The manual page, with the project's version in its footer; its test renders it everywhere.
configure_file(src/hashspread.1.in ${PROJECT_BINARY_DIR}/hashspread.1 @ONLY)

# CPack writes these settings into its own configuration files; written verbatim, the
# backslashes of the patterns below reach it as they are.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})

# On Windows: hashspread.exe, which needs no DLL beside it, with LICENSE and the README, in
# hashspread-VERSION-win64.zip.
if(WIN32)
  install(TARGETS hashspread RUNTIME DESTINATION .)
  install(FILES LICENSE README.md DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
  include(CPack)
  include(packaging/source_tarball.cmake)
  return()
endif()

install(TARGETS hashspread RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(HASHSPREAD_MAINTAINER "Unnamed hashspread packager <packager@hashspread.invalid>"
    CACHE STRING "Maintainer named in the Debian package and its changelog, as Name <address>")

find_program(GZIP gzip)

# Compressed with -n, so that no name or time stamp gets in and the package stays reproducible.
# Sets `installed` to the file to install: the compressed copy, or the file itself without gzip.
function(add_gzipped_copy target file installed)
  if(GZIP)
    add_custom_command(OUTPUT ${file}.gz COMMAND ${GZIP} -9nkf ${file} DEPENDS ${file} VERBATIM)
    add_custom_target(${target} ALL DEPENDS ${file}.gz)
    set(${installed} ${file}.gz PARENT_SCOPE)
  else()
    message(WARNING "gzip not found: ${file} is installed uncompressed")
    add_custom_target(${target} ALL DEPENDS ${file})
    set(${installed} ${file} PARENT_SCOPE)
  endif()
endfunction()

add_gzipped_copy(hashspread_manual_page ${PROJECT_BINARY_DIR}/hashspread.1 manual_page_file)
install(FILES ${manual_page_file} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The licence in Debian's machine-readable copyright format, its text taken from LICENSE:
# every line indented by one blank, empty lines written as " .".
# Debian's short name for the MIT licence is Expat.
# Made when configuring, and made again when LICENSE changes.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE)
file(READ LICENSE license_text)
string(FIND "${license_text}" "Permission is hereby granted" license_start)
string(SUBSTRING "${license_text}" ${license_start} -1 license_text)
string(REGEX REPLACE "\n+$" "" license_text "${license_text}")
string(REGEX REPLACE "\n\n" "\n.\n" license_text "${license_text}")
string(REGEX REPLACE "\n" "\n " license_text "${license_text}")
file(WRITE ${PROJECT_BINARY_DIR}/packaging/copyright
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: ${PROJECT_NAME}\n"
     "\n"
     "Files: *\n"
     "Copyright: 2026 the hashspread developers\n"
     "Comment: Expat is the licence commonly called the MIT licence.\n"
     "License: Expat\n"
     " ${license_text}\n")

# The changelog as Debian has it, made from CHANGELOG.md.
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog
  COMMAND ${CMAKE_COMMAND} -DCHANGELOG=${PROJECT_SOURCE_DIR}/CHANGELOG.md
          -DOUTPUT=${PROJECT_BINARY_DIR}/packaging/changelog -DPACKAGE=${PROJECT_NAME}
          -DVERSION=${PROJECT_VERSION} -DMAINTAINER=${HASHSPREAD_MAINTAINER}
          -P ${PROJECT_SOURCE_DIR}/packaging/debian_changelog.cmake
  DEPENDS CHANGELOG.md packaging/debian_changelog.cmake
  VERBATIM)
add_gzipped_copy(hashspread_changelog ${PROJECT_BINARY_DIR}/packaging/changelog changelog_file)
install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright ${changelog_file} DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_CONTACT "${HASHSPREAD_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "show how evenly a linear hash spreads 0 to n-1 over ten buckets")
set(CPACK_PACKAGE_DESCRIPTION
    "hashspread is an interactive console program. It asks for a count n, hashes the\n"
    "whole numbers 0 to n-1 with the fixed linear hash (52223 i + 94399) mod 2^32,\n"
    "and writes how many hash values land in each of ten buckets, then each\n"
    "bucket's share of the total, and asks again until its input ends.\n"
    "\n"
    "The counts are computed in closed form, so every n up to 2147483647 is\n"
    "answered at once and in constant memory.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
option(HASHSPREAD_SHLIBDEPS "Let dpkg-shlibdeps name the package's dependencies where it is there"
       ON)
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
# dpkg-shlibdeps knows only this machine's libraries, so a cross build takes the fixed Depends.
if(DPKG_SHLIBDEPS AND HASHSPREAD_SHLIBDEPS AND NOT CMAKE_CROSSCOMPILING)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  # What dpkg-shlibdeps finds on Debian 12 for a build by g++ 12: the C library, and the C++
  # library of GCC 11 on for std::to_chars of a double.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libstdc++6 (>= 11)")
endif()
# A cross build packages for its target, or not at all.
if(CMAKE_CROSSCOMPILING)
  if(hashspread_debian_architecture)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${hashspread_debian_architecture})
  else()
    set(CPACK_HASHSPREAD_REFUSAL "a cross build for ${CMAKE_SYSTEM_PROCESSOR} names no Debian "
                                 "architecture (hashspread_debian_architecture in its toolchain file)")
    set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/packaging/refuse_package.cmake")
  endif()
endif()
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

# Made again by dpkg-deb, with the modes, sizes and order that do not depend on the builder.
find_program(DPKG_DEB dpkg-deb)
if(DPKG_DEB)
  set(CPACK_HASHSPREAD_DPKG_DEB "${DPKG_DEB}")
  set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/packaging/debian_package.cmake")
else()
  message(WARNING "dpkg-deb not found: the Debian package is CPack's own, whose Installed-Size "
                  "and modes depend on the file system and the umask")
endif()
include(CPack)
include(packaging/source_tarball.cmake)
