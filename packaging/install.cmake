# What `cmake --install` puts where, the Windows archive (cpack -G ZIP) and the source tarball
# (the dist target). The Debian package is made from debian/ by dpkg-buildpackage, which runs
# this install into the package's tree.
include(GNUInstallDirs)

# The manual page, with the project's version in its footer; its test renders it everywhere.
configure_file(src/hashspread.1.in ${PROJECT_BINARY_DIR}/hashspread.1 @ONLY)

if(WIN32)
  # hashspread.exe, which needs no DLL beside it, with LICENSE and a README for Windows (the
  # project's README links to pages the ZIP does not hold), in hashspread-VERSION-win64.zip.
  install(TARGETS hashspread RUNTIME DESTINATION .)
  install(FILES LICENSE packaging/windows/README.md DESTINATION .)
  # The entries take the time of the newest release, not the times the files have here.
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/windows/zip_time.cmake)
  set(CPACK_HASHSPREAD_SOURCE ${PROJECT_SOURCE_DIR})
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
  set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${HASHSPREAD_VERSION}-win64)
  set(CPACK_SOURCE_GENERATOR "")
  include(CPack)
else()
  install(TARGETS hashspread RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_BINARY_DIR}/hashspread.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# build/hashspread-VERSION.tar.gz: the last commit's tracked files under hashspread-VERSION/,
# packed by git archive, dated by the commit, the same bytes each time.
find_package(Git QUIET)
add_custom_target(dist
  COMMAND ${CMAKE_COMMAND} "-DGIT=${GIT_EXECUTABLE}" "-DSOURCE=${PROJECT_SOURCE_DIR}"
          "-DOUTPUT=${PROJECT_BINARY_DIR}/${PROJECT_NAME}-${HASHSPREAD_VERSION}.tar.gz"
          "-DPREFIX=${PROJECT_NAME}-${HASHSPREAD_VERSION}/" -P ${PROJECT_SOURCE_DIR}/packaging/dist.cmake
  COMMENT "Packing ${PROJECT_NAME}-${HASHSPREAD_VERSION}.tar.gz with git archive"
  VERBATIM)
# build/hashspread_VERSION.orig.tar.gz: the same less debian/, the upstream tarball of the Debian
# source package (3.0 (quilt)), whose debian/ comes in a tarball of its own.
add_custom_target(orig
  COMMAND ${CMAKE_COMMAND} "-DGIT=${GIT_EXECUTABLE}" "-DSOURCE=${PROJECT_SOURCE_DIR}"
          "-DOUTPUT=${PROJECT_BINARY_DIR}/${PROJECT_NAME}_${HASHSPREAD_VERSION}.orig.tar.gz"
          "-DPREFIX=${PROJECT_NAME}-${HASHSPREAD_VERSION}/" -DEXCLUDE=debian
          -P ${PROJECT_SOURCE_DIR}/packaging/dist.cmake
  COMMENT "Packing ${PROJECT_NAME}_${HASHSPREAD_VERSION}.orig.tar.gz with git archive, less debian/"
  VERBATIM)
