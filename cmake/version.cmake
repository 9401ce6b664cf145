# The one version: project(zorbel VERSION ...) declares it; this file makes
# what the programs, the DLL's resource and the packages take it from:
#   ZORBEL_COMMIT             the commit built, empty outside a repository
#   ZORBEL_SOURCE_DATE_EPOCH  the commit's time (or SOURCE_DATE_EPOCH), the
#                             only date any built file carries
#   ZORBEL_COPYRIGHT          the licence's copyright line
#   <build>/generated/zorbel_version.h, and on Windows zorbel_version.rc

set(ZORBEL_COMMIT "")
set(ZORBEL_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS ${CMAKE_SOURCE_DIR}/.git)
  execute_process(COMMAND ${GIT_EXECUTABLE} log -1 "--format=%H %ct"
                  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                  OUTPUT_VARIABLE head OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE failed ERROR_QUIET)
  if(NOT failed AND head MATCHES "^([0-9a-f]+) ([0-9]+)$")
    string(SUBSTRING ${CMAKE_MATCH_1} 0 12 ZORBEL_COMMIT)
    if(ZORBEL_SOURCE_DATE_EPOCH STREQUAL "")
      set(ZORBEL_SOURCE_DATE_EPOCH ${CMAKE_MATCH_2})
    endif()
    # A new commit or checkout configures again, so that the commit shown is
    # the one built.
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --absolute-git-dir
                    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                    OUTPUT_VARIABLE git_dir OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(EXISTS ${git_dir}/logs/HEAD)
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${git_dir}/logs/HEAD)
    endif()
  endif()
endif()

file(STRINGS ${CMAKE_SOURCE_DIR}/LICENSE ZORBEL_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)

set(ZORBEL_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/release/zorbel_version.h.in
               ${ZORBEL_GENERATED_DIR}/zorbel_version.h @ONLY)
include_directories(${ZORBEL_GENERATED_DIR})

if(WIN32)
  enable_language(RC)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/release/zorbel_version.rc.in
                 ${ZORBEL_GENERATED_DIR}/zorbel_version.rc @ONLY)
endif()
