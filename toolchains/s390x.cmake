# Debian's cross compiler for s390x, with the build's programs run under qemu-s390x.
set(hashspread_triplet s390x-linux-gnu)
set(hashspread_processor s390x)
set(hashspread_qemu qemu-s390x)
set(hashspread_debian_architecture s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
