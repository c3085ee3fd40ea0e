#pragma once
// Byte vectors for secrets: every buffer they release is wiped first, also on
// reallocation, so no copy of a key or token is left behind on the heap.

#include <openssl/crypto.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace palvine {

template <class T>
struct CleansingAllocator {
  using value_type = T;
  CleansingAllocator() noexcept = default;
  template <class U>
  CleansingAllocator(const CleansingAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return std::allocator<T>().allocate(n); }
  void deallocate(T* p, std::size_t n) noexcept {
    OPENSSL_cleanse(p, n * sizeof(T));
    std::allocator<T>().deallocate(p, n);
  }
  template <class U>
  bool operator==(const CleansingAllocator<U>&) const noexcept { return true; }
};

using SecureBytes = std::vector<uint8_t, CleansingAllocator<uint8_t>>;
// Text that is a secret (a password, a token): its heap buffers are wiped
// like SecureBytes'.
using SecureString = std::basic_string<char, std::char_traits<char>, CleansingAllocator<char>>;

inline SecureBytes ToSecureBytes(std::string_view text) { return SecureBytes(text.begin(), text.end()); }
inline std::string_view AsText(const SecureBytes& bytes) {
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Overwrites a secret in place and empties it.
inline void Erase(SecureBytes& bytes) {
  if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
  bytes.clear();
}
inline SecureString ToSecureString(std::string_view text) { return SecureString(text.data(), text.size()); }
inline void Erase(SecureString& text) {
  if (!text.empty()) OPENSSL_cleanse(text.data(), text.size());
  text.clear();
}
inline void Erase(std::string& text) {
  if (!text.empty()) OPENSSL_cleanse(text.data(), text.size());
  text.clear();
}

}  // namespace palvine
