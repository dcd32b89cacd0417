# norvu_embed(<target> <symbol> <file>): links the bytes of <file> into <target> as
#   extern "C" const unsigned char <symbol>[];      // followed by one 0 byte
#   extern "C" const unsigned long long <symbol>_size;
# The assembler pulls the bytes in (.incbin), so even megabytes cost no compile time.
set(NORVU_EMBED_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/embed.cpp.in)
function(norvu_embed target symbol file)
  get_filename_component(EMBED_FILE ${file} ABSOLUTE)
  set(EMBED_SYMBOL ${symbol})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embed_${symbol}.cpp)
  configure_file(${NORVU_EMBED_TEMPLATE} ${out} @ONLY)
  set_source_files_properties(${out} PROPERTIES OBJECT_DEPENDS ${EMBED_FILE})
  target_sources(${target} PRIVATE ${out})
endfunction()
