# Read after the project() of the package build (CMAKE_PROJECT_INCLUDE, set by debian/rules):
# the build path is mapped to . in what the compiler writes. CMake quotes the option for each
# compile, so that a blank in the path stays in it and the package is the same bytes under any
# path.
add_compile_options("-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.")
