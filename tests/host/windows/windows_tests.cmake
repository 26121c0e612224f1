# The host test suites built for Windows and run under Wine (the emulator of the toolchain
# file), one CTest entry per suite: each Wine start costs about a second. Left out: the
# embedded asset table (no Brotli decoder for MinGW), the Linux-only cases (*_posix_test.cpp:
# XDG folders, machine-id files, a file-size limit) and the window. In their place, the
# Windows-only table of this folder.
set(TALVEN_UNIT_TESTS ${CMAKE_SOURCE_DIR}/tests/host/unit)
include(${CMAKE_SOURCE_DIR}/tests/host/lan/lan_suites.cmake)

file(GLOB TALVEN_WIN_UNIT_SOURCES CONFIGURE_DEPENDS ${TALVEN_UNIT_TESTS}/*.cpp)
list(FILTER TALVEN_WIN_UNIT_SOURCES EXCLUDE REGEX "(_posix_test|assets_test)\\.cpp$")
add_executable(talven_host_unit ${TALVEN_WIN_UNIT_SOURCES})
target_link_libraries(talven_host_unit PRIVATE talven_core gtest_main)
add_test(NAME win.unit COMMAND talven_host_unit --gtest_brief=1)

file(GLOB TALVEN_WIN_SEULEMENT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/host/windows/*_test.cpp)
add_executable(windows_tests ${TALVEN_WIN_SEULEMENT_SOURCES})
target_include_directories(windows_tests PRIVATE ${TALVEN_UNIT_TESTS} ${TALVEN_LAN_TESTS})
target_link_libraries(windows_tests PRIVATE talven_lan gtest_main advapi32)
add_test(NAME win.windows COMMAND windows_tests --gtest_brief=1)

add_executable(lan_unit_tests ${TALVEN_LAN_UNIT_SOURCES})
target_link_libraries(lan_unit_tests PRIVATE talven_lan gtest_main advapi32)
add_test(NAME win.lan.unit COMMAND lan_unit_tests --gtest_brief=1)

add_executable(lan_server_tests ${TALVEN_LAN_SERVER_SOURCES})
target_link_libraries(lan_server_tests PRIVATE talven_lan gtest_main ws2_32 advapi32)
add_test(NAME win.lan.server COMMAND lan_server_tests --gtest_brief=1)
set_tests_properties(win.lan.server PROPERTIES TIMEOUT 300)

add_executable(lan_load_tests ${TALVEN_LAN_LOAD_SOURCES})
target_link_libraries(lan_load_tests PRIVATE talven_lan gtest_main ws2_32 advapi32)
add_test(NAME win.lan.load COMMAND lan_load_tests --gtest_brief=1)
set_tests_properties(win.lan.load PROPERTIES TIMEOUT 300)

# A Wine start that hangs must fail the run, not hold it.
set_tests_properties(win.unit win.windows win.lan.unit PROPERTIES TIMEOUT 120)
