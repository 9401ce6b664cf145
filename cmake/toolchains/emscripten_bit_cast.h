#pragma once

// Forced into every C++ file of the WebAssembly build (cmake/wasm.cmake):
// emscripten 3.1's C++ library lacks std::bit_cast, which the compiler's
// builtin provides exactly.
#if defined(__cplusplus)
#include <bit>
#include <type_traits>
#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
#endif
