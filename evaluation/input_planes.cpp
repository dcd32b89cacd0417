// The 22 input planes of the network, gathered from a 19x19 position for its side to move.

#include <algorithm>

#include "evaluation/network.h"
#include "rules/position.h"

namespace {

int point_index(const Position& position, int vertex) {
    const auto [x, y] = position.vertex_to_xy(vertex);
    return NETWORK_BOARD_SIZE * y + x;
}

// The first of four planes for 1, 2, 3 and 4 or more liberties; 0 liberties sets none.
void set_liberty_plane(InputPlanes& planes, int first_plane, int liberties, int index) {
    if (liberties <= 0) return;
    planes[first_plane + std::min(liberties, 4) - 1].set(index);
}

}  // namespace

void NeuralNet::gather_input_planes(const Position& position, InputPlanes& planes) {
    // Start from clear planes even when the caller hands in used ones.
    planes.assign(INPUT_PLANE_COUNT, InputPlane());
    const int mover = position.get_to_move();
    for (int y = 0; y < NETWORK_BOARD_SIZE; y++) {
        for (int x = 0; x < NETWORK_BOARD_SIZE; x++) {
            const int vertex = position.xy_to_vertex(x, y);
            const int index = NETWORK_BOARD_SIZE * y + x;
            const int contents = position.get_square(vertex);
            if (contents == EMPTY) {
                planes[0].set(index);
                const auto [mine, theirs] = position.liberties_after_move(mover, vertex);
                set_liberty_plane(planes, 12, mine, index);
                set_liberty_plane(planes, 16, theirs, index);
                if (position.atari_escape_size(mover, vertex) > 0 &&
                    position.empty_neighbour_count(vertex) == 2 &&
                    position.is_ladder_capture(mover, vertex, 0)) {
                    planes[20].set(index);
                }
            } else {
                const int liberties = position.string_liberties(vertex);
                if (contents == mover) {
                    planes[1].set(index);
                    set_liberty_plane(planes, 3, liberties, index);
                } else {
                    planes[2].set(index);
                    set_liberty_plane(planes, 7, liberties, index);
                }
            }
        }
    }
    // The last move and, only after a last move on a point, the one before it.
    if (position.get_last_move() > 0) {
        planes[11].set(point_index(position, position.get_last_move()));
        if (position.get_previous_move() > 0) {
            planes[11].set(point_index(position, position.get_previous_move()));
        }
    }
    if (position.get_ko_point() > 0) planes[21].set(point_index(position, position.get_ko_point()));
}
