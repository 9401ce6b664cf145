# The WebAssembly build (cmake/toolchains/emscripten.cmake, scripts/wasm): the
# plug-in's own code, unchanged, for a JavaScript host (web/), and the digest
# tool that shows it gives the bits of every other build.
set(CMAKE_EXECUTABLE_SUFFIX .js)

# Emscripten builds with C++ exceptions off unless asked: a thrown
# SingularMatrix would abort the program instead of reaching its handler. Its
# C++ library has no std::bit_cast, which the header forced in gives the
# compiler's builtin as, and reads no double with std::from_chars, which the
# second one does as the standard says (for the host's number syntax).
add_compile_options(-fexceptions
                    "SHELL:-include ${CMAKE_SOURCE_DIR}/cmake/toolchains/emscripten_bit_cast.h"
                    "SHELL:-include ${CMAKE_SOURCE_DIR}/cmake/toolchains/emscripten_from_chars.h")
add_link_options(-fexceptions)
# The batched force kernels' lanes as WebAssembly's 128-bit vectors, two
# doubles as with SSE2. Each lane's operation is the scalar IEEE one, so the
# bits are those of every other build (the digests show it).
add_compile_options(-msimd128)

# OpenGL and the drawing library belong to whoever hosts the module: the
# plug-in's code sees only their headers (emscripten's own GL/gl.h), and its
# calls are the module's imports.
add_library(OpenGL::GL INTERFACE IMPORTED)
add_library(tarvik INTERFACE)
target_include_directories(tarvik INTERFACE ${CMAKE_SOURCE_DIR}/tarvik)

add_subdirectory(src)
add_subdirectory(web)

# The digest tool and the frame timing: OpenGL answered by the export
# benchmark's stand-in in the same module, no context, and the drawing
# library's code drawing into it, all under the name of the offscreen context
# they link.
add_library(offscreen_gl STATIC
  ${CMAKE_SOURCE_DIR}/bench/stub_context.cpp
  ${CMAKE_SOURCE_DIR}/bench/stub_gl.cpp
  ${CMAKE_SOURCE_DIR}/tarvik/tarvik.cpp)
target_include_directories(offscreen_gl PUBLIC ${CMAKE_SOURCE_DIR}/host
  PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(offscreen_gl PUBLIC tarvik)
# Its class's EGL handles have no use there.
set_source_files_properties(${CMAKE_SOURCE_DIR}/bench/stub_context.cpp PROPERTIES
                            COMPILE_OPTIONS -Wno-unused-private-field)
add_subdirectory(bench)
# Node runs them; the module is inside the script, since node 20 cannot fetch
# it by path as emscripten's loader tries to.
foreach(tool zorbel_digest zorbel_frame_timing)
  target_link_options(${tool} PRIVATE -sSINGLE_FILE=1 -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=node)
endforeach()
