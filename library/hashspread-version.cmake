# Writes the version check of the CMake package into FOLDER for a version such as 1.4.0 or
# 1.4.0~dev: hashspread_write_version_files(FOLDER VERSION), or, as the install test makes one
# for the other kind of version, cmake -DFOLDER=... -DVERSION=... -P hashspread-version.cmake.
include(CMakePackageConfigHelpers)

function(hashspread_write_version_files folder version)
  string(REGEX MATCH "^[0-9]+\\.[0-9]+\\.[0-9]+" numbers "${version}")
  if(NOT numbers)
    message(FATAL_ERROR "The version \"${version}\" does not start with three numbers.")
  endif()
  # 1.4 only adds to 1.3: any 1.x takes a caller of an older 1.y, and 2.0 is the one to break.
  write_basic_package_version_file("${folder}/hashspread-release-version.cmake" VERSION ${numbers}
                                   COMPATIBILITY SameMajorVersion)
  if(version STREQUAL numbers)
    set(between_releases FALSE)
  else()
    set(between_releases TRUE)
  endif()
  configure_file("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/hashspread-config-version.cmake.in"
                 "${folder}/hashspread-config-version.cmake" @ONLY)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  hashspread_write_version_files("${FOLDER}" "${VERSION}")
endif()
