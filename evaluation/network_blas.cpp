// The network's forward pass on the processor: each convolution is one single-precision matrix
// product of the BLAS library over a column matrix of the layer's input.

#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <memory>

#include "evaluation/network.h"

void NeuralNet::initialize() {
    // Parallelism comes from the search threads: every product runs on the thread that asks.
    openblas_set_num_threads(1);
    std::cerr << "BLAS Core: " << openblas_get_corename() << std::endl;
}

void NeuralNet::forward(std::vector<float>& input, std::vector<float>& output) {
    blas_network::forward(network_weights(), input, output);
}

namespace blas_network {

namespace {

constexpr int SIZE = NETWORK_BOARD_SIZE;

// Row (c * k + ky) * k + kx of the column matrix holds, in column p = 19 * y + x, the value of
// channel c at (x + kx - h, y + ky - h), or 0 off the board.
void build_columns(int filter_size, int channels, const float* input, float* columns) {
    const int h = (filter_size - 1) / 2;
    float* row = columns;
    for (int c = 0; c < channels; c++) {
        const float* plane = input + c * NETWORK_POINTS;
        for (int ky = 0; ky < filter_size; ky++) {
            const int dy = ky - h;
            for (int kx = 0; kx < filter_size; kx++) {
                const int dx = kx - h;
                // Columns x in [x0, x1) read the board; the rest are padding.
                const int x0 = std::max(0, -dx);
                const int x1 = std::min(SIZE, SIZE - dx);
                for (int y = 0; y < SIZE; y++) {
                    float* out = row + y * SIZE;
                    const int sy = y + dy;
                    if (sy < 0 || sy >= SIZE) {
                        std::fill(out, out + SIZE, 0.0f);
                        continue;
                    }
                    std::fill(out, out + x0, 0.0f);
                    std::memcpy(out + x0, plane + sy * SIZE + x0 + dx,
                                sizeof(float) * (x1 - x0));
                    std::fill(out + x1, out + SIZE, 0.0f);
                }
                row += NETWORK_POINTS;
            }
        }
    }
}

}  // namespace

void convolve(int filter_size, int channels, int outputs, const float* weights, const float* biases,
              const float* input, float* output) {
    const int rows = channels * filter_size * filter_size;
    std::unique_ptr<float[]> columns(new float[std::size_t(rows) * NETWORK_POINTS]);
    build_columns(filter_size, channels, input, columns.get());
    cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, outputs, NETWORK_POINTS, rows, 1.0f,
                weights, rows, columns.get(), NETWORK_POINTS, 0.0f, output, NETWORK_POINTS);
    if (biases == nullptr) return;
    for (int o = 0; o < outputs; o++) {
        const float bias = biases[o];
        float* plane = output + o * NETWORK_POINTS;
        for (int p = 0; p < NETWORK_POINTS; p++) plane[p] = std::max(plane[p] + bias, 0.0f);
    }
}

void batchnorm(int channels, const float* means, const float* variances, float scale,
               const float* input, float* output) {
    constexpr float epsilon = 1e-5f;
    for (int c = 0; c < channels; c++) {
        const float mean = means[c] / scale;
        const float d = 1.0f / std::sqrt(variances[c] / scale + epsilon);
        const float* in = input + c * NETWORK_POINTS;
        float* out = output + c * NETWORK_POINTS;
        for (int p = 0; p < NETWORK_POINTS; p++) out[p] = (in[p] - mean) * d;
    }
}

void forward(const NetworkWeights& weights, std::vector<float>& input, std::vector<float>& output) {
    // Convolutions read `input` and write `output`; batch normalisations hand the result back.
    for (std::size_t l = 0; l < network_layers.size(); l++) {
        const NetworkLayer& layer = network_layers[l];
        const auto& first = weights[layer.first_array];
        if (layer.is_batchnorm) {
            batchnorm(layer.channels, first.data(), weights[layer.first_array + 1].data(),
                      weights[layer.first_array + 2][0], output.data(), input.data());
        } else {
            const bool last = l + 1 == network_layers.size();
            convolve(layer.filter_size, layer.channels, layer.outputs, first.data(),
                     last ? nullptr : weights[layer.first_array + 1].data(), input.data(),
                     output.data());
        }
    }
}

}  // namespace blas_network
