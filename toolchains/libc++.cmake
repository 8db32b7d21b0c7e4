# clang++ with LLVM's standard library, libc++ (the one of macOS and FreeBSD), on this machine.
# Not a cross build: the programs of the build run here as they are.
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_FLAGS_INIT -stdlib=libc++)
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT -stdlib=libc++)
endforeach()
