// The network object: symmetries, softmax, the result lists of the three modes, the benchmark
// line and the one-time set-up.

#include <gtest/gtest.h>

#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "evaluation/network.h"
#include "rules/position.h"
#include "rules/random.h"
#include "tests/support/fixture.h"

namespace {

// Runs the network object on whole positions and checks what callers receive: a list of
// (probability, vertex) pairs for the empty points, in index order. A position is turned into
// input planes, the planes are shown to the network through one of eight board symmetries, and the
// result is mapped back to the original points. Mode 0 uses the identity, mode 1 a randomly drawn
// symmetry and mode 2 the mean of all eight. The tests tie these together by comparing
// move_probabilities with evaluate_symmetry and with a softmax done by hand. Board points appear
// both as vertices and as indices 0 to 360, and these helpers convert between the two.
int xy_index(int x, int y) { return 19 * y + x; }

// Inverse of xy_to_vertex followed by numbering the points row by row. It is meant for 19x19
// boards, since xy_index multiplies by 19.
int index_of(const Position& position, int vertex) {
    const auto [x, y] = position.vertex_to_xy(vertex);
    return xy_index(x, y);
}

// A position after `moves` seeded random legal moves (captures and ko points included).
SuperkoPosition random_position(unsigned seed, int moves) {
    SuperkoPosition position;
    position.init(19, 7.5f);
    Rng rng(seed);
    for (int m = 0; m < moves; m++) {
        const int colour = position.get_to_move();
        std::vector<int> legal = position.legal_moves(colour);
        // legal_moves puts PASS last, so dropping the last entry leaves board moves. The number of
        // moves has to be low enough that at least one remains, or the draw below would have
        // nothing to choose from.
        legal.pop_back();  // PASS
        // One draw per move, taken from the list in its given order.
        // EachSymmetryShowsTheMappedBoard repeats exactly this loop with the same seed to recover
        // the moves, so the two must stay in step.
        position.play_move(colour, legal[rng.randint(std::uint32_t(legal.size()))]);
    }
    return position;
}

InputPlanes gather(const Position& position) {
    InputPlanes planes;
    NeuralNet::gather_input_planes(position, planes);
    return planes;
}

class Network : public ::testing::Test {
protected:
    void SetUp() override { net = NeuralNet::get(); }
    // Borrowed from NeuralNet::get, which hands out the same object on each call; nothing here
    // deletes it.
    NeuralNet* net = nullptr;
};

TEST(Symmetry, MapsEveryPointAndBack) {
    std::set<std::vector<int>> maps;
    for (int s = 0; s < 8; s++) {
        std::vector<int> map(361);
        std::set<int> image;
        for (int i = 0; i < 361; i++) {
            map[i] = symmetry_transform_index(i, s);
            ASSERT_GE(map[i], 0);
            ASSERT_LT(map[i], 361);
            image.insert(map[i]);
            // Both directions are checked because symmetries 5 and 6 are quarter turns and not
            // their own inverses. Mixing up transform and untransform would go unnoticed with the
            // other six.
            EXPECT_EQ(symmetry_untransform_index(map[i], s), i) << "s " << s;
            EXPECT_EQ(symmetry_transform_index(symmetry_untransform_index(i, s), s), i) << "s " << s;
        }
        // 361 different images within 0 to 360 mean that no point is lost or hit twice.
        EXPECT_EQ(image.size(), 361u) << "s " << s;
        // A symmetry of the board keeps neighbours neighbours.
        for (int y = 0; y < 19; y++) {
            for (int x = 0; x + 1 < 19; x++) {
                const int a = map[xy_index(x, y)], b = map[xy_index(x + 1, y)];
                // The images of two horizontal neighbours must be one step apart, in whichever
                // direction the symmetry turns them.
                EXPECT_EQ(std::abs(a % 19 - b % 19) + std::abs(a / 19 - b / 19), 1);
            }
        }
        maps.insert(map);
    }
    // The set drops duplicates, so a size of eight shows that no two symmetries are the same map.
    EXPECT_EQ(maps.size(), 8u);

    // (x, y) -> image, per symmetry, for the point (2, 5).
    const int images[8][2] = {{2, 5}, {2, 13}, {16, 5}, {16, 13}, {5, 2}, {5, 16}, {13, 2}, {13, 16}};
    for (int s = 0; s < 8; s++) {
        EXPECT_EQ(symmetry_transform_index(xy_index(2, 5), s), xy_index(images[s][0], images[s][1])) << "s " << s;
    }
    // With symmetry 5 the network's point j shows the board point (j / 19, 18 - j mod 19), and
    // board point i is read back at the image of i under symmetry 6.
    for (int j = 0; j < 361; j++) {
        EXPECT_EQ(symmetry_transform_index(j, 5), xy_index(j / 19, 18 - j % 19));
        EXPECT_EQ(symmetry_untransform_index(j, 5), symmetry_transform_index(j, 6));
    }
}

TEST(Softmax, NormalisesTheOutputLength) {
    // The exponential of 1000 overflows, so the largest input has to be subtracted first, giving
    // exponents 0, -1 and -2. The fifth input lies beyond the output length; if it counted, it
    // would take the whole probability.
    std::vector<float> input = {1000.0f, 999.0f, 998.0f, -5.0f, 1e30f};
    std::vector<float> output(4);
    softmax(input, output);  // only the first four inputs count
    const double e1 = std::exp(-1.0), e2 = std::exp(-2.0), sum = 1 + e1 + e2;
    EXPECT_NEAR(output[0], 1 / sum, 1e-6);
    EXPECT_NEAR(output[1], e1 / sum, 1e-6);
    EXPECT_NEAR(output[2], e2 / sum, 1e-6);
    // Its exponent is -1005 relative to the largest input, which underflows to exactly zero.
    EXPECT_EQ(output[3], 0.0f);
    std::vector<float> none;
    // With no outputs there is no largest input to look for, so this case must end before any
    // element is touched.
    softmax(input, none);
    EXPECT_TRUE(none.empty());
}

TEST_F(Network, EmptyBoardGivesEveryPointInIndexOrder) {
    SuperkoPosition position;
    position.init(19, 7.5f);
    for (int mode : {0, 1, 2}) {
        const NeuralNet::Result result = net->move_probabilities(position, mode);
        ASSERT_EQ(result.size(), 361u);
        double sum = 0.0;
        for (int k = 0; k < 361; k++) {
            // The order stays that of the board whichever symmetry was used, so the mapping back
            // happens before the list is built.
            EXPECT_EQ(result[k].second, position.xy_to_vertex(k % 19, k / 19));
            EXPECT_GE(result[k].first, 0.0f);
            sum += result[k].first;
        }
        EXPECT_NEAR(sum, 1.0, 1e-5) << "mode " << mode;
    }
}

TEST_F(Network, BoardWithoutEmptyPointGivesAnEmptyList) {
    // No legal game fills the board; the point contents alone decide the list.
    SuperkoPosition position;
    position.init(19, 7.5f);
    // The contents are written directly, past the move rules. Strings, liberties and the
    // empty-point list therefore do not match the stones, and nothing that relies on them may be
    // called on this position.
    for (int y = 0; y < 19; y++)
        for (int x = 0; x < 19; x++) position.squares[position.xy_to_vertex(x, y)] = (x + y) % 2 ? WHITE : BLACK;
    for (int mode : {0, 1, 2}) EXPECT_TRUE(net->move_probabilities(position, mode).empty()) << "mode " << mode;
}

TEST_F(Network, OccupiedPointsGetNoneAndTheSoftmaxSumsToOne) {
    const SuperkoPosition position = random_position(1, 150);
    const InputPlanes planes = gather(position);
    // The identity symmetry by hand: the planes as floats, the forward pass, a softmax in double.
    std::vector<float> input(NETWORK_BUFFER_SIZE, 0.0f), output(NETWORK_BUFFER_SIZE, 0.0f);
    for (int c = 0; c < INPUT_PLANE_COUNT; c++)
        for (int p = 0; p < 361; p++) input[c * 361 + p] = planes[c][p];
    NeuralNet::forward(input, output);
    // Subtracting the largest output keeps the exponentials at or below 1. It cancels in the
    // division by the total.
    const double top = *std::max_element(output.begin(), output.begin() + 361);
    std::vector<double> expected(361);
    double total = 0.0;
    for (int p = 0; p < 361; p++) total += expected[p] = std::exp(output[p] - top);
    for (double& e : expected) e /= total;

    const NeuralNet::Result result = net->move_probabilities(position, 0);
    std::vector<int> empty;
    double occupied = 0.0;
    for (int p = 0; p < 361; p++) {
        const int vertex = position.xy_to_vertex(p % 19, p / 19);
        // Walking the points in index order gives the order the result must have. The share of the
        // occupied points is collected separately, because the list leaves it out without
        // rescaling the rest.
        if (position.get_square(vertex) == EMPTY) {
            empty.push_back(vertex);
        } else {
            occupied += expected[p];
        }
    }
    ASSERT_EQ(result.size(), empty.size());
    // Captures remove stones, so this makes sure that more than 80 remain. With few stones the
    // occupied share could be too small to tell a rescaled list from a plain one.
    ASSERT_LT(empty.size(), 361u - 80u);
    double sum = 0.0;
    for (std::size_t k = 0; k < result.size(); k++) {
        EXPECT_EQ(result[k].second, empty[k]);
        const double want = expected[index_of(position, empty[k])];
        EXPECT_NEAR(result[k].first, want, 2e-5 * want + 1e-9);
        sum += result[k].first;
    }
    // The list holds the empty points' share of a softmax over all 361 points.
    EXPECT_NEAR(sum + occupied, 1.0, 1e-5);
    // Other modes give other probabilities, but the points and their order must be the same.
    for (int mode : {1, 2}) {
        const NeuralNet::Result other = net->move_probabilities(position, mode);
        ASSERT_EQ(other.size(), empty.size());
        for (std::size_t k = 0; k < other.size(); k++) EXPECT_EQ(other[k].second, empty[k]);
    }
}

TEST_F(Network, EachSymmetryShowsTheMappedBoard) {
    // Evaluating P through symmetry s is evaluating, through the identity, the board Q whose
    // point u(i) = untransform(i, s) holds P's point i; P's probability at i is Q's at u(i).
    const int moves = 60;
    const SuperkoPosition p = random_position(5, moves);
    const InputPlanes planes_p = gather(p);
    // Replay P's stones and last moves mapped; the rules are symmetric, so Q has the mapped planes.
    for (int s = 0; s < 8; s++) {
        SCOPED_TRACE("symmetry " + std::to_string(s));
        auto map = [&](int vertex) {
            // The untransformed index is the point of Q that the network sees where P's point is
            // shown.
            const int u = symmetry_untransform_index(index_of(p, vertex), s);
            return p.xy_to_vertex(u % 19, u / 19);
        };
        SuperkoPosition q;
        q.init(19, 7.5f);
        SuperkoPosition replay;
        replay.init(19, 7.5f);
        // Must be the seed given to random_position above, so that the replay makes P's own moves.
        Rng rng(5);
        for (int m = 0; m < moves; m++) {
            const int colour = replay.get_to_move();
            std::vector<int> legal = replay.legal_moves(colour);
            legal.pop_back();
            // The move is drawn from the replay's list, not from Q's. Q lists its legal moves in
            // another order, so the same draw would pick an unrelated point there.
            const int vertex = legal[rng.randint(std::uint32_t(legal.size()))];
            replay.play_move(colour, vertex);
            q.play_move(colour, map(vertex));
        }
        const InputPlanes planes_q = gather(q);
        for (int c = 0; c < INPUT_PLANE_COUNT; c++) {
            for (int i = 0; i < 361; i++) {
                // This has to hold before the evaluations can be compared: if the planes of Q were
                // not P's mapped, a mismatch further down would say nothing about the symmetry
                // code.
                ASSERT_EQ(planes_q[c][symmetry_untransform_index(i, s)], planes_p[c][i]) << "plane " << c;
            }
        }
        const NeuralNet::Result through_s = net->evaluate_symmetry(p, planes_p, s);
        const NeuralNet::Result identity = net->evaluate_symmetry(q, planes_q, 0);
        // No probability is negative, so a point missing from Q's list shows up as a mismatch with
        // -1.
        std::vector<float> q_probability(NUM_VERTICES, -1.0f);
        for (const auto& [probability, vertex] : identity) q_probability[vertex] = probability;
        for (const auto& [probability, vertex] : through_s) {
            // Equality is exact because both calls present the same numbers to the network in the
            // same places.
            EXPECT_EQ(probability, q_probability[map(vertex)]);
        }
    }
}

TEST_F(Network, MeanOfAllEightIsSymmetricOnASymmetricBoard) {
    std::string rows;
    for (int y = 18; y >= 0; y--) {
        for (int x = 0; x < 19; x++) {
            // The stones stand on the four corner star points, near the middle of each side and in
            // the centre, so each of the eight symmetries maps the diagram onto itself.
            const bool star = (x == 3 || x == 15) && (y == 3 || y == 15);
            const bool side = (x == 9 && (y == 2 || y == 16)) || (y == 9 && (x == 2 || x == 16));
            rows += star ? 'X' : side ? 'O' : (x == 9 && y == 9) ? 'X' : '.';
        }
        rows += '\n';
    }
    for (const SuperkoPosition& position : {fixture::position_from_text(rows, WHITE), [] {
             SuperkoPosition empty;
             empty.init(19, 7.5f);
             return empty;
         }()}) {
        const InputPlanes planes = gather(position);
        std::vector<std::vector<float>> lists;
        for (int s = 0; s < 8; s++) {
            // Occupied points keep 0 here and in the mean, so on them the tolerances below become
            // 0 and the values must agree exactly.
            std::vector<float> by_index(361, 0.0f);
            for (const auto& [probability, vertex] : net->evaluate_symmetry(position, planes, s))
                by_index[index_of(position, vertex)] = probability;
            lists.push_back(by_index);
        }
        std::vector<float> mean(361, 0.0f);
        const NeuralNet::Result result = net->move_probabilities(position, 2);
        for (const auto& [probability, vertex] : result) mean[index_of(position, vertex)] = probability;
        double asymmetry_of_identity = 0.0;
        for (int i = 0; i < 361; i++) {
            double expected = 0.0;
            for (int s = 0; s < 8; s++) expected += lists[s][i];
            EXPECT_NEAR(mean[i], expected / 8, 1e-6 * mean[i]);
            for (int s = 1; s < 8; s++) {
                const int t = symmetry_transform_index(i, s);
                // Point i and its image collect the same eight values in a different order, so
                // their means differ by rounding at most.
                EXPECT_NEAR(mean[t], mean[i], 1e-5 * mean[i]) << "point " << i << " symmetry " << s;
                // Occupied points are skipped, since their zero entries would end up as the
                // divisor.
                if (mean[i] > 0)
                    asymmetry_of_identity = std::max(asymmetry_of_identity, double(std::fabs(lists[0][t] - lists[0][i]) / lists[0][i]));
            }
        }
        // The test can tell: a single symmetry alone is not symmetric.
        EXPECT_GT(asymmetry_of_identity, 1e-3);
    }
}

TEST_F(Network, ModeOneDrawsOnceOthersNever) {
    const SuperkoPosition position = random_position(3, 20);
    const InputPlanes planes = gather(position);
    SuperkoPosition small;
    small.init(9, 7.5f);
    constexpr std::uint32_t seed = 12345;
    Rng& global = Rng::get_global();

    global.seed(seed);
    const NeuralNet::Result result = net->move_probabilities(position, 1);
    Rng reference(seed);
    const int symmetry = int(reference.randint(8));
    // Equal next values show that the call moved the global generator on by exactly the one
    // symmetry draw.
    EXPECT_EQ(global.random(), reference.random());
    const NeuralNet::Result expected = net->evaluate_symmetry(position, planes, symmetry);
    EXPECT_EQ(result, expected);

    struct Case { const Position* position; int mode; std::size_t size; };
    // After 20 moves without a capture 361 - 20 = 341 points are empty. An unknown mode or a 9x9
    // board gives an empty list and leaves the generator untouched, even in mode 1, so the checks
    // come before the draw.
    const Case cases[] = {{&position, 0, 341}, {&position, 2, 341}, {&position, 3, 0}, {&position, -1, 0},
                          {&small, 0, 0}, {&small, 1, 0}, {&small, 2, 0}};
    for (const Case& c : cases) {
        // Seeded again for each case, so a stray draw in one case cannot hide or cause a failure
        // in the next.
        global.seed(seed);
        EXPECT_EQ(net->move_probabilities(*c.position, c.mode).size(), c.size) << "mode " << c.mode;
        EXPECT_EQ(global.random(), Rng(seed).random()) << "mode " << c.mode;
    }
}

TEST_F(Network, BenchmarkOnAnotherSizeEvaluatesNothing) {
    SuperkoPosition small;
    small.init(9, 7.5f);
    testing::internal::CaptureStderr();
    net->benchmark(small);
    // Nothing evaluated takes no measurable time (5000 evaluations would take seconds), unless a
    // busy machine holds the thread back for a moment.
    const std::string log = testing::internal::GetCapturedStderr();
    double seconds = -1.0;
    int rate = -1;
    // The line is written even though nothing was evaluated, and its count is the fixed 5000. A
    // result of 2 means that both numbers were read.
    ASSERT_EQ(std::sscanf(log.c_str(), "5000 predictions in %lf seconds -> %d p/s", &seconds, &rate), 2) << log;
    EXPECT_EQ(log.back(), '\n');
    EXPECT_LT(seconds, 1.0) << log;
    // Without measurable time there is nothing to divide by, and the rate is reported as 0.
    if (seconds == 0.0) {
        EXPECT_EQ(rate, 0);
    }
}

TEST_F(Network, SetUpRunsOnceWithOneBlasThread) {
    EXPECT_EQ(openblas_get_num_threads(), 1);
    testing::internal::CaptureStderr();
    // The fixture has already fetched the object, so this call must return the same one and print
    // nothing. The once-only guard is in get: initialize, called directly below, does its work and
    // prints the line again.
    EXPECT_EQ(NeuralNet::get(), net);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    testing::internal::CaptureStderr();
    net->initialize();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("BLAS Core: ") + openblas_get_corename() + "\n");
}

}  // namespace
