# The files of each LAN test suite, shared by the Linux build and the Windows build so a
# test added to a suite runs on both.
set(TALVEN_LAN_TESTS ${CMAKE_SOURCE_DIR}/tests/host/lan)
set(TALVEN_LAN_UNIT_SOURCES http_test.cpp cadrage_test.cpp ecrivain_test.cpp statique_test.cpp sessions_test.cpp
  etat_test.cpp compression_test.cpp)
set(TALVEN_LAN_SERVER_SOURCES serveur_test.cpp api_test.cpp mutation_test.cpp sobriete_test.cpp publication_test.cpp
  depuis_test.cpp)
set(TALVEN_LAN_LOAD_SOURCES charge_test.cpp)
list(TRANSFORM TALVEN_LAN_UNIT_SOURCES PREPEND ${TALVEN_LAN_TESTS}/)
list(TRANSFORM TALVEN_LAN_SERVER_SOURCES PREPEND ${TALVEN_LAN_TESTS}/)
list(TRANSFORM TALVEN_LAN_LOAD_SOURCES PREPEND ${TALVEN_LAN_TESTS}/)
