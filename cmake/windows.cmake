# The Windows cross builds (MinGW-w64): what differs from the Linux build.
# Included by the top-level CMakeLists.txt when the target is Windows.

# Each module and test program carries its own C and C++ runtime: a host has
# no libstdc++-6.dll, libgcc_s_*.dll or libwinpthread-1.dll to lend it. The
# win32 thread model of Debian's default MinGW compilers needs no winpthread.
add_link_options(-static-libgcc -static-libstdc++)

# opengl32, as the host process supplies it.
find_package(OpenGL REQUIRED COMPONENTS OpenGL)

if(ZORBEL_TESTS)
  # GoogleTest from Debian's source package, built with this toolchain.
  set(ZORBEL_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source tree")
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${ZORBEL_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # Its customisation header for the win32 thread model, found before the default.
  target_include_directories(gtest BEFORE PUBLIC ${CMAKE_SOURCE_DIR}/cmake/googletest-mingw)

  # CTest runs every test program under Wine: the 64-bit loader for x64, the
  # 32-bit one for x86. The wrapper starts its own X server and Wine prefix
  # unless the caller (scripts/windows) already runs them.
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(ZORBEL_WINE /usr/lib/wine/wine64 CACHE FILEPATH "Wine loader for the test programs")
  else()
    set(ZORBEL_WINE /usr/lib/wine/wine CACHE FILEPATH "Wine loader for the test programs")
  endif()
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/tests/windows/wine_run ${ZORBEL_WINE})
endif()
