# LAN server tests, by reach: unit (pure functions), server (loopback), load (floods).
include(${CMAKE_SOURCE_DIR}/tests/host/lan/lan_suites.cmake)

add_executable(lan_unit_tests ${TALVEN_LAN_UNIT_SOURCES} ${TALVEN_LAN_TESTS}/etat_posix_test.cpp)
target_link_libraries(lan_unit_tests PRIVATE talven_lan ZLIB::ZLIB GTest::gtest_main)
gtest_discover_tests(lan_unit_tests TEST_PREFIX "lan.unit." PROPERTIES LABELS "lan;unit")

add_executable(lan_server_tests ${TALVEN_LAN_SERVER_SOURCES})
target_link_libraries(lan_server_tests PRIVATE talven_lan ZLIB::ZLIB GTest::gtest_main)
gtest_discover_tests(lan_server_tests TEST_PREFIX "lan.server." PROPERTIES LABELS "lan;server" TIMEOUT 60)

add_executable(lan_load_tests ${TALVEN_LAN_LOAD_SOURCES})
target_link_libraries(lan_load_tests PRIVATE talven_lan GTest::gtest_main)
gtest_discover_tests(lan_load_tests TEST_PREFIX "lan.load." PROPERTIES LABELS "lan;load" TIMEOUT 120)

# The fuzz target replayed on its corpus with the ordinary compiler, then (with clang) a
# short bounded libFuzzer run under ASan and UBSan in its own build folder.
add_executable(lan_fuzz_rejeu ${TALVEN_LAN_TESTS}/fuzz/requete_fuzz.cpp ${TALVEN_LAN_TESTS}/fuzz/rejeu_main.cpp)
target_link_libraries(lan_fuzz_rejeu PRIVATE talven_lan)
add_test(NAME lan.fuzz.rejeu_corpus COMMAND lan_fuzz_rejeu ${TALVEN_LAN_TESTS}/fuzz/corpus)
set_tests_properties(lan.fuzz.rejeu_corpus PROPERTIES LABELS "lan;unit;fuzz")
add_test(NAME lan.fuzz.court COMMAND ${TALVEN_LAN_TESTS}/fuzz/fuzz_court.sh ${CMAKE_BINARY_DIR}/fuzz-lan 20000)
set_tests_properties(lan.fuzz.court PROPERTIES LABELS "lan;fuzz" SKIP_RETURN_CODE 77 TIMEOUT 900)

# Benchmarks (built on demand by the scripts under bench/lan/).
add_executable(lan_bench_snapshot EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/lan/snapshot_bench.cpp)
target_link_libraries(lan_bench_snapshot PRIVATE talven_lan)
add_executable(lan_bench_statique EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/lan/statique_serveur.cpp)
target_link_libraries(lan_bench_statique PRIVATE talven_lan)
