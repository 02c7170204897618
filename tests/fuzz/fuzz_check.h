#pragma once
// What every fuzz target needs: a check that stops the run on the spot, naming what broke, so
// that libFuzzer keeps the input that broke it; and the input as a string view.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

// Not assert(): it must hold in every build type the fuzz preset may use.
#define VESK_FUZZ_CHECK(condition)                                                       \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      __builtin_trap();                                                                  \
    }                                                                                    \
  } while (false)

namespace vesk::fuzzing {

inline std::string_view input_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace vesk::fuzzing
