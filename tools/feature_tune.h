#pragma once
// Learning of the move-prior weights ("tune"): sampled positions of a game collection become
// teams of candidate moves described by their move features, the move played being the
// winner; the feature and pattern multipliers are then fitted to the teams by
// minorization-maximization for a generalized Bradley-Terry model, pass after pass, each pass
// writing "r_fparam<pass>.txt" in the working directory.  "tune" runs the passes without end
// (tune_feature_weights with no pass limit); the pieces below let a caller run a bounded number.

#include <string>
#include <vector>

#include "evaluation/feature_weights.h"
#include "evaluation/move_features.h"

// One sampled position: every legal move of the side to move (Position::legal_moves order,
// PASS last) and the index of the move played.
struct TuneTeam {
    int winner = 0;
    std::vector<MoveFeatures> candidates;
};

// Pattern keys counted at least this many times among all candidates are learned.
constexpr int TUNE_MIN_PATTERN_COUNT = 5000;
// Playouts run on each sampled position before its features are computed.
constexpr int TUNE_PLAYOUTS = 64;

// Appends the teams of every game of the collection, in file order, drawing from the calling
// thread's generator.  Throws SgfError "Error opening file" before gathering anything when the
// file cannot be read; a broken game gives the teams gathered before the break.
void gather_tune_teams(const std::string& path, std::vector<TuneTeam>& teams);
// The same over game texts already split from a collection (as split_sgf_games gives them);
// the log numbers the games from first_number.
void gather_tune_games(const std::vector<std::string>& games, std::vector<TuneTeam>& teams,
                       int first_number = 1);

// The pattern keys counted at least min_count times among the candidates, most frequent first
// (equal counts in ascending key order); logs their number and the number of distinct keys.
std::vector<int> select_good_patterns(const std::vector<TuneTeam>& teams,
                                      int min_count = TUNE_MIN_PATTERN_COUNT);

// Runs passes first_pass .. last_pass on weights (which the caller has reset), writing the
// weight file after each.  last_pass < first_pass means without end.  Without fit_features
// only the pattern step runs: the feature multipliers stay as the caller set them, and so do
// the multipliers of keys outside good_patterns that the caller put in weights.
void run_tune_passes(FeatureWeights& weights, const std::vector<TuneTeam>& teams,
                     const std::vector<int>& good_patterns, int first_pass, int last_pass,
                     bool fit_features = true);

// The weight file text: the NUM_FEATURES feature weights, an empty line, "key," per good
// pattern, an empty line, "weight," per good pattern (1 for a key without weight), numbers in %g.
std::string tune_weight_file_text(const FeatureWeights& weights,
                                  const std::vector<int>& good_patterns);

// Reads a weight file of that layout: the feature weights, the keys and the pattern weights,
// three sections parted by empty lines (a file may leave the first one empty).  False when the
// file cannot be read or its key and weight counts differ.
bool read_tune_weight_file(const std::string& path, std::vector<float>& feature_weights,
                           std::vector<int>& keys, std::vector<float>& pattern_weights);

// Gathering, selection, reset of weights, then passes 1 .. passes (without end for passes <= 0).
// False, with TUNE_NOTHING_TO_LEARN on the log stream, when the collection gives no team:
// nothing is fitted or written then.  Throws SgfError when the collection cannot be opened.
bool tune_feature_weights(FeatureWeights& weights, const std::string& path, int passes);

constexpr const char* TUNE_NOTHING_TO_LEARN = "No position to learn from in the collection";
