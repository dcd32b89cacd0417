# The network's forward pass (norvu_blas) is referenced from norvu_evaluation, which comes after
# it on the test programs' link line: name it once more at the end.
foreach(t test_search test_search_threads)
  if(TARGET ${t})
    target_link_libraries(${t} PRIVATE norvu_blas)
  endif()
endforeach()
