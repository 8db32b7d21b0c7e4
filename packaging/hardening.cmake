# Debian's hardening, in every build where the compiler has it: the strong stack protector,
# stack-clash and control-flow protection, format checks, _FORTIFY_SOURCE, position-independent
# executables, and relocations made read-only once bound at start (-z relro -z now).
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckPIESupported)

check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# -Werror=format-security is only accepted together with -Wformat.
set(CMAKE_REQUIRED_FLAGS -Wformat)
foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection
             -Wformat -Werror=format-security "-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.")
  string(REPLACE "${PROJECT_SOURCE_DIR}" "source" flag_key "${flag}")
  string(MAKE_C_IDENTIFIER "hashspread_cxx_has${flag_key}" has_flag)
  check_cxx_compiler_flag("${flag}" ${has_flag})
  if(${has_flag})
    target_compile_options(hashspread_options INTERFACE "${flag}")
  endif()
endforeach()
unset(CMAKE_REQUIRED_FLAGS)

check_linker_flag(CXX "LINKER:-z,relro,-z,now" hashspread_linker_has_relro_now)
if(hashspread_linker_has_relro_now)
  target_link_options(hashspread_options INTERFACE "LINKER:-z,relro,-z,now")
endif()

# _FORTIFY_SOURCE=2 where no level is set yet: a -D on the command line would clash with, or
# lower, a level that the user's flags or the toolchain already chose, so a header included
# first decides once it can see them. The fortified functions would bypass the sanitizers' own
# checks, so that build goes without.
if(NOT HASHSPREAD_SANITIZE)
  target_compile_options(hashspread_options INTERFACE
                         "SHELL:-include ${PROJECT_SOURCE_DIR}/packaging/fortify_source.h")
endif()
