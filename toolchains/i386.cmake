# Debian's cross compiler for i386, with the build's programs run under qemu-i386.
set(hashspread_triplet i686-linux-gnu)
set(hashspread_processor i686)
set(hashspread_qemu qemu-i386)
set(hashspread_debian_architecture i386)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)

# qemu-i386 7.2, Debian 12's, runs the child of fork() and new threads astray in a dynamically
# linked i386 program (they hang or exit early), while a statically linked one runs them as it
# should. The tests that fork or start threads are linked statically here.
set(hashspread_static_forking_tests ON)
