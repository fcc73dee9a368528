# lingqiao-run's pieces, tested in process.
lingqiao_add_test(lingqiao_run_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/run_options_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/script_file_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/run_display_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/junit_report_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/runner_checks_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/list_emulators_test.cpp
  LIBS lingqiao_run_lib lingqiao_gbk_literals)
target_compile_definitions(lingqiao_run_tests PRIVATE LINGQIAO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

# The program itself, run as a user runs it (POSIX: the test starts it as a child process).
if(NOT WIN32)
  lingqiao_add_test(lingqiao_run_program_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/lingqiao_run_program_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/child_process_posix.cpp
    LIBS lingqiao_text lingqiao_fake_adb_fixture lingqiao_gbk_literals lingqiao_version)
  target_compile_definitions(lingqiao_run_program_tests PRIVATE
    LINGQIAO_RUN_PROGRAM="$<TARGET_FILE:lingqiao-run>" LINGQIAO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_dependencies(lingqiao_run_program_tests lingqiao-run lingqiao-console)
endif()

# --list-emulators against a simulated emulator on a maker's real port and Debian's adb server.
if(NOT WIN32)
  lingqiao_add_test(lingqiao_run_list_tests ADB
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/list_emulators_program_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/child_process_posix.cpp
            ${PROJECT_SOURCE_DIR}/tests/sim/adb_session.cpp
    LIBS lingqiao_text lingqiao_gbk_literals)
  target_include_directories(lingqiao_run_list_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/sim)
  target_compile_definitions(lingqiao_run_list_tests PRIVATE LINGQIAO_RUN_PROGRAM="$<TARGET_FILE:lingqiao-run>"
                             LINGQIAO_SIM_PROGRAM="$<TARGET_FILE:lingqiao-sim>")
  add_dependencies(lingqiao_run_list_tests lingqiao-run lingqiao-sim)
endif()

# lingqiao-run's work in process against simulated emulators and Debian's adb server:
# --device auto, and emulators that are offline or still starting.
if(NOT WIN32)
  lingqiao_add_test(lingqiao_run_sim_tests ADB
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ready_and_auto_sim_test.cpp
            ${PROJECT_SOURCE_DIR}/tests/sim/adb_session.cpp
    LIBS lingqiao_run_lib lingqiao_gbk_literals)
  target_include_directories(lingqiao_run_sim_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/sim)
  target_compile_definitions(lingqiao_run_sim_tests PRIVATE LINGQIAO_SIM_PROGRAM="$<TARGET_FILE:lingqiao-sim>"
                             LINGQIAO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_dependencies(lingqiao_run_sim_tests lingqiao-sim lingqiao-console)
endif()
