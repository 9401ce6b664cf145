# The Linux install's documents: man pages made by help2man from the tools'
# own --help and --version with their FILES and EXAMPLES sections
# (release/TOOL.h2m), and the doc folder as Debian lays it out (the README
# with the pages of docs/ it links, the licence as copyright, the changelogs
# compressed).
find_program(ZORBEL_HELP2MAN help2man)
find_program(ZORBEL_GZIP gzip REQUIRED)
set(docs ${ZORBEL_GENERATED_DIR}/docs)
file(MAKE_DIRECTORY ${docs})

# The date a build writes anywhere is the commit's.
set(dated_env ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${ZORBEL_SOURCE_DATE_EPOCH})
if(ZORBEL_SOURCE_DATE_EPOCH STREQUAL "")
  set(dated_env)
endif()

set(plugin-host_summary "play a model plug-in headless and render its animation")
set(plugin-viewer_summary "play a model plug-in live in a window, with its sliders")
set(man_pages)
set(ZORBEL_PLUGIN_DIR ${CMAKE_INSTALL_FULL_LIBDIR}/zorbel)
if(ZORBEL_HELP2MAN)
  foreach(tool ${tools})
    configure_file(${CMAKE_CURRENT_LIST_DIR}/${tool}.h2m ${docs}/${tool}.h2m @ONLY)
    set(program $<TARGET_FILE:${tool}>)
    if(CMAKE_CROSSCOMPILING_EMULATOR)
      # A cross-built tool answers under the emulator, through a script of
      # the tool's own name (help2man names the program after it).
      list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
      set(program ${docs}/emulated/${tool})
      file(GENERATE OUTPUT ${program}
           CONTENT "#!/bin/sh\nexec ${emulator} '$<TARGET_FILE:${tool}>' \"$@\"\n"
           FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                            WORLD_READ WORLD_EXECUTE)
    endif()
    add_custom_command(
      OUTPUT ${docs}/${tool}.1.gz
      COMMAND ${dated_env} ${ZORBEL_HELP2MAN} --no-info --section=1
              --name=${${tool}_summary} --include=${tool}.h2m --output=${tool}.1 ${program}
      COMMAND ${ZORBEL_GZIP} -9nf ${tool}.1
      DEPENDS ${tool} ${docs}/${tool}.h2m
      WORKING_DIRECTORY ${docs}
      COMMENT "Man page of ${tool} from its --help"
      VERBATIM)
    list(APPEND man_pages ${docs}/${tool}.1.gz)
  endforeach()
  install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(STATUS "Left out: the man pages, which need help2man (scripts/setup release)")
endif()

# Debian's machine-readable copyright file around the licences' text: the
# project's, and three.js's, which the tools' web page holds (bundled into
# them at build time from tools/web).
function(zorbel_copyright_text file out_holders out_text)
  file(READ ${file} text)
  string(STRIP "${text}" text)
  string(REGEX MATCH "Copyright [^\n]*" holders "${text}")
  string(REGEX REPLACE "^Copyright (\\(c\\)|©) " "" holders "${holders}")
  string(REGEX REPLACE "^[^\n]*MIT License\n\n" "" text "${text}")
  string(REGEX REPLACE "\n\n" "\n.\n" text "${text}")
  string(REGEX REPLACE "\n([^\n])" "\n \\1" text "${text}")
  set(${out_holders} "${holders}" PARENT_SCOPE)
  set(${out_text} "${text}" PARENT_SCOPE)
endfunction()
zorbel_copyright_text(${CMAKE_SOURCE_DIR}/LICENSE holders licence)
set(three_copyright "")
set(three_licence ${CMAKE_SOURCE_DIR}/tools/web/node_modules/three/LICENSE)
if(EXISTS ${three_licence})
  zorbel_copyright_text(${three_licence} three_holders three_text)
  set(three_copyright "

Files: tools/web/node_modules/three/*
Copyright: ${three_holders}
License: Expat
 ${three_text}
Comment: three.js, bundled into plugin-host and plugin-viewer for the web page they write.")
endif()
file(CONFIGURE OUTPUT ${docs}/copyright CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: zorbel

Files: *
Copyright: ${holders}
License: Expat\n ${licence}${three_copyright}\n" @ONLY)

# The package's own changelog: one entry, this version, the commit's date.
set(ENV{SOURCE_DATE_EPOCH} ${ZORBEL_SOURCE_DATE_EPOCH})
string(TIMESTAMP package_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.Debian.in ${docs}/changelog.Debian @ONLY)

foreach(pair "${CMAKE_SOURCE_DIR}/CHANGELOG.md:changelog" "${docs}/changelog.Debian:changelog.Debian")
  string(REGEX MATCH "^(.*):([^:]+)$" ignored "${pair}")
  add_custom_command(
    OUTPUT ${docs}/${CMAKE_MATCH_2}.gz
    COMMAND ${ZORBEL_GZIP} -9nc ${CMAKE_MATCH_1} > ${CMAKE_MATCH_2}.gz
    DEPENDS ${CMAKE_MATCH_1}
    WORKING_DIRECTORY ${docs})
  list(APPEND changelogs ${docs}/${CMAKE_MATCH_2}.gz)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${docs}/copyright ${changelogs}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The README is a door into docs/: its links must lead somewhere in the
# package too, so the pages (and their pictures) go beside it as they are.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
set(ZORBEL_DOC_FILES ${man_pages} ${changelogs})
