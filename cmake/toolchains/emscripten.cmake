# Cross build to WebAssembly with Debian's emscripten (package emscripten),
# for scripts/wasm. The flags the project's code needs there are in
# cmake/wasm.cmake.
set(EMSCRIPTEN_SYSTEM_PROCESSOR wasm32)
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# The linker's JavaScript optimiser needs acorn, which Debian installs under
# /usr/share/nodejs, where a node not built by Debian does not look.
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_C_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
