# Script mode: writes the C++ source of the program's version and the git
# revision of the source tree it is built from.
#   cmake -DSOURCE_DIR=dir -DOUTPUT=version.cpp -DVERSION=0.1.0 [-DREVISION=text] -P Version.cmake
# REVISION, when given and not empty, is used as it is (a build from a tarball
# whose revision is known). Otherwise the revision is the commit checked out in
# SOURCE_DIR, 12 hexadecimal digits, with "-dirty" when tracked files differ
# from it; "unknown" when SOURCE_DIR is not the top of a git work tree.
# Run at every build; the file is rewritten only when its text changes.
foreach(var SOURCE_DIR OUTPUT VERSION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "Version.cmake needs -D${var}=...")
  endif()
endforeach()

set(revision "${REVISION}")
if(revision STREQUAL "")
  set(revision unknown)
  find_program(GIT git)
  if(GIT)
    execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" rev-parse --show-toplevel
                    OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
    # A tarball unpacked inside some other repository is not that repository's revision.
    file(REAL_PATH "${SOURCE_DIR}" source)
    if(NOT failed AND NOT top STREQUAL "")
      file(REAL_PATH "${top}" top)
    endif()
    if(NOT failed AND top STREQUAL source)
      execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" rev-parse --short=12 HEAD
                      OUTPUT_VARIABLE head OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
      if(NOT failed AND head MATCHES "^[0-9a-f]+$")
        set(revision "${head}")
        execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" status --porcelain --untracked-files=no
                        OUTPUT_VARIABLE changes RESULT_VARIABLE failed ERROR_QUIET)
        if(NOT failed AND NOT changes STREQUAL "")
          string(APPEND revision "-dirty")
        endif()
      endif()
    endif()
  endif()
endif()

file(WRITE "${OUTPUT}.tmp"
  "// Generated at build time by cmake/Version.cmake.\n"
  "#include \"shell/version.h\"\n\n"
  "namespace pex {\n"
  "const std::string_view programVersion = \"${VERSION}\";\n"
  "const std::string_view programRevision = \"${revision}\";\n"
  "}  // namespace pex\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
