# builtin_feature_weights[]: the 110 move-feature multipliers of feature_weights.txt (one number
# per line, bit 0 first), compiled into norvu_data.  Included by data/CMakeLists.txt, it adds the
# build step; run with -P (IN, OUT set), it writes the table source.
if(CMAKE_SCRIPT_MODE_FILE)
  file(STRINGS "${IN}" lines)
  set(values "")
  set(count 0)
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "")
      continue()
    endif()
    if(NOT line MATCHES "^[0-9]+(\\.[0-9]*)?([eE][-+]?[0-9]+)?$")
      message(FATAL_ERROR "${IN}: not a positive number: '${line}'")
    endif()
    string(APPEND values "    ${line},\n")
    math(EXPR count "${count} + 1")
  endforeach()
  if(NOT count EQUAL 110)
    message(FATAL_ERROR "${IN}: ${count} feature weights, expected 110")
  endif()
  file(WRITE "${OUT}.tmp"
    "// Generated from ${IN}; do not edit.\n"
    "#include \"data/feature_tables.h\"\n\n"
    "const double builtin_feature_weights[BUILTIN_FEATURE_WEIGHT_COUNT] = {\n${values}};\n")
  file(RENAME "${OUT}.tmp" "${OUT}")
  return()
endif()

set(_fw_in ${CMAKE_CURRENT_LIST_DIR}/feature_weights.txt)
set(_fw_out ${CMAKE_CURRENT_BINARY_DIR}/feature_weights_table.cpp)
add_custom_command(OUTPUT ${_fw_out}
  COMMAND ${CMAKE_COMMAND} -DIN=${_fw_in} -DOUT=${_fw_out} -P ${CMAKE_CURRENT_LIST_FILE}
  DEPENDS ${_fw_in} ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Generating the feature weight table" VERBATIM)
target_sources(norvu_data PRIVATE ${_fw_out})
