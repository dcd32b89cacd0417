#pragma once
// The genetic tuner of the playout policy ("genetune") and the choice of its positions
// ("genesplit").
//
// genesplit searches positions of finished games, walking back from the end, and writes a game
// whose searched position is clearly won or clearly lost for the side to move as
// "<game>.sgf" in the folder win or loss of the working directory.  The folders are made
// before the first search, draw beside them: genesplit writes no drawn position, but genetune
// reads the files put there.
//
// genetune reads the last main-line position of the numbered files of the three folders into
// three pools and evolves vectors of GENES genes, each gene scaling one class of 3x3 playout
// patterns (see Matcher::Matcher), towards playouts that predict the known outcomes; every new
// best vector is written to "matcher_<error>.txt".

#include <functional>
#include <string>
#include <vector>

#include "rules/game.h"
#include "rules/position.h"
#include "rules/random.h"

class GeneticTuner {
public:
    // At most this many files of each folder are read (the lowest numbers): the pools of a
    // full run then stay within a few hundred megabytes.
    static constexpr int FILES_PER_FOLDER = 20000;
    // The position read from a file: after at most this many steps (moves and setup nodes)
    // of its main line.
    static constexpr int MAX_DEPTH = 1000;
    static constexpr int WARMUP_PLAYOUTS = 32;
    static constexpr int COUNTED_PLAYOUTS = 250;
    static constexpr int POPULATION = 500;
    static constexpr int GENES = 60;

    // Positions won, drawn and lost by their side to move (targets 1.0, 0.5, 0.0).
    std::vector<Position> win_pool;
    std::vector<Position> draw_pool;
    std::vector<Position> loss_pool;

    // The squared prediction error of one position under the installed Matcher:
    // (2 x (wins / COUNTED_PLAYOUTS - target))^2 over COUNTED_PLAYOUTS playouts after
    // WARMUP_PLAYOUTS warm-up playouts.
    float position_error(const Position& position, float target);
    // The mean of position_error over the three pools (not a number when all are empty).
    float mean_error();

    // The folders of the position files, in the working directory.
    static constexpr const char* WIN_FOLDER = "win";
    static constexpr const char* LOSS_FOLDER = "loss";
    static constexpr const char* DRAW_FOLDER = "draw";
    // The file of position n in a folder, with the platform's separator ("win/3.sgf", or
    // "win\3.sgf" on Windows).
    static std::string position_file_name(const char* folder, int n);

    static constexpr const char* NOTHING_TO_TUNE =
        "No position to tune on in the win, loss and draw folders";
    static constexpr const char* NOTHING_TO_SPLIT = "No game to split in the collection";
    static constexpr const char* NOTHING_DECIDED =
        "No searched position of the collection was clearly won or lost";

    // Fills the pools from the numbered files ("<n>.sgf") of the win, loss and draw folders, at
    // most files_per_folder of each, the lowest numbers first (the log says how many more were
    // left out); files that fail to load or have no moves are skipped.
    void load_pools(int files_per_folder = FILES_PER_FOLDER);
    // Loads the pools and evolves until a candidate's error is exactly 0.  False, with
    // NOTHING_TO_TUNE on the log stream, when every pool is empty: nothing is evolved then.
    bool genetune();
    // The evolution on the loaded pools with a population of the given size, for at most
    // max_generations generations (without a bound when 0), stopping after the first
    // generation that writes a new best when stop_at_new_best is set.  Leaves the last
    // candidate's Matcher installed and its genes in tuning_parameters.
    void evolve(int population, int max_generations, bool stop_at_new_best = false);

    // The win rate of the side to move that genesplit reads for a game position.
    using Evaluator = std::function<float(Game&)>;
    // Processes every game of the collection (its whole main line) with a search of each
    // visited position.  Throws SgfError "Error opening file" when the collection cannot be
    // read; a game that fails to load is logged and skipped, and never writes a file.  False,
    // with the reason on the log stream and as the text of a failure reply in *failure, when a
    // folder cannot be made ("Cannot make folder <folder>: <the system's reason>", before any
    // search) or a file cannot be written ("Cannot write <file>: <the system's reason>"; the
    // split stops there and the files written before stay), or when no file was written:
    // NOTHING_TO_SPLIT when no game loads with enough moves to search, NOTHING_DECIDED when no
    // search decided, each followed by ": " and the collection's name.  A run that writes
    // nothing removes the folders it made.
    bool genesplit(const std::string& path, std::string* failure = nullptr);
    bool genesplit(const std::string& path, const Evaluator& evaluate, std::string* failure = nullptr);

    // A gene from the draw r in [0, 20000): 10^(r x 0.0001 - 1) in single precision.
    static float gene_from_draw(int r);
    static float random_gene(Rng& rng) { return gene_from_draw(static_cast<int>(rng.randint(20000))); }
    // "matcher_" + the error in %.9g + ".txt".
    static std::string matcher_file_name(float error);
};
