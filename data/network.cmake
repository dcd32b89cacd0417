# The network's 47 weight arrays (894,826 float32 values in layer order), linked in as bytes.
# NORVU_NETWORK_WEIGHTS lets a build directory link another file of the same layout (a training
# checkpoint being measured); the programs still read no weight file at run time.
set(NORVU_NETWORK_WEIGHTS ${CMAKE_CURRENT_LIST_DIR}/network_weights.bin CACHE FILEPATH
    "weight file linked into the programs")
norvu_embed(norvu_data norvu_network_weights ${NORVU_NETWORK_WEIGHTS})
