// The processor forward pass checked against plain nested-loop layers in double precision, on
// random weights of the real shapes; and the conventions of the built-in weight set.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "evaluation/network.h"

// Checks the network's layer functions, first one at a time and then chained, against slow
// double-precision loops that are simple enough to verify by reading. random_weights supplies one
// weight set per seed, the reference functions compute the expected planes, and the tests run
// blas_network on the same floats and compare within a tolerance tied to rounding error. Smaller
// tests pin the padding, the batch-norm epsilon and the unused last bias on inputs with known
// answers. The final test compares the built-in weights with the embedded bytes declared here.
// Planes are laid out channel by channel, 361 values each, row by row.
extern "C" const unsigned char norvu_network_weights[];

namespace {

constexpr int N = NETWORK_POINTS;
// The stored batch-norm sums are divided by this factor. The last test requires exactly this value
// in the built-in set, so the random weights are scaled like the real ones.
constexpr float SCALE = 999.982f;

// Random weights of the real shapes: convolution weights uniform with variance 2 / fan-in,
// biases around 0, batch-norm statistics stored as sums times the scale.
NetworkWeights random_weights(unsigned seed) {
    // One generator feeds all arrays in layer order, so a seed fixes the whole set. Changing the
    // order of the draws changes the weights of every test that uses them.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    NetworkWeights weights(NETWORK_WEIGHT_ARRAYS);
    const auto sizes = network_array_sizes();
    for (const NetworkLayer& layer : network_layers) {
        const int a = layer.first_array;
        if (layer.is_batchnorm) {
            for (std::size_t c = 0; c < sizes[a]; c++) {
                // After division by the scale the means lie between 0 and 0.5 and the variances
                // between 0.5 and 1.5, so the square root in the batch norm is well away from
                // zero.
                weights[a].push_back(SCALE * (0.25f + 0.25f * unit(rng)));
                weights[a + 1].push_back(SCALE * (1.0f + 0.5f * unit(rng)));
            }
            weights[a + 2].push_back(SCALE);
        } else {
            // A uniform value on [-r, r] has variance r * r / 3, so variance 2 / fan-in needs r =
            // sqrt(6 / fan-in). For a fan-in of 1440 that is about 0.065. This keeps the signal
            // from dying out or blowing up along the chain.
            const float r = std::sqrt(6.0f / (layer.channels * layer.filter_size * layer.filter_size));
            for (std::size_t i = 0; i < sizes[a]; i++) weights[a].push_back(r * unit(rng));
            for (std::size_t i = 0; i < sizes[a + 1]; i++) weights[a + 1].push_back(0.1f * unit(rng));
        }
    }
    return weights;
}

struct Reference {
    std::vector<double> values;  // channels x 361
    std::vector<double> bound;   // per value: sum of |terms| (rounding error scales with it)
};

// Convolution with zero padding, then bias and ReLU unless biases is null.
Reference reference_convolve(int k, int channels, int outputs, const float* weights,
                             const float* biases, const std::vector<double>& input) {
    // Half the filter width, for odd k: 1 for k = 3 and 2 for k = 5. The output keeps the 19x19
    // size because the filter is centred on each point.
    const int h = (k - 1) / 2;
    Reference out{std::vector<double>(std::size_t(outputs) * N), std::vector<double>(std::size_t(outputs) * N)};
    for (int o = 0; o < outputs; o++) {
        for (int y = 0; y < 19; y++) {
            for (int x = 0; x < 19; x++) {
                double sum = 0.0, bound = 0.0;
                for (int c = 0; c < channels; c++) {
                    for (int ky = 0; ky < k; ky++) {
                        for (int kx = 0; kx < k; kx++) {
                            const int sx = x + kx - h, sy = y + ky - h;
                            // A tap off the board reads a zero, so it adds nothing to the sum or
                            // to the bound.
                            if (sx < 0 || sx > 18 || sy < 0 || sy > 18) continue;
                            // Weights are ordered by output, input channel, filter row and filter
                            // column. The filter is not flipped: tap (0, 0) reads the point h to
                            // the left and h rows lower in index.
                            const double term = double(weights[((o * channels + c) * k + ky) * k + kx]) *
                                                input[std::size_t(c) * N + sy * 19 + sx];
                            sum += term;
                            bound += std::fabs(term);
                        }
                    }
                }
                if (biases != nullptr) {
                    // The ReLU clips the sum but not the bound. Clipping cannot enlarge a rounding
                    // error, so the unclipped bound still holds.
                    sum = std::max(sum + biases[o], 0.0);
                    bound += std::fabs(biases[o]);
                }
                out.values[std::size_t(o) * N + y * 19 + x] = sum;
                out.bound[std::size_t(o) * N + y * 19 + x] = bound;
            }
        }
    }
    return out;
}

std::vector<double> reference_batchnorm(int channels, const float* means, const float* variances,
                                        float scale, const std::vector<double>& input) {
    std::vector<double> out(std::size_t(channels) * N);
    for (int c = 0; c < channels; c++) {
        const double mean = double(means[c]) / scale;
        // The epsilon is added after the variance is divided by the scale. Adding it to the stored
        // sum would make it about a thousand times weaker.
        const double d = 1.0 / std::sqrt(double(variances[c]) / scale + 1e-5);
        for (int p = 0; p < N; p++) out[std::size_t(c) * N + p] = (input[std::size_t(c) * N + p] - mean) * d;
    }
    return out;
}

// Feeds each layer's result to the next. The last layer gets no biases, so it also skips the ReLU
// and its raw, possibly negative scores come out.
std::vector<double> reference_forward(const NetworkWeights& w, std::vector<double> x) {
    for (std::size_t l = 0; l < network_layers.size(); l++) {
        const NetworkLayer& layer = network_layers[l];
        const int a = layer.first_array;
        if (layer.is_batchnorm) {
            x = reference_batchnorm(layer.channels, w[a].data(), w[a + 1].data(), w[a + 2][0], x);
        } else {
            const bool last = l + 1 == network_layers.size();
            x = reference_convolve(layer.filter_size, layer.channels, layer.outputs, w[a].data(),
                                   last ? nullptr : w[a + 1].data(), x).values;
        }
    }
    return x;
}

// 22 random 0/1 planes, as the network's input, in a zero-filled buffer of the full size.
std::vector<float> random_input(unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<float> input(NETWORK_BUFFER_SIZE, 0.0f);
    for (int i = 0; i < INPUT_PLANE_COUNT * N; i++) input[i] = float(rng() & 1);
    return input;
}

// The BLAS library runs one thread per caller once the network is set up.
class NetworkBlas : public ::testing::Test {
protected:
    // The tests call the blas_network functions directly, without the network object, so the
    // fixture has to trigger the set-up itself.
    void SetUp() override { NeuralNet::get(); }
};

TEST_F(NetworkBlas, EveryLayerMatchesNestedLoops) {
    const NetworkWeights w = random_weights(7);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> value(-1.0f, 2.0f);
    for (std::size_t l = 0; l < network_layers.size(); l++) {
        SCOPED_TRACE("layer " + std::to_string(l + 1));
        const NetworkLayer& layer = network_layers[l];
        const int a = layer.first_array;
        // The outputs start at a marker value so that writes past the layer's own planes can be
        // seen. The input is random over the whole buffer, not just in the layer's channels, so
        // reading too many channels would change the result.
        std::vector<float> input(NETWORK_BUFFER_SIZE), output(NETWORK_BUFFER_SIZE, -7.0f);
        for (float& v : input) v = value(rng);
        // The reference sees just the channels that belong to the layer.
        const std::vector<double> in(input.begin(), input.begin() + std::size_t(layer.channels) * N);
        if (layer.is_batchnorm) {
            blas_network::batchnorm(layer.channels, w[a].data(), w[a + 1].data(), w[a + 2][0],
                                    input.data(), output.data());
            const auto ref = reference_batchnorm(layer.channels, w[a].data(), w[a + 1].data(), w[a + 2][0], in);
            for (std::size_t i = 0; i < ref.size(); i++) {
                ASSERT_NEAR(output[i], ref[i], 1e-5 * (1.0 + std::fabs(ref[i]))) << "value " << i;
            }
        } else {
            const bool last = l + 1 == network_layers.size();
            const float* biases = last ? nullptr : w[a + 1].data();
            blas_network::convolve(layer.filter_size, layer.channels, layer.outputs, w[a].data(),
                                   biases, input.data(), output.data());
            const auto ref = reference_convolve(layer.filter_size, layer.channels, layer.outputs,
                                                w[a].data(), biases, in);
            // Single-precision sums of up to 1440 products: within 2e-6 of the sum of |terms|.
            for (std::size_t i = 0; i < ref.values.size(); i++) {
                // The error of a long sum grows with the size of its terms, not of its result,
                // which may cancel to almost nothing. The extra 1e-7 covers sums whose terms are
                // all close to zero.
                ASSERT_NEAR(output[i], ref.values[i], 2e-6 * ref.bound[i] + 1e-7) << "value " << i;
            }
            // Nothing beyond the layer's outputs is written.
            for (std::size_t i = ref.values.size(); i < output.size(); i++) ASSERT_EQ(output[i], -7.0f);
        }
    }
}

TEST_F(NetworkBlas, WholeChainMatchesNestedLoops) {
    const NetworkWeights w = random_weights(3);
    for (unsigned seed : {1u, 2u}) {
        std::vector<float> input = random_input(seed), output(NETWORK_BUFFER_SIZE, 0.0f);
        const std::vector<double> ref =
            reference_forward(w, std::vector<double>(input.begin(), input.begin() + INPUT_PLANE_COUNT * N));
        blas_network::forward(w, input, output);
        double largest = 0.0;
        for (double v : ref) largest = std::max(largest, std::fabs(v));
        // The tolerance below is relative to the largest output. If the ReLUs had silenced the
        // chain, zeros would be compared with zeros and the test would prove nothing.
        ASSERT_GT(largest, 0.1);
        for (int p = 0; p < N; p++) ASSERT_NEAR(output[p], ref[p], 1e-4 * largest) << "point " << p;
    }
}

TEST_F(NetworkBlas, LastBiasIsNotRead) {
    NetworkWeights w = random_weights(5);
    // The second input is copied before the first pass, so both passes start from the same planes
    // even if a pass uses its input as working space.
    std::vector<float> in1 = random_input(9), in2 = in1, out1(NETWORK_BUFFER_SIZE), out2(NETWORK_BUFFER_SIZE);
    blas_network::forward(w, in1, out1);
    // Array 46 holds the last layer's single bias. Were it added, every output would move by 1000,
    // while the comparison below allows not one bit of difference.
    w[46][0] += 1000.0f;
    blas_network::forward(w, in2, out2);
    EXPECT_EQ(0, std::memcmp(out1.data(), out2.data(), N * sizeof(float)));
}

TEST_F(NetworkBlas, ZeroPaddingCountsTheTapsOnTheBoard) {
    // A ones-filter over a plane of ones counts the taps that lie on the board.
    struct Case { int k; int point; float taps; };
    // Counts are columns times rows on the board. For k = 5 the corner sees 3 x 3 = 9, its
    // neighbour 4 x 3 = 12 and point (1, 1) sees 4 x 4 = 16.
    const Case cases[] = {{3, 0, 4}, {3, 9, 6}, {3, 19 * 9 + 9, 9}, {3, 360, 4},
                          {5, 0, 9}, {5, 1, 12}, {5, 19 * 9 + 9, 25}, {5, 19 * 1 + 1, 16}};
    for (const Case& c : cases) {
        std::vector<float> weights(c.k * c.k, 1.0f), input(N, 1.0f), output(N);
        const float bias = -0.5f;
        blas_network::convolve(c.k, 1, 1, weights.data(), &bias, input.data(), output.data());
        // Exact comparison is fine here: small whole numbers and halves have exact float values,
        // and each result is positive, so the ReLU leaves it alone.
        EXPECT_EQ(output[c.point], c.taps - 0.5f) << "k " << c.k << " point " << c.point;
    }
}

TEST_F(NetworkBlas, BatchnormWithZeroStatisticsDividesByTheEpsilon) {
    // Channel 0 has subnormal statistics that vanish beside the epsilon, so its factor is 1 /
    // sqrt(1e-5), about 316. Channel 1 has mean 2 and variance 4, so an input of 4 gives almost
    // exactly 1.
    const float means[2] = {7e-43f, 2.0f * SCALE}, variances[2] = {7e-43f, 4.0f * SCALE};
    std::vector<float> input(2 * N), output(2 * N);
    for (int i = 0; i < 2 * N; i++) input[i] = float(i % 5);
    blas_network::batchnorm(2, means, variances, SCALE, input.data(), output.data());
    for (int p = 0; p < N; p++) {
        EXPECT_NEAR(output[p], input[p] / std::sqrt(1e-5), 1e-6 * (1 + output[p]));
        EXPECT_NEAR(output[N + p], (input[N + p] - 2.0) / std::sqrt(4.0 + 1e-5), 1e-6);
    }
}

TEST(NetworkWeights, BuiltInSetHasTheStoredShapeAndConventions) {
    const NetworkWeights& w = network_weights();
    const auto sizes = network_array_sizes();
    ASSERT_EQ(w.size(), std::size_t(NETWORK_WEIGHT_ARRAYS));
    std::size_t total = 0;
    const unsigned char* bytes = norvu_network_weights;
    for (int a = 0; a < NETWORK_WEIGHT_ARRAYS; a++) {
        ASSERT_EQ(w[a].size(), sizes[a]) << "array " << a;
        // Each array is the next run of the embedded file.
        EXPECT_EQ(0, std::memcmp(w[a].data(), bytes + total * sizeof(float), sizes[a] * sizeof(float)));
        total += sizes[a];
        for (float v : w[a]) ASSERT_TRUE(std::isfinite(v)) << "array " << a;
    }
    EXPECT_EQ(total, NETWORK_WEIGHT_COUNT);
    for (const NetworkLayer& layer : network_layers) {
        if (!layer.is_batchnorm) continue;
        const int a = layer.first_array;
        EXPECT_EQ(w[a + 2][0], SCALE);
        for (int c = 0; c < layer.channels; c++) {
            // The statistics describe outputs of a ReLU, so a mean cannot be negative. A clearly
            // negative variance would put a negative number under the square root.
            EXPECT_GE(w[a][c], 0.0f);
            EXPECT_GE(w[a + 1][c], 0.0f);
        }
    }
    // The layer table's shapes.
    EXPECT_EQ(sizes[0], 52800u);
    EXPECT_EQ(sizes[10], 184320u);
    EXPECT_EQ(sizes[45], 576u);
    // One bias means one output plane, so the 576 weights of array 45 form a single filter across
    // the last layer's input channels.
    EXPECT_EQ(sizes[46], 1u);
}

}  // namespace
