# What a user gets: the shipped files (without debug information, which is
# kept beside them in <build>/ship/), their install rules (GNUInstallDirs) and
# the Debian package's control file (scripts/release makes the packages).
include(GNUInstallDirs)
# Whatever the umask of the build.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(ZORBEL_SHIP_DIR ${CMAKE_BINARY_DIR}/ship)
set(ZORBEL_MAINTAINER "the zorbel authors <zorbel@example.org>")

# zorbel_ship(TARGET...): <build>/ship/FILE, the target's file without debug
# information (nor the compilers' names in .comment) and with a debug link to
# <build>/ship/FILE.debug, which holds it.
function(zorbel_ship)
  set(objcopy ${CMAKE_OBJCOPY})
  if(WIN32)
    # objcopy stamps a PE file with the time now, or with SOURCE_DATE_EPOCH:
    # zero, as the release link leaves it (--no-insert-timestamp).
    set(objcopy ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${CMAKE_OBJCOPY})
  endif()
  foreach(target ${ARGN})
    set(file $<TARGET_FILE_NAME:${target}>)
    add_custom_command(
      OUTPUT ${ZORBEL_SHIP_DIR}/${target}.stamp
      COMMAND ${CMAKE_COMMAND} -E make_directory ${ZORBEL_SHIP_DIR}
      COMMAND ${objcopy} --only-keep-debug $<TARGET_FILE:${target}> ${file}.debug
      COMMAND ${objcopy} --strip-debug --strip-unneeded --remove-section=.comment
              --add-gnu-debuglink=${file}.debug $<TARGET_FILE:${target}> ${file}
      COMMAND ${CMAKE_COMMAND} -E touch ${target}.stamp
      DEPENDS ${target}
      WORKING_DIRECTORY ${ZORBEL_SHIP_DIR}
      COMMENT "Shipped ${target} without debug information"
      VERBATIM)
    list(APPEND stamps ${ZORBEL_SHIP_DIR}/${target}.stamp)
  endforeach()
  set(ZORBEL_SHIP_STAMPS ${ZORBEL_SHIP_STAMPS} ${stamps} PARENT_SCOPE)
endfunction()

# Text files as the platform reads them: a Windows user opens them in Notepad.
function(zorbel_text_file source destination)
  configure_file(${source} ${destination} @ONLY NEWLINE_STYLE ${ARGN})
endfunction()

if(WIN32)
  # The zip a host user unpacks: the plug-in and what to read beside it.
  # tarvik.dll is the host's own: never shipped.
  target_sources(zorbel PRIVATE ${ZORBEL_GENERATED_DIR}/zorbel_version.rc)
  zorbel_ship(zorbel)
  set(text ${ZORBEL_GENERATED_DIR}/windows)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(ZORBEL_HOST_KIND 64-bit)
    set(ZORBEL_WINDOWS_ARCH x64)
  else()
    set(ZORBEL_HOST_KIND 32-bit)
    set(ZORBEL_WINDOWS_ARCH x86)
  endif()
  zorbel_text_file(${CMAKE_CURRENT_LIST_DIR}/release/INSTALL.txt.in ${text}/INSTALL.txt WIN32)
  zorbel_text_file(${CMAKE_SOURCE_DIR}/LICENSE ${text}/LICENSE.txt WIN32)
  # The changes as a Windows user of the host reads them: the DLL's, in plain text.
  zorbel_text_file(${CMAKE_CURRENT_LIST_DIR}/release/CHANGELOG-windows.txt ${text}/CHANGELOG.txt
                   WIN32)
  install(PROGRAMS ${ZORBEL_SHIP_DIR}/zorbel.dll DESTINATION .)
  install(FILES ${text}/INSTALL.txt ${text}/LICENSE.txt ${text}/CHANGELOG.txt DESTINATION .)
else()
  set(tools plugin-host)
  if(TARGET plugin-viewer)
    list(APPEND tools plugin-viewer)
  endif()
  zorbel_ship(zorbel tarvik ${tools})
  # The plug-in finds tarvik.so beside itself ($ORIGIN) and nowhere else: no
  # build folder in a shipped file.
  set_target_properties(zorbel PROPERTIES BUILD_WITH_INSTALL_RPATH ON)
  # tarvik.so calls nothing of the C library, but a shared library names it
  # (Debian's rule). A later --as-needed load of libc would undo a
  # --no-as-needed -lc, so the whole link keeps what it names.
  target_link_options(tarvik PRIVATE -Wl,--no-as-needed)
  # In a folder of their own: plug-ins, not libraries for the linker.
  install(FILES ${ZORBEL_SHIP_DIR}/zorbel.so ${ZORBEL_SHIP_DIR}/tarvik.so
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/zorbel)
  foreach(tool ${tools})
    install(PROGRAMS ${ZORBEL_SHIP_DIR}/${tool} DESTINATION ${CMAKE_INSTALL_BINDIR})
  endforeach()
  include(${CMAKE_CURRENT_LIST_DIR}/release/linux_docs.cmake)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/release/control.in
                 ${ZORBEL_GENERATED_DIR}/debian/control.in @ONLY)
endif()
add_custom_target(ship ALL DEPENDS ${ZORBEL_SHIP_STAMPS} ${ZORBEL_DOC_FILES})
