// The process-wide network object: the built-in weights, the symmetries, the softmax, the
// combination of symmetries and the benchmark.  The forward pass itself belongs to the backend
// library (BLAS or OpenCL).

#include "evaluation/network.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "rules/clock.h"
#include "rules/log.h"
#include "rules/position.h"
#include "rules/random.h"

// Turns a 19x19 position into a probability for each empty point. Input planes are gathered once
// per request, permuted by a symmetry, run through the forward pass and a softmax, and read back
// through the inverse symmetry, so the results are in board order again. The layer table drives
// the sizes of the weight arrays, and the embedded bytes are cut up in that same order. The
// weights, the symmetry table and the network object are built on first use and then shared, while
// activation buffers belong to one evaluation.
extern "C" const unsigned char norvu_network_weights[];
extern "C" const unsigned long long norvu_network_weights_size;

namespace {

constexpr std::size_t total_weight_count() {
    std::size_t total = 0;
    for (const NetworkLayer& layer : network_layers) {
        if (layer.is_batchnorm) {
            // Means and variances take one value per channel and the scale one more: 96 channels
            // give 193.
            total += 2 * std::size_t(layer.channels) + 1;
        } else {
            // One bias per output follows the filters: the first layer has 96 * 22 * 5 * 5 + 96 =
            // 52,896 values.
            total += std::size_t(layer.outputs) * layer.channels * layer.filter_size *
                         layer.filter_size + layer.outputs;
        }
    }
    return total;
}
static_assert(total_weight_count() == NETWORK_WEIGHT_COUNT, "the layer table holds 894,826 values");

NetworkWeights load_builtin_weights() {
    const auto sizes = network_array_sizes();
    // The copy below has no bounds check of its own, so a size mismatch must stop the program
    // here.
    if (norvu_network_weights_size != NETWORK_WEIGHT_COUNT * sizeof(float)) {
        std::fprintf(stderr, "Built-in network weights have %llu bytes, expected %zu\n",
                     norvu_network_weights_size, NETWORK_WEIGHT_COUNT * sizeof(float));
        std::abort();
    }
    NetworkWeights weights(NETWORK_WEIGHT_ARRAYS);
    const unsigned char* bytes = norvu_network_weights;
    for (int a = 0; a < NETWORK_WEIGHT_ARRAYS; a++) {
        weights[a].resize(sizes[a]);
        // The arrays lie end to end without headers, so their order alone decides which layer gets
        // which values. Copying bytes avoids reading floats through a pointer that may not be
        // aligned for them.
        std::memcpy(weights[a].data(), bytes, sizes[a] * sizeof(float));
        bytes += sizes[a] * sizeof(float);
    }
    return weights;
}

// Point index -> point index, per symmetry.
struct SymmetryTable {
    int map[8][NETWORK_POINTS];
    SymmetryTable() {
        for (int s = 0; s < 8; s++) {
            for (int i = 0; i < NETWORK_POINTS; i++) map[s][i] = symmetry_transform_index(i, s);
        }
    }
};

const SymmetryTable& symmetry_table() {
    static const SymmetryTable table;
    return table;
}

}  // namespace

std::array<std::size_t, NETWORK_WEIGHT_ARRAYS> network_array_sizes() {
    std::array<std::size_t, NETWORK_WEIGHT_ARRAYS> sizes{};
    for (const NetworkLayer& layer : network_layers) {
        const int a = layer.first_array;
        if (layer.is_batchnorm) {
            sizes[a] = sizes[a + 1] = layer.channels;
            sizes[a + 2] = 1;
        } else {
            sizes[a] = std::size_t(layer.outputs) * layer.channels * layer.filter_size *
                       layer.filter_size;
            sizes[a + 1] = layer.outputs;
        }
    }
    return sizes;
}

const NetworkWeights& network_weights() {
    static const NetworkWeights weights = load_builtin_weights();
    return weights;
}

NeuralNet* NeuralNet::get() {
    // Initialisation of a local static runs once, and callers arriving meanwhile wait, so nobody
    // gets the object before initialize() has returned. It is never deleted.
    static NeuralNet* const instance = [] {
        NeuralNet* net = new NeuralNet();
        net->initialize();
        return net;
    }();
    return instance;
}

int symmetry_transform_index(int index, int symmetry) {
    int x = index % NETWORK_BOARD_SIZE;
    int y = index / NETWORK_BOARD_SIZE;
    // The swap comes before the flips, and the order matters. Index 1 (x 1, y 0) under symmetry 5
    // becomes x 0, y 1, then y 17, giving 323.
    if (symmetry >= 4) {
        std::swap(x, y);
        symmetry -= 4;
    }
    if (symmetry == 1 || symmetry == 3) y = NETWORK_BOARD_SIZE - 1 - y;
    if (symmetry == 2 || symmetry == 3) x = NETWORK_BOARD_SIZE - 1 - x;
    return NETWORK_BOARD_SIZE * y + x;
}

int symmetry_untransform_index(int index, int symmetry) {
    // Only 5 and 6 are not their own inverse: undoing a swap followed by a flip of y takes a swap
    // followed by a flip of x. Symmetry 6 takes 323 back to 1.
    static constexpr int inverse[8] = {0, 1, 2, 3, 4, 6, 5, 7};
    return symmetry_transform_index(index, inverse[symmetry]);
}

void softmax(const std::vector<float>& input, std::vector<float>& output) {
    const std::size_t n = output.size();
    if (n == 0) return;
    // Subtracting the maximum leaves the ratios unchanged but makes the largest exponential 1, so
    // large finite inputs cannot overflow and the sum is at least 1. The input must hold at least
    // n values.
    const float m = *std::max_element(input.begin(), input.begin() + n);
    float sum = 0.0f;
    for (std::size_t k = 0; k < n; k++) {
        output[k] = std::exp(input[k] - m);
        sum += output[k];
    }
    for (std::size_t k = 0; k < n; k++) output[k] = output[k] / sum;
}

NeuralNet::Result NeuralNet::evaluate_symmetry(const Position& position, const InputPlanes& planes,
                                               int symmetry) {
    std::vector<float> input(NETWORK_BUFFER_SIZE, 0.0f);
    std::vector<float> output(NETWORK_BUFFER_SIZE, 0.0f);
    std::vector<float> probabilities(NETWORK_POINTS, 0.0f);

    // The network's point j shows the board's point map[j].
    const int* map = symmetry_table().map[symmetry];
    // Channels beyond the planes supplied stay at the zeros the buffer started with.
    const std::size_t plane_count = std::min<std::size_t>(planes.size(), INPUT_PLANE_COUNT);
    for (std::size_t c = 0; c < plane_count; c++) {
        float* channel = input.data() + c * NETWORK_POINTS;
        for (int j = 0; j < NETWORK_POINTS; j++) channel[j] = planes[c][map[j]] ? 1.0f : 0.0f;
    }

    forward(input, output);
    // The length of probabilities limits the softmax to the 361 point values and leaves out the
    // scratch behind them.
    softmax(output, probabilities);

    Result result;
    result.reserve(NETWORK_POINTS);
    for (int i = 0; i < NETWORK_POINTS; i++) {
        const int vertex = position.xy_to_vertex(i % NETWORK_BOARD_SIZE, i / NETWORK_BOARD_SIZE);
        if (position.get_square(vertex) == EMPTY) {
            // Board point i was shown at the network point j with map[j] = i, hence the inverse.
            // Occupied points are dropped without rescaling, so the list may sum to less than 1.
            result.emplace_back(probabilities[symmetry_untransform_index(i, symmetry)], vertex);
        }
    }
    return result;
}

NeuralNet::Result NeuralNet::move_probabilities(const Position& position, int mode) {
    // This test must precede the gathering, which requires a 19x19 board.
    if (position.get_board_size() != NETWORK_BOARD_SIZE) return {};
    if (mode < 0 || mode > 2) return {};
    InputPlanes planes;
    gather_input_planes(position, planes);
    if (mode == 0) return evaluate_symmetry(position, planes, 0);
    if (mode == 1) {
        const int symmetry = int(Rng::get_global().randint(8));
        return evaluate_symmetry(position, planes, symmetry);
    }
    Result result = evaluate_symmetry(position, planes, 0);
    for (int s = 1; s < 8; s++) {
        const Result other = evaluate_symmetry(position, planes, s);
        // Entries can be added by position because each list walks the same empty points in the
        // same order, whatever the symmetry.
        for (std::size_t k = 0; k < result.size(); k++) result[k].first += other[k].first;
    }
    for (auto& entry : result) entry.first *= 0.125f;
    return result;
}

void NeuralNet::benchmark(const Position& position) {
    constexpr int evaluations = 5000;
    const TimeStamp start;
    for (int n = 0; n < evaluations; n++) {
        if (position.get_board_size() != NETWORK_BOARD_SIZE) continue;
        InputPlanes planes;
        gather_input_planes(position, planes);
        evaluate_symmetry(position, planes, 0);
    }
    const TimeStamp end;
    const int cs = TimeStamp::diff_centiseconds(start, end);
    // No time measured (nothing was evaluated): report a rate of 0.
    const int rate = cs > 0 ? int(500000.0 / cs) : 0;
    log_printf("%d predictions in %5.2f seconds -> %d p/s\n", evaluations, cs * 0.01, rate);
}
