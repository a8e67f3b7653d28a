// numeric::bit_cast: std::bit_cast where the standard library has it, the
// compiler's __builtin_bit_cast (which GCC and Clang give std::bit_cast
// anyway) where the library lacks it, as some older libc++ versions do.
#pragma once

#include <bit>  // the library's feature-test macros
#include <type_traits>

namespace numeric {

// The value representation of from, read as a To of the same size.
template <class To, class From>
requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
         std::is_trivially_copyable_v<From>) constexpr To
    builtin_bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}

#if defined(__cpp_lib_bit_cast) && __cpp_lib_bit_cast >= 201806L
using std::bit_cast;
#else
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  return builtin_bit_cast<To>(from);
}
#endif

}  // namespace numeric
