# The programs that drive the norvu binary from outside: a fuzzer of GTP lines, a referee of
# whole games against GNU Go, and the GTP controller of the Sabaki board program under node.
set(frontend_dir ${CMAKE_CURRENT_SOURCE_DIR}/frontend)

add_dependencies(test_frontend norvu)

add_executable(frontend_gtp_fuzz ${frontend_dir}/gtp_fuzz.cpp)
add_dependencies(frontend_gtp_fuzz norvu)
file(GLOB fuzz_records ${CMAKE_CURRENT_SOURCE_DIR}/records/games/*.sgf)
add_test(NAME frontend_gtp_fuzz COMMAND frontend_gtp_fuzz $<TARGET_FILE:norvu> 20261231 0 ${fuzz_records})
set_tests_properties(frontend_gtp_fuzz PROPERTIES TIMEOUT 600)

add_executable(frontend_referee ${frontend_dir}/referee.cpp)
target_link_libraries(frontend_referee PRIVATE norvu_rules)
add_dependencies(frontend_referee norvu)
find_program(NORVU_GNUGO gnugo PATHS /usr/games)
if(NORVU_GNUGO)
  add_test(NAME frontend_referee_gnugo
           COMMAND frontend_referee --norvu $<TARGET_FILE:norvu> --gnugo ${NORVU_GNUGO} --games 2
                   --level 1 --time "3 0 0" --threads 2)
  set_tests_properties(frontend_referee_gnugo PROPERTIES TIMEOUT 600)
  # A handicap game: the referee holds GNU Go's, norvu's and its own handicap stones to the
  # same points, and GNU Go must take Black, so norvu's game line says White.
  add_test(NAME frontend_referee_handicap
           COMMAND frontend_referee --norvu $<TARGET_FILE:norvu> --gnugo ${NORVU_GNUGO} --games 1
                   --level 1 --time "3 0 0" --threads 2 --handicap 3 --komi 0.5)
  # norvu against a second norvu, GNU Go following the moves to score; both colours.
  add_test(NAME frontend_referee_opponent
           COMMAND frontend_referee --norvu $<TARGET_FILE:norvu> --gnugo ${NORVU_GNUGO} --games 2
                   --level 1 --time "3 0 0" --threads 2 --opponent $<TARGET_FILE:norvu> --opponent-threads 1)
  # GNU Go crashing in the first game: the referee restarts it with the game so far and the
  # game goes on (a replay that lost a move would show as an illegal move or a wrong score).
  add_test(NAME frontend_referee_gnugo_restart
           COMMAND frontend_referee --norvu $<TARGET_FILE:norvu> --gnugo ${frontend_dir}/crashing_gnugo.sh
                   --games 1 --level 1 --time "3 0 0" --threads 2)
  set_tests_properties(frontend_referee_gnugo_restart PROPERTIES TIMEOUT 600
                       ENVIRONMENT NORVU_GNUGO=${NORVU_GNUGO}
                       PASS_REGULAR_EXPRESSION "gnugo ended \\(status 139\\).*\n1 passed, 0 failed")
  set_tests_properties(frontend_referee_handicap PROPERTIES TIMEOUT 600
                       PASS_REGULAR_EXPRESSION "game 1: norvu \\(white\\) [a-z]+\n.*\n1 passed, 0 failed")
  set_tests_properties(frontend_referee_opponent PROPERTIES TIMEOUT 600
                       PASS_REGULAR_EXPRESSION "norvu \\(black\\).*norvu \\(white\\).*\n2 passed, 0 failed")
endif()

find_program(NORVU_NODE NAMES node nodejs)
if(NORVU_NODE)
  add_test(NAME frontend_sabaki_controller
           COMMAND ${NORVU_NODE} ${frontend_dir}/sabaki_game.js $<TARGET_FILE:norvu>)
  set_tests_properties(frontend_sabaki_controller PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE 77)
endif()
