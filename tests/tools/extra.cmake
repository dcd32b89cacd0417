# The learning commands through the GTP executor: test_tools_gtp links the front end as well.
add_executable(test_tools_gtp ${CMAKE_CURRENT_SOURCE_DIR}/tools/learning_gtp.cpp)
target_link_libraries(test_tools_gtp PRIVATE norvu_test_support norvu_engine_blas GTest::gtest_main)
target_compile_definitions(test_tools_gtp PRIVATE NORVU_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                           NORVU_BINARY_DIR="${CMAKE_BINARY_DIR}")
gtest_discover_tests(test_tools_gtp DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 600)
