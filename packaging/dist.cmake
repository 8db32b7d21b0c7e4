# The dist target's work: git archive of the last commit, refused where the sources are not the
# top of a git checkout of their own (an unpacked tarball inside another checkout would
# otherwise pack that checkout's commit).
# cmake [-DGIT=git] -DSOURCE=folder -DOUTPUT=file.tar.gz -DPREFIX=name/ [-DEXCLUDE=folder] -P dist.cmake
# EXCLUDE leaves one top folder out (the orig target leaves out debian/).
# A build folder configured before git was installed passes GIT_EXECUTABLE-NOTFOUND: git is
# looked for again now, when the tarball is made.
if(NOT GIT)
  find_program(found_git git NO_CACHE)
  set(GIT "${found_git}")
endif()
if(NOT GIT)
  message(FATAL_ERROR "dist needs git, and there is none on the PATH: install it "
                      "(Debian: apt-get install git, as root), then build dist again")
endif()
execute_process(COMMAND "${GIT}" -C "${SOURCE}" rev-parse --show-toplevel
                OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status
                ERROR_QUIET)
if(status EQUAL 0)
  file(REAL_PATH "${top}" top)
  file(REAL_PATH "${SOURCE}" source)
endif()
if(NOT status EQUAL 0 OR NOT top STREQUAL source)
  message(FATAL_ERROR "dist packs a git commit, and ${SOURCE} is not a git checkout of its own")
endif()
execute_process(COMMAND "${GIT}" -C "${SOURCE}" status --porcelain --untracked-files=no
                OUTPUT_VARIABLE changes)
if(NOT changes STREQUAL "")
  message(WARNING "the tarball holds the last commit; changes not committed are not in it")
endif()
set(paths "")
if(EXCLUDE)
  set(paths -- . ":(exclude)${EXCLUDE}")
endif()
execute_process(COMMAND "${GIT}" -C "${SOURCE}" archive --format=tar.gz "--prefix=${PREFIX}"
                        "--output=${OUTPUT}" HEAD ${paths}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "git archive failed")
endif()
