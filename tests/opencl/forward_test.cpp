// The device forward pass against the processor pass, the kernels' edge behaviour, and the
// report of a failing launch.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "tests/opencl/net_fixture.h"

namespace {

using namespace opencl_test;

// Tolerance of the device pass: the kernels are built with fused multiply-add and relaxed
// floating-point rules and sum in another order, so outputs agree to a relative 1e-4 of the
// output's magnitude, and probabilities to 1e-5.
constexpr float RELATIVE_TOLERANCE = 1e-4f;
constexpr float PROBABILITY_TOLERANCE = 1e-5f;

#ifdef NORVU_SANITIZED
constexpr int POSITIONS = 1;
constexpr int OTHER_SHAPE_SYMMETRIES = 2;
#else
constexpr int POSITIONS = 4;
constexpr int OTHER_SHAPE_SYMMETRIES = 4;
#endif

std::vector<float> device_output(const std::vector<OpenCLLayer>& layers,
                                 const std::vector<float>& input) {
    std::vector<float> output(NETWORK_BUFFER_SIZE, 0.0f);
    OpenCLBackend::get().forward_layers(layers, input, output);
    output.resize(NETWORK_POINTS);
    return output;
}

std::vector<float> probabilities(const std::vector<float>& values) {
    std::vector<float> p(NETWORK_POINTS);
    softmax(values, p);
    return p;
}

void expect_close(const std::vector<float>& device, const std::vector<float>& reference,
                  const std::string& what) {
    float magnitude = 1.0f;
    for (float v : reference) magnitude = std::max(magnitude, std::fabs(v));
    float worst = 0.0f;
    for (int i = 0; i < NETWORK_POINTS; i++) {
        worst = std::max(worst, std::fabs(device[i] - reference[i]));
    }
    EXPECT_LE(worst, RELATIVE_TOLERANCE * magnitude) << what;
    const std::vector<float> pd = probabilities(device), pr = probabilities(reference);
    float worst_p = 0.0f;
    for (int i = 0; i < NETWORK_POINTS; i++) worst_p = std::max(worst_p, std::fabs(pd[i] - pr[i]));
    EXPECT_LE(worst_p, PROBABILITY_TOLERANCE) << what;
}

// Both weight sets, many positions and all eight symmetries on this device's launch shapes; then
// one position and fewer symmetries on the shapes of wavefront sizes 64, 32, 16 and 1 (output groups of 32, 16, 8
// and 1: the kernels stage their strips differently below and above 19 or 21 outputs a group).
TEST(OpenCLForward, MatchesProcessorPass) {
    OpenCLBackend& backend = backend_with_network();
    ASSERT_TRUE(backend.ready());
    const int device_wavefront = backend.wavefront();
    const NetworkWeights& builtin = network_weights();
    const NetworkWeights random = random_weights(17);
    const std::vector<OpenCLLayer> random_layers = upload(random);

    std::mt19937 rng(5);
    for (int wavefront : {device_wavefront, 64, 32, 16, 1}) {
        backend.set_wavefront_size(wavefront);
        const int positions = wavefront == device_wavefront ? POSITIONS : 1;
        for (int n = 0; n < positions; n++) {
            const SuperkoPosition position = random_position(rng, 20 + 25 * n);
            InputPlanes planes;
            NeuralNet::gather_input_planes(position, planes);
            const int symmetries = wavefront == device_wavefront ? 8 : OTHER_SHAPE_SYMMETRIES;
            for (int s = 0; s < symmetries; s++) {
                const std::vector<float> input = symmetry_input(planes, s);
                const std::string what = "wavefront " + std::to_string(wavefront) + " position " +
                                         std::to_string(n) + " symmetry " + std::to_string(s);
                std::vector<float> output(NETWORK_BUFFER_SIZE, 0.0f);
                backend.forward(input, output);
                output.resize(NETWORK_POINTS);
                expect_close(output, reference_output(builtin, input), "built-in, " + what);
                expect_close(device_output(random_layers, input), reference_output(random, input),
                             "random, " + what);
            }
        }
    }
    backend.set_wavefront_size(device_wavefront);
}

// The pass leaves the caller's output beyond the first 361 values as it was.
TEST(OpenCLForward, WritesOnlyTheFirstPlaneOfTheOutput) {
    OpenCLBackend& backend = backend_with_network();
    std::vector<float> input(NETWORK_BUFFER_SIZE, 0.0f);
    std::fill(input.begin(), input.begin() + NETWORK_POINTS, 1.0f);
    std::vector<float> output(NETWORK_BUFFER_SIZE, 7.0f);
    backend.forward(input, output);
    EXPECT_TRUE(std::all_of(output.begin() + NETWORK_POINTS, output.end(),
                            [](float v) { return v == 7.0f; }));
    EXPECT_FALSE(std::all_of(output.begin(), output.begin() + NETWORK_POINTS,
                             [](float v) { return v == 7.0f; }));
}

// A plane of ones through a filter of ones counts the taps on the board: 4 / 6 / 9 for 3x3,
// 9 / 12 / 25 for 5x5 (corner, beside the corner or on the edge, inside).  A single output is
// not clipped, and gets its bias.
TEST(OpenCLForward, EdgesPaddingBiasAndClipping) {
    OpenCLBackend& backend = backend_with_network();
    const int device_wavefront = backend.wavefront();
    std::vector<float> input(NETWORK_BUFFER_SIZE, 0.0f);
    std::fill(input.begin(), input.begin() + NETWORK_POINTS, 1.0f);
    for (int wavefront : {64, 1}) {
        backend.set_wavefront_size(wavefront);
        for (int filter : {3, 5}) {
            const int taps = filter * filter;
            std::vector<float> ones(2 * taps, 1.0f);
            const std::vector<float> out =
                device_output({convolution_layer(filter, 2, 1, ones, {-100.0f})}, input);
            auto at = [&](int x, int y) { return out[19 * y + x] + 100.0f; };
            if (filter == 3) {
                EXPECT_FLOAT_EQ(at(0, 0), 4.0f);
                EXPECT_FLOAT_EQ(at(18, 18), 4.0f);
                EXPECT_FLOAT_EQ(at(7, 0), 6.0f);
                EXPECT_FLOAT_EQ(at(18, 9), 6.0f);
                EXPECT_FLOAT_EQ(at(9, 9), 9.0f);
            } else {
                EXPECT_FLOAT_EQ(at(0, 0), 9.0f);
                EXPECT_FLOAT_EQ(at(1, 0), 12.0f);
                EXPECT_FLOAT_EQ(at(18, 17), 12.0f);
                EXPECT_FLOAT_EQ(at(2, 2), 25.0f);
                EXPECT_FLOAT_EQ(at(9, 9), 25.0f);
            }
        }
        // More than one output: negative sums come out as 0.
        std::vector<float> output(NETWORK_BUFFER_SIZE, 5.0f);
        backend.forward_layers({convolution_layer(3, 2, 8, std::vector<float>(8 * 2 * 9, 1.0f),
                                                  std::vector<float>(8, -100.0f))},
                               input, output);
        EXPECT_TRUE(std::all_of(output.begin(), output.begin() + 8 * NETWORK_POINTS,
                                [](float v) { return v == 0.0f; }));
    }
    backend.set_wavefront_size(device_wavefront);
}

// A layer whose launch fails is reported with the call and its code; the pass goes on, and its
// result is that of the remaining layers.
TEST(OpenCLForward, FailingLaunchIsReportedAndThePassGoesOn) {
    backend_with_network();
    std::vector<float> input(NETWORK_BUFFER_SIZE, 0.0f);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (int i = 0; i < 2 * NETWORK_POINTS; i++) input[i] = value(rng);
    std::vector<float> filters(18);
    for (float& f : filters) f = value(rng);
    const OpenCLLayer last = convolution_layer(3, 2, 1, filters, {0.5f});
    // Three channels do not divide into channel groups of 2: the launch is refused.
    const OpenCLLayer broken =
        convolution_layer(3, 3, 8, std::vector<float>(8 * 3 * 9, 1.0f), std::vector<float>(8));

    const std::vector<float> expected = device_output({last}, input);
    testing::internal::CaptureStderr();
    const std::vector<float> got = device_output({broken, last}, input);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Error in convolve: clEnqueueNDRangeKernel: -54\n"), std::string::npos)
        << log;
    EXPECT_EQ(got, expected);
}

// A pass that cannot run at all (here: no layers) is reported and gives equal values.
TEST(OpenCLForward, PassThatCannotRunGivesEvenValues) {
    backend_with_network();
    std::vector<float> input(NETWORK_BUFFER_SIZE, 1.0f);
    std::vector<float> output(NETWORK_BUFFER_SIZE, 3.0f);
    testing::internal::CaptureStderr();
    OpenCLBackend::get().forward_layers({}, input, output);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Error in forward pass: "), std::string::npos) << log;
    EXPECT_TRUE(std::all_of(output.begin(), output.begin() + NETWORK_POINTS,
                            [](float v) { return v == 0.0f; }));
    EXPECT_EQ(output[NETWORK_POINTS], 3.0f);
}

}  // namespace
