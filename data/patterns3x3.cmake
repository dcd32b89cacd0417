# builtin_3x3_codes[] and builtin_3x3_weights[]: the 3x3 playout pattern list of
# patterns3x3.txt ("code weight" per line, the code in hex or decimal, '#' comments), compiled
# into norvu_data.  Included by data/CMakeLists.txt, this adds the build step; run with -P
# (IN, OUT set), it checks the file and writes the table source.  Replacing the list is a
# matter of replacing the text file: no code changes.
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_policy(SET CMP0057 NEW)
  file(STRINGS "${IN}" lines)
  set(codes "")
  set(code_text "")
  set(weight_text "")
  set(count 0)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*$" "" line "${line}")
    string(STRIP "${line}" line)
    if(line STREQUAL "")
      continue()
    endif()
    if(NOT line MATCHES "^(0x[0-9a-fA-F]+|[0-9]+)[ \t]+([0-9]+(\\.[0-9]*)?([eE][-+]?[0-9]+)?)$")
      message(FATAL_ERROR "${IN}: bad 3x3 pattern line '${line}'")
    endif()
    set(code_word ${CMAKE_MATCH_1})
    set(weight ${CMAKE_MATCH_2})
    math(EXPR code "${code_word}")
    if(code LESS 0 OR code GREATER 1048575)
      message(FATAL_ERROR "${IN}: 3x3 code ${code_word} has more than 20 bits")
    endif()
    if(code IN_LIST codes)
      message(FATAL_ERROR "${IN}: 3x3 code ${code_word} listed twice")
    endif()
    list(APPEND codes ${code})
    string(APPEND code_text "    ${code_word},\n")
    string(APPEND weight_text "    ${weight}f,\n")
    math(EXPR count "${count} + 1")
  endforeach()
  if(count EQUAL 0)
    message(FATAL_ERROR "${IN}: no 3x3 patterns")
  endif()
  file(WRITE "${OUT}.tmp"
    "// Generated from ${IN}; do not edit.\n"
    "#include \"data/patterns3x3.h\"\n\n"
    "const int builtin_3x3_count = ${count};\n\n"
    "const int builtin_3x3_codes[] = {\n${code_text}};\n\n"
    "const float builtin_3x3_weights[] = {\n${weight_text}};\n")
  file(RENAME "${OUT}.tmp" "${OUT}")
  return()
endif()

set(_p3_in ${CMAKE_CURRENT_LIST_DIR}/patterns3x3.txt)
set(_p3_out ${CMAKE_CURRENT_BINARY_DIR}/patterns3x3_table.cpp)
add_custom_command(OUTPUT ${_p3_out}
  COMMAND ${CMAKE_COMMAND} -DIN=${_p3_in} -DOUT=${_p3_out} -P ${CMAKE_CURRENT_LIST_FILE}
  DEPENDS ${_p3_in} ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Generating the 3x3 pattern table" VERBATIM)
target_sources(norvu_data PRIVATE ${_p3_out})
