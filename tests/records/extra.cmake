# The SGF reader's fuzz target.  fuzz_sgf runs it in a seeded mutation loop over the sample
# games for a bounded time (a ctest test, so CI runs it in the plain and the sanitizer build);
# with clang, fuzz_sgf_libfuzzer is the same target for libFuzzer (configure with
# -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link, so that the coverage of the reader itself, not
# only of the target, guides it):
#   fuzz_sgf_libfuzzer -max_total_time=60 <corpus folder> tests/records/games tests/records/editors
set(records_fuzz_dir ${CMAKE_CURRENT_SOURCE_DIR}/records/fuzz)
add_executable(fuzz_sgf ${records_fuzz_dir}/sgf_fuzz_target.cpp ${records_fuzz_dir}/sgf_fuzz_main.cpp)
target_link_libraries(fuzz_sgf PRIVATE ${NORVU_TEST_LIBS_records})
if(NORVU_SANITIZE)
  set(records_fuzz_seconds 40)
else()
  set(records_fuzz_seconds 20)
endif()
add_test(NAME records.fuzz_sgf
         COMMAND fuzz_sgf --seconds ${records_fuzz_seconds} ${CMAKE_CURRENT_SOURCE_DIR}/records/games
                 ${CMAKE_CURRENT_SOURCE_DIR}/records/editors
         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
set_tests_properties(records.fuzz_sgf PROPERTIES TIMEOUT 300)

if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_executable(fuzz_sgf_libfuzzer ${records_fuzz_dir}/sgf_fuzz_target.cpp)
  target_compile_options(fuzz_sgf_libfuzzer PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_sgf_libfuzzer PRIVATE -fsanitize=fuzzer)
  target_link_libraries(fuzz_sgf_libfuzzer PRIVATE ${NORVU_TEST_LIBS_records})
endif()
