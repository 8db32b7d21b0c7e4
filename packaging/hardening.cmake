# Debian's hardening, in every build where the toolchain has it: the strong stack protector,
# stack-clash and control-flow protection, format checks, _FORTIFY_SOURCE, position-independent
# executables, and relocations made read-only once bound at start (-z relro -z now).
# A flag is kept only where a program that needs what it brings at run time links with it: a
# compiler may take a flag whose run-time support its toolchain lacks (MinGW-w64 keeps the stack
# protector's in libssp, which the driver adds only when the flag is given at the link too).
include(CheckCXXSourceCompiles)
include(CMakeCheckCompilerFlagCommonPatterns)
include(CheckLinkerFlag)
include(CheckPIESupported)

check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# A local array the stack protector guards, a fortified copy into it, a probe of the stack.
set(hardening_probe [=[
#include <cstdio>
#include <cstring>
int main(int argc, char** argv) {
  char buffer[4096];
  std::snprintf(buffer, sizeof buffer, "%s", argv[0]);
  std::strncpy(buffer + 1, argv[argc - 1], sizeof buffer - 1);
  return buffer[argc];
}
]=])
check_compiler_flag_common_patterns(hardening_fail_patterns)

# Sets `result` to whether the probe compiles and links with `flags` given to both, without a
# warning that the compiler ignores them. `name` names the cached answer.
function(check_hardening_links name flags result)
  set(cache_name hashspread_links_${name})
  set(CMAKE_REQUIRED_FLAGS "-O2")
  set(CMAKE_REQUIRED_DEFINITIONS ${flags})
  set(CMAKE_REQUIRED_LINK_OPTIONS ${flags})
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_compiles("${hardening_probe}" ${cache_name} ${hardening_fail_patterns})
  set(${result} ${${cache_name}} PARENT_SCOPE)
endfunction()

# -Werror=format-security is only accepted together with -Wformat. Windows probes every page of
# a large stack frame anyway (___chkstk_ms), which is what stack-clash protection adds
# elsewhere; MinGW-w64's GCC 12 even fails on it (an internal error at a frame of 64 KB).
# Flags that go together are written apart by commas.
set(hardening_flags -fstack-protector-strong -fcf-protection -Wformat,-Werror=format-security)
if(NOT WIN32)
  list(INSERT hardening_flags 1 -fstack-clash-protection)
endif()
foreach(flags ${hardening_flags})
  string(MAKE_C_IDENTIFIER "${flags}" name)
  string(REPLACE "," ";" flags "${flags}")
  check_hardening_links(${name} "${flags}" links)
  if(links)
    target_compile_options(hashspread_options INTERFACE ${flags})
    target_link_options(hashspread_options INTERFACE ${flags})
    list(APPEND hashspread_hardening ${flags})
  endif()
endforeach()

# Source paths in the objects relative to the project, so that where it lies does not show.
target_compile_options(hashspread_options INTERFACE "-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.")

check_linker_flag(CXX "LINKER:-z,relro,-z,now" hashspread_linker_has_relro_now)
if(hashspread_linker_has_relro_now)
  target_link_options(hashspread_options INTERFACE "LINKER:-z,relro,-z,now")
endif()

# _FORTIFY_SOURCE=2 where no level is set yet: a -D on the command line would clash with, or
# lower, a level that the user's flags or the toolchain already chose, so a header included
# first decides once it can see them. It is found on the include path, so that no path is
# split into words. The fortified functions would bypass the sanitizers' own checks, so that
# build goes without.
if(NOT HASHSPREAD_SANITIZE)
  check_hardening_links(fortify_source
    "${hashspread_hardening};-I${PROJECT_SOURCE_DIR}/packaging;-include;fortify_source.h"
    fortify_links)
  if(fortify_links)
    target_include_directories(hashspread_options INTERFACE ${PROJECT_SOURCE_DIR}/packaging)
    target_compile_options(hashspread_options INTERFACE "SHELL:-include fortify_source.h")
  endif()
endif()
