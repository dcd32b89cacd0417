#pragma once

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

#include "evaluation/input_planes.h"

class Position;

// ---------------------------------------------------------------------------------------------
// The layers of the move-prediction network and its built-in weights.
//
// A tensor of C channels over the 19x19 board is C x 361 floats, channel after channel: channel c
// at point index p = 19 * y + x stands at 361 * c + p.

struct NetworkLayer {
    bool is_batchnorm;  // false: a convolution
    int filter_size;    // 5 or 3 for a convolution, 0 for a batch normalisation
    int channels;       // input channels (a batch normalisation: its channel count)
    int outputs;        // output channels (a batch normalisation: the same count)
    int first_array;    // index of the layer's first array in network_weights()
};

constexpr int NETWORK_LAYER_COUNT = 19;
constexpr int NETWORK_WEIGHT_ARRAYS = 47;
constexpr std::size_t NETWORK_WEIGHT_COUNT = 894826;
constexpr int NETWORK_MAX_CHANNELS = 160;
// The size of both activation buffers of a forward pass: the widest layer over the board.
constexpr std::size_t NETWORK_BUFFER_SIZE = std::size_t(NETWORK_MAX_CHANNELS) * NETWORK_POINTS;

// The chain, in forward order.  A convolution owns two arrays (weights: outputs x channels x k x k
// at ((o * channels + c) * k + ky) * k + kx; biases: one per output); a batch normalisation owns
// three (means and variances, one per channel, stored multiplied by the scale; the one-value
// scale).  Every convolution but the last is followed by its bias and a ReLU; the last one's bias
// is stored but the processor pass does not read it (the softmax removes a common shift).
constexpr std::array<NetworkLayer, NETWORK_LAYER_COUNT> network_layers = {{
    {false, 5, 22, 96, 0},    {true, 0, 96, 96, 2},
    {false, 3, 96, 160, 5},   {true, 0, 160, 160, 7},
    {false, 3, 160, 128, 10}, {true, 0, 128, 128, 12},
    {false, 3, 128, 128, 15}, {true, 0, 128, 128, 17},
    {false, 3, 128, 96, 20},  {true, 0, 96, 96, 22},
    {false, 3, 96, 96, 25},   {true, 0, 96, 96, 27},
    {false, 3, 96, 96, 30},   {true, 0, 96, 96, 32},
    {false, 3, 96, 64, 35},   {true, 0, 64, 64, 37},
    {false, 3, 64, 64, 40},   {true, 0, 64, 64, 42},
    {false, 3, 64, 1, 45},
}};

// One set of the NETWORK_WEIGHT_ARRAYS arrays in the order above.
using NetworkWeights = std::vector<std::vector<float>>;

// The number of floats of each of the arrays.
std::array<std::size_t, NETWORK_WEIGHT_ARRAYS> network_array_sizes();

// The built-in weights (made once from the embedded data file on first use; constant afterwards).
const NetworkWeights& network_weights();

// ---------------------------------------------------------------------------------------------
// The process-wide network object.  It holds no data; every evaluation uses buffers of its own,
// so any number of threads may evaluate at once.

class NeuralNet {
public:
    // (probability, vertex), one pair per empty point in increasing point index.
    using Result = std::vector<std::pair<float, int>>;

    // The process-wide instance; the first call creates it and runs initialize().  Call it once
    // before other threads start.
    static NeuralNet* get();

    // Sets up the forward pass's backend.  Defined by the backend library: the processor build
    // (evaluation/*_blas.cpp) sets the BLAS library to one thread and prints "BLAS Core: ...".
    void initialize();

    // The forward pass of the backend: input and output are NETWORK_BUFFER_SIZE floats each; the
    // first 22 x 361 input values hold the input tensor.  On return the first 361 output values
    // are the network's output for points 0..360; the rest of both buffers is scratch (the
    // input is overwritten).  Defined by the backend library; safe to call from many threads.
    static void forward(std::vector<float>& input, std::vector<float>& output);

    // Fills planes (made INPUT_PLANE_COUNT long; pass a new, empty one) for the side to move.
    // The position must be 19x19.
    static void gather_input_planes(const Position& position, InputPlanes& planes);

    // The result list for one symmetry (0..7) of planes gathered from position.
    Result evaluate_symmetry(const Position& position, const InputPlanes& planes, int symmetry);

    // mode 0: the identity symmetry; 1: one symmetry drawn from the process-wide generator;
    // 2: the mean of all eight.  Empty unless the board is 19x19 and the mode is one of these.
    Result move_probabilities(const Position& position, int mode);

    // Times 5000 evaluations of the position and reports the rate on the log.
    void benchmark(const Position& position);

private:
    NeuralNet() = default;
};

// Softmax of the first output.size() values of input into output, in single precision.
void softmax(const std::vector<float>& input, std::vector<float>& output);

// The point index (0..360) that point index `index` maps to through symmetry 0..7, and back.
int symmetry_transform_index(int index, int symmetry);
int symmetry_untransform_index(int index, int symmetry);

// ---------------------------------------------------------------------------------------------
// The processor forward pass (evaluation/*_blas.cpp, only in the object library
// norvu_forward_blas), exposed for its tests and benchmarks.

namespace blas_network {

// One convolution of a filter_size x filter_size filter from `channels` to `outputs` channels with
// zero padding, as one matrix product over a column matrix.  With biases, each output value
// becomes max(value + bias, 0); with biases == nullptr nothing follows the product.
void convolve(int filter_size, int channels, int outputs, const float* weights, const float* biases,
              const float* input, float* output);

// Batch normalisation of `channels` channels of data, from input into output: each value v of
// channel c becomes (v - means[c] / scale) / sqrt(variances[c] / scale + 1e-5).
void batchnorm(int channels, const float* means, const float* variances, float scale,
               const float* input, float* output);

// The nineteen layers with the given weights; buffers as NeuralNet::forward.
void forward(const NetworkWeights& weights, std::vector<float>& input, std::vector<float>& output);

}  // namespace blas_network
