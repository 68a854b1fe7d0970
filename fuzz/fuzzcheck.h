#pragma once
// What every fuzz target shares: the entry point libFuzzer calls, and a
// check that ends the run loudly when a reader breaks its promise, so that
// a wrong result is found like a crash (in the replay programs too, which
// are built without sanitizers).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)

inline std::string_view AsText(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

// Splits the input at its first `separator`: the part before it is returned
// and removed from `rest`; without one, all of it.
inline std::string_view TakeUntil(std::string_view* rest, char separator) {
  size_t at = rest->find(separator);
  std::string_view head = rest->substr(0, at);
  rest->remove_prefix(at == std::string_view::npos ? rest->size() : at + 1);
  return head;
}
