// What the load tests need to know about their own process: the descriptors it may
// open and how many threads it runs.
#pragma once

#include <cstddef>

#ifdef _WIN32
#include <windows.h>

#include <tlhelp32.h>
#else
#include <sys/resource.h>

#include <filesystem>
#endif

namespace talven::lan::test {

// The flood needs one descriptor per connection on both ends: raise the soft limit to
// the hard one, and keep the flood under what the machine allows. Windows has no such
// count; 4096 keeps the flood at the size the Linux runs use.
inline std::size_t descripteursDisponibles() {
#ifdef _WIN32
  return 4096;
#else
  rlimit limite{};
  if (::getrlimit(RLIMIT_NOFILE, &limite) != 0) return 1024;
  if (limite.rlim_cur < limite.rlim_max) {
    limite.rlim_cur = limite.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limite);
    ::getrlimit(RLIMIT_NOFILE, &limite);
  }
  return limite.rlim_cur == RLIM_INFINITY ? 1u << 20 : static_cast<std::size_t>(limite.rlim_cur);
#endif
}

inline std::size_t filsDuProcessus() {
  std::size_t n = 0;
#ifdef _WIN32
  HANDLE instantane = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (instantane == INVALID_HANDLE_VALUE) return 0;
  THREADENTRY32 fil{};
  fil.dwSize = sizeof fil;
  for (bool suite = ::Thread32First(instantane, &fil); suite; suite = ::Thread32Next(instantane, &fil))
    n += fil.th32OwnerProcessID == ::GetCurrentProcessId();
  ::CloseHandle(instantane);
#else
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
#endif
  return n;
}

}  // namespace talven::lan::test
