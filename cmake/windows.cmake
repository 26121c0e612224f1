# The host core for 64-bit Windows: LAN server, sessions and state file, command dispatcher,
# file saves, links and device label, with their tests run under Wine. Not here: the window
# (its WebView2 backend is still to write) and the embedded assets, whose Brotli decoder
# Debian does not ship for MinGW; the LAN tests give the server their own asset table.
set(RACINE ${CMAKE_SOURCE_DIR})
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
# One .exe each, no MinGW DLLs to ship or to point Wine at.
add_link_options(-static)

# nlohmann/json is header-only: Debian's headers serve as they are, without the rest of /usr/include.
set(TALVEN_WIN_TIERS ${CMAKE_BINARY_DIR}/tiers)
file(MAKE_DIRECTORY ${TALVEN_WIN_TIERS})
file(CREATE_LINK /usr/include/nlohmann ${TALVEN_WIN_TIERS}/nlohmann SYMBOLIC)
add_library(talven_json INTERFACE)
target_include_directories(talven_json SYSTEM INTERFACE ${TALVEN_WIN_TIERS})

file(GLOB TALVEN_CORE_SOURCES CONFIGURE_DEPENDS
  ${RACINE}/src/bridge/*.cpp ${RACINE}/src/files/*.cpp ${RACINE}/src/platform/*_win.cpp)
add_library(talven_core STATIC ${TALVEN_CORE_SOURCES})
target_include_directories(talven_core PUBLIC ${RACINE}/src)
target_link_libraries(talven_core PUBLIC talven_json Threads::Threads PRIVATE bcrypt shell32 ole32 advapi32)

# zlib for the gzip answers, from Debian's MinGW build; static like the rest.
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)

file(GLOB TALVEN_LAN_SOURCES CONFIGURE_DEPENDS ${RACINE}/src/lan/*.cpp)
list(FILTER TALVEN_LAN_SOURCES EXCLUDE REGEX "(_posix|snapshot_rapide)\\.cpp$")
add_library(talven_lan STATIC ${TALVEN_LAN_SOURCES})
target_include_directories(talven_lan PUBLIC ${RACINE}/src)
target_link_libraries(talven_lan PUBLIC talven_core talven_json ZLIB::ZLIB Threads::Threads PRIVATE ws2_32 iphlpapi)

# GoogleTest from Debian's source package, built with this toolchain.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

enable_testing()
include(${RACINE}/tests/host/windows/windows_tests.cmake)
