# Debian's cross compiler for arm64, with the build's programs run under qemu-aarch64.
set(hashspread_triplet aarch64-linux-gnu)
set(hashspread_processor aarch64)
set(hashspread_qemu qemu-aarch64)
set(hashspread_debian_architecture arm64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
