// Shared pieces of the OpenCL tests: positions, network inputs per symmetry, weight sets of the
// network's shapes, and their upload as a device layer list.
#pragma once

#include <cmath>
#include <random>
#include <vector>

#include "evaluation/network.h"
#include "opencl/opencl_backend.h"
#include "rules/position.h"
#include "rules/types.h"

namespace opencl_test {

// The process-wide backend with the built-in network uploaded (as the OpenCL build's start-up
// does; in these tests the network object's own pass is the processor's).
inline OpenCLBackend& backend_with_network() {
    OpenCLBackend& backend = OpenCLBackend::get();
    if (backend.ready() && backend.layer_table().empty()) backend.push_network(network_weights());
    return backend;
}

// A 19x19 game position after `moves` random legal moves (some passes among them).
inline SuperkoPosition random_position(std::mt19937& rng, int moves) {
    SuperkoPosition position;
    position.init(19, 7.5f);
    for (int m = 0; m < moves; m++) {
        const int colour = position.get_to_move();
        std::vector<int> legal = position.legal_moves(colour);
        const int move = legal[std::uniform_int_distribution<std::size_t>(0, legal.size() - 1)(rng)];
        if (move == PASS) {
            position.play_pass();
        } else {
            position.play_move(colour, move);
        }
    }
    return position;
}

// The forward pass's input for one symmetry, as the network object builds it.
inline std::vector<float> symmetry_input(const InputPlanes& planes, int symmetry) {
    std::vector<float> input(NETWORK_BUFFER_SIZE, 0.0f);
    for (int c = 0; c < INPUT_PLANE_COUNT; c++) {
        for (int j = 0; j < NETWORK_POINTS; j++) {
            input[c * NETWORK_POINTS + j] =
                planes[c][symmetry_transform_index(j, symmetry)] ? 1.0f : 0.0f;
        }
    }
    return input;
}

// Random weights of the real shapes: filters scaled to their fan-in, small biases, and batch
// normalisations with non-negative means (they follow a ReLU) stored times the scale.
inline NetworkWeights random_weights(std::uint32_t seed) {
    std::mt19937 rng(seed);
    NetworkWeights weights(NETWORK_WEIGHT_ARRAYS);
    const auto sizes = network_array_sizes();
    for (const NetworkLayer& layer : network_layers) {
        const int a = layer.first_array;
        if (layer.is_batchnorm) {
            const float scale = 999.982f;
            std::uniform_real_distribution<float> mean(0.0f, 1.0f), variance(0.2f, 2.0f);
            for (std::size_t i = 0; i < sizes[a]; i++) weights[a].push_back(mean(rng) * scale);
            for (std::size_t i = 0; i < sizes[a + 1]; i++) {
                weights[a + 1].push_back(variance(rng) * scale);
            }
            weights[a + 2].push_back(scale);
        } else {
            const float bound =
                std::sqrt(3.0f / float(layer.channels * layer.filter_size * layer.filter_size));
            std::uniform_real_distribution<float> filter(-bound, bound), bias(-0.1f, 0.1f);
            for (std::size_t i = 0; i < sizes[a]; i++) weights[a].push_back(filter(rng));
            for (std::size_t i = 0; i < sizes[a + 1]; i++) weights[a + 1].push_back(bias(rng));
        }
    }
    return weights;
}

inline cl::Buffer device_array(const std::vector<float>& values) {
    return cl::Buffer(CL_MEM_COPY_HOST_PTR | CL_MEM_READ_ONLY, values.size() * sizeof(float),
                      const_cast<float*>(values.data()));
}

inline OpenCLLayer convolution_layer(int filter_size, int channels, int outputs,
                                     const std::vector<float>& filters,
                                     const std::vector<float>& biases) {
    OpenCLLayer layer;
    layer.channels = channels;
    layer.outputs = outputs;
    layer.filter_size = filter_size;
    layer.weights = {device_array(filters), device_array(biases)};
    return layer;
}

// A weight set as a device layer list (the backend must be set up).
inline std::vector<OpenCLLayer> upload(const NetworkWeights& weights) {
    std::vector<OpenCLLayer> layers;
    for (const NetworkLayer& l : network_layers) {
        const int a = l.first_array;
        if (l.is_batchnorm) {
            OpenCLLayer layer;
            layer.channels = layer.outputs = l.channels;
            layer.is_batchnorm = true;
            layer.weights = {device_array(weights[a]), device_array(weights[a + 1]),
                             device_array(weights[a + 2])};
            layers.push_back(layer);
        } else {
            layers.push_back(
                convolution_layer(l.filter_size, l.channels, l.outputs, weights[a], weights[a + 1]));
        }
    }
    return layers;
}

// The processor pass's output (361 values) for an input; the last bias added, as on the device.
inline std::vector<float> reference_output(const NetworkWeights& weights, std::vector<float> input) {
    // One BLAS thread, as in the engine: the library's own threads are not seen by the thread
    // sanitizer, which then reports their writes of the output as races with its reader.
    static const bool one_blas_thread = NeuralNet::get() != nullptr;
    (void)one_blas_thread;
    std::vector<float> output(NETWORK_BUFFER_SIZE, 0.0f);
    blas_network::forward(weights, input, output);
    output.resize(NETWORK_POINTS);
    const float last_bias = weights[NETWORK_WEIGHT_ARRAYS - 1][0];
    for (float& v : output) v += last_bias;
    return output;
}

}  // namespace opencl_test
