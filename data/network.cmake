# The network's 47 weight arrays (894,826 float32 values in layer order), linked in as bytes.
norvu_embed(norvu_data norvu_network_weights ${CMAKE_CURRENT_LIST_DIR}/network_weights.bin)
