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
endif()

find_program(NORVU_NODE NAMES node nodejs)
if(NORVU_NODE)
  add_test(NAME frontend_sabaki_controller
           COMMAND ${NORVU_NODE} ${frontend_dir}/sabaki_game.js $<TARGET_FILE:norvu>)
  set_tests_properties(frontend_sabaki_controller PROPERTIES TIMEOUT 600)
endif()
