# What a release build (-DZORBEL_RELEASE=ON, scripts/release) adds: the same
# code as any other build of its type, and files that do not depend on where
# or when they were built.
option(ZORBEL_RELEASE "Build the files a release ships: no build paths, no time stamps" OFF)
if(NOT ZORBEL_RELEASE)
  return()
endif()

# The folders a clone and its build happen to be in never reach a file:
# __FILE__ and the debug information name them as in the source archive.
# GCC tries the last map first, and the build folder may be inside the source.
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=zorbel-${PROJECT_VERSION}
                    -ffile-prefix-map=${CMAKE_BINARY_DIR}=zorbel-${PROJECT_VERSION}/build)
if(WIN32)
  # A PE file's header has a link time stamp; zero instead.
  add_link_options(-Wl,--no-insert-timestamp)
endif()
