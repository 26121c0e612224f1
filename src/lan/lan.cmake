# LAN server library (sockets, HTTP, API, sessions, state file, commands).
file(GLOB TALVEN_LAN_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/lan/*.cpp)
list(FILTER TALVEN_LAN_SOURCES EXCLUDE REGEX "_win\\.cpp$")
add_library(talven_lan STATIC ${TALVEN_LAN_SOURCES})
target_include_directories(talven_lan PUBLIC ${CMAKE_SOURCE_DIR}/src)
# simdjson (Debian libsimdjson-dev) parses published snapshots within the time budget.
find_package(simdjson REQUIRED)
# zlib (Debian zlib1g-dev): gzip answers for phones that accept it.
find_package(ZLIB REQUIRED)
# talven_core brings the file-name sanitiser and the per-user data folder.
target_link_libraries(talven_lan PUBLIC talven_core nlohmann_json::nlohmann_json Threads::Threads PRIVATE simdjson::simdjson ZLIB::ZLIB)
