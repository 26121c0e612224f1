/*
 * Converts text between UTF-8 and UTF-16 and turns system error codes into readable UTF-8
 * messages.
 */
#include "platform/texte_win.h"

#include <windows.h>

namespace talven::platform {

std::wstring versLarge(std::string_view utf8) {
  if (utf8.empty()) return {};
  // The first call measures, the second fills. The length is passed explicitly, so no terminator
  // is counted: the two bytes of "é" give one unit. A failed measurement gives an empty string.
  int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring sortie(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), sortie.data(), n);
  return sortie;
}

std::string versUtf8(std::wstring_view large) {
  if (large.empty()) return {};
  int n = ::WideCharToMultiByte(CP_UTF8, 0, large.data(), static_cast<int>(large.size()), nullptr, 0, nullptr, nullptr);
  std::string sortie(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0)
    ::WideCharToMultiByte(CP_UTF8, 0, large.data(), static_cast<int>(large.size()), sortie.data(), n, nullptr, nullptr);
  return sortie;
}

std::string messageSysteme(unsigned long code) {
  wchar_t* texte = nullptr;
  // Windows allocates the buffer, hence the LocalFree below. IGNORE_INSERTS leaves placeholders
  // such as %1 as they are, since no arguments are supplied for them.
  auto n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                            nullptr, code, 0, reinterpret_cast<wchar_t*>(&texte), 0, nullptr);
  std::string sortie = n > 0 && texte != nullptr ? versUtf8({texte, n}) : std::string();
  ::LocalFree(texte);
  while (!sortie.empty() &&
         (sortie.back() == '\n' || sortie.back() == '\r' || sortie.back() == ' ' || sortie.back() == '.'))
    sortie.pop_back();
  // An unknown code still gives a text, so the result is never empty.
  if (sortie.empty()) sortie = "erreur système " + std::to_string(code);
  return sortie;
}

}  // namespace talven::platform
