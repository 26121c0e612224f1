# Host tests: unit tables (pure functions, files in temporary folders).
# The window is tested end to end under Xvfb (e2e/desktop, WebKitWebDriver).
file(GLOB TALVEN_HOST_UNIT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/host/unit/*.cpp)
add_executable(talven_host_unit ${TALVEN_HOST_UNIT_SOURCES})
target_link_libraries(talven_host_unit PRIVATE talven_core GTest::gtest_main)
gtest_discover_tests(talven_host_unit TEST_PREFIX "unit." DISCOVERY_TIMEOUT 30)

# Without a screen the window cannot open: the fatal start-up message, not a crash.
add_test(NAME window.demarrage_sans_ecran
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY $<TARGET_FILE:talven-atelier>)
set_tests_properties(window.demarrage_sans_ecran PROPERTIES
  PASS_REGULAR_EXPRESSION "Erreur au démarrage de l'application TALVEN")

# The test switches exist only in the test executable.
add_test(NAME window.pilote_ignore_par_l_executable_des_utilisateurs
  COMMAND sh ${CMAKE_SOURCE_DIR}/tests/host/pilote_essai.sh $<TARGET_FILE:talven-atelier> ignore)
add_test(NAME window.pilote_lu_par_l_executable_d_essai
  COMMAND sh ${CMAKE_SOURCE_DIR}/tests/host/pilote_essai.sh $<TARGET_FILE:talven-atelier-essai> ecrit)
set_tests_properties(window.pilote_ignore_par_l_executable_des_utilisateurs window.pilote_lu_par_l_executable_d_essai
  PROPERTIES TIMEOUT 60)
