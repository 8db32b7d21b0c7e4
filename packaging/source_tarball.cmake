# The source tarball, build/hashspread-VERSION.tar.gz (cmake --build build --target
# package_source), made by source_tarball.sh: exactly the tracked files, in sorted order, with
# fixed times, owners and modes. It takes the place of CPack's own source package, which packs
# whatever lies in the folder, in the order the file system lists it; CPack reserves the name
# for its own as long as its configuration file is there.
file(REMOVE "${PROJECT_BINARY_DIR}/CPackSourceConfig.cmake")
find_program(BASH bash)
add_custom_target(package_source
  COMMAND "${BASH}" "${PROJECT_SOURCE_DIR}/packaging/source_tarball.sh" "${PROJECT_SOURCE_DIR}"
          "${PROJECT_BINARY_DIR}/${PROJECT_NAME}-${PROJECT_VERSION}.tar.gz"
          "${PROJECT_NAME}-${PROJECT_VERSION}"
  COMMENT "Packing the source tarball ${PROJECT_NAME}-${PROJECT_VERSION}.tar.gz"
  VERBATIM)
