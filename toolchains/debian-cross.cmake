# Shared by the toolchain files beside it: Debian's cross compiler for `hashspread_triplet`, its
# sysroot, and qemu-user to run the programs of the build (tests included) on this machine.
# Each file sets hashspread_triplet, hashspread_processor, hashspread_debian_architecture (what
# its packages are made for) and hashspread_qemu, then includes this.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${hashspread_processor})
set(CMAKE_C_COMPILER ${hashspread_triplet}-gcc)  # GoogleTest's own checks are in C
set(CMAKE_CXX_COMPILER ${hashspread_triplet}-g++)

set(hashspread_sysroot /usr/${hashspread_triplet})
set(CMAKE_FIND_ROOT_PATH ${hashspread_sysroot})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)  # the tools (bash, groff) are this machine's
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)  # GoogleTest built for the target is given by GTest_DIR

find_program(hashspread_qemu_path ${hashspread_qemu} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${hashspread_qemu_path} -L ${hashspread_sysroot})
