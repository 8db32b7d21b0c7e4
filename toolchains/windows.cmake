# Debian's MinGW-w64 cross compiler for 64-bit Windows (the POSIX threads variant, which
# std::thread needs), with the build's programs run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(hashspread_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${hashspread_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${hashspread_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${hashspread_triplet}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${hashspread_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)  # the tools (bash, groff) are this machine's
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)  # GoogleTest built for the target is given by GTest_DIR

# The C++ runtime, libgcc and winpthread linked in, so that a program needs no DLL beside it.
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT -static)
endforeach()

# Without Wine the programs still build; only the tests need it.
find_program(hashspread_wine_path NAMES wine64 wine PATHS /usr/lib/wine)
if(hashspread_wine_path)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${hashspread_wine_path})
endif()
