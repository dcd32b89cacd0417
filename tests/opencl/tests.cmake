# Tests of the OpenCL build, included from opencl/CMakeLists.txt.  They run on this machine's
# OpenCL device (PoCL on the processor) and compare against the processor forward pass.
find_package(GTest REQUIRED)
include(GoogleTest)
enable_testing()

file(GLOB opencl_all_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_test.cpp)
set(opencl_plain_tests ${opencl_all_tests})
list(FILTER opencl_plain_tests EXCLUDE REGEX "_threads_test\\.cpp$")
set(opencl_thread_tests ${opencl_all_tests})
list(FILTER opencl_thread_tests INCLUDE REGEX "_threads_test\\.cpp$")

# The processor's engine with the device backend beside it: the tests use the processor pass as
# their reference (NeuralNet::forward is the processor's here) and drive the device pass through
# OpenCLBackend.
set(opencl_test_libs norvu_engine_blas norvu_opencl GTest::gtest_main)
foreach(kind plain thread)
  if(kind STREQUAL "plain")
    set(name test_opencl)
  else()
    set(name test_opencl_threads)
  endif()
  if(opencl_${kind}_tests)
    add_executable(${name} ${opencl_${kind}_tests})
    target_link_libraries(${name} PRIVATE ${opencl_test_libs})
    target_compile_definitions(${name} PRIVATE NORVU_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                               NORVU_BINARY_DIR="${CMAKE_BINARY_DIR}")
    if(kind STREQUAL "plain")
      gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 600)
    else()
      gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 900 LABELS threads)
    endif()
  endif()
endforeach()

# The program from outside: report, selection, a move, and the stop without a platform.
add_test(NAME opencl_program COMMAND ${CMAKE_CURRENT_LIST_DIR}/program_test.sh $<TARGET_FILE:norvu-opencl>)
set_tests_properties(opencl_program PROPERTIES TIMEOUT 300)
