// UTF-8 inside, UTF-16 at the Windows API: the two conversions and the system's error text.
#pragma once

#include <string>
#include <string_view>

namespace talven::platform {

// Invalid sequences become U+FFFD either way.
std::wstring versLarge(std::string_view utf8);
std::string versUtf8(std::wstring_view large);

// The system's text for a Win32 or Winsock error code, in UTF-8, without its final line break.
std::string messageSysteme(unsigned long code);

}  // namespace talven::platform
