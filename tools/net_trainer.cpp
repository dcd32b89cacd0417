// Gathering, shuffling and writing the network's training records.

#include "tools/net_trainer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "evaluation/network.h"
#include "records/sgf_collection.h"
#include "records/sgf_node.h"
#include "rules/log.h"
#include "tools/output_file.h"

namespace {

// The records of one game's main line, replayed from the root.  The move into the first node
// that does not replay is still read on its parent's board, so that an unplayable move is
// reported; the walk ends there.
void gather_game(const SgfNode& root, std::vector<TrainingRecord>& records) {
    const int moves = root.mainline_move_count();
    if (moves <= 0) {
        return;
    }
    std::unique_ptr<MainLineReplay> replay;
    try {
        replay = std::make_unique<MainLineReplay>(root);
    } catch (const SgfError&) {
        return;
    }
    for (int i = 0; i < moves; ++i) {
        const SuperkoPosition& pos = replay->game();
        if (pos.board_size != NETWORK_BOARD_SIZE) {
            return;
        }
        const int colour = pos.to_move;
        const SgfNode* next = replay->node().child(0);
        if (next == nullptr) {
            return;
        }
        int move = 0;
        try {
            move = next->get_move(colour, pos.board_size);
        } catch (const SgfError&) {
            return;
        }
        if (move == 0) {
            return;
        }
        if (move != PASS) {
            const std::vector<int> legal = pos.legal_moves(colour);
            if (std::find(legal.begin(), legal.end(), move) == legal.end()) {
                log_printf("Mainline move not found: %d\n", move);
                return;
            }
            TrainingRecord record;
            const std::pair<int, int> xy = pos.vertex_to_xy(move);
            record.move = NETWORK_BOARD_SIZE * xy.second + xy.first;
            NeuralNet::gather_input_planes(pos, record.planes);
            records.push_back(std::move(record));
        }
        try {
            if (!replay->next()) {
                return;
            }
        } catch (const SgfError&) {
            return;
        }
    }
}

// The records of one of the two files (testing: every TEST_EVERY-th record) into its
// temporary file.
void write_records(OutputFile& file, const std::vector<TrainingRecord>& records, bool testing,
                   int& written) {
    written = 0;
    for (std::size_t k = 0; k < records.size(); ++k) {
        if ((k % NetTrainer::TEST_EVERY == 0) != testing) {
            continue;
        }
        const auto bytes = NetTrainer::encode(records[k]);
        if (!file.write(bytes.data(), bytes.size())) {
            return;
        }
        ++written;
    }
}

}  // namespace

std::array<std::uint8_t, NetTrainer::RECORD_BYTES> NetTrainer::encode(const TrainingRecord& record) {
    std::array<std::uint8_t, RECORD_BYTES> bytes{};
    bytes[0] = static_cast<std::uint8_t>(record.move & 0xff);
    bytes[1] = static_cast<std::uint8_t>(record.move >> 8);
    for (std::size_t p = 0; p < record.planes.size() && p < INPUT_PLANE_COUNT; ++p) {
        std::uint8_t* plane = &bytes[2 + p * PLANE_BYTES];
        for (int i = 0; i < NETWORK_POINTS; ++i) {
            if (record.planes[p][i]) {
                plane[i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
            }
        }
    }
    return bytes;
}

TrainingRecord NetTrainer::decode(const std::uint8_t* bytes) {
    TrainingRecord record;
    record.move = bytes[0] | (bytes[1] << 8);
    record.planes.resize(INPUT_PLANE_COUNT);
    for (int p = 0; p < INPUT_PLANE_COUNT; ++p) {
        const std::uint8_t* plane = &bytes[2 + p * PLANE_BYTES];
        for (int i = 0; i < NETWORK_POINTS; ++i) {
            record.planes[p][i] = (plane[i / 8] >> (i % 8)) & 1;
        }
    }
    return record;
}

void NetTrainer::gather_training_data(const std::string& filename, std::vector<TrainingRecord>& records) {
    const std::vector<std::string> games = split_sgf_games(filename);
    log_printf("Total games in file: %d\n", static_cast<int>(games.size()));

    int done = 0;
    for (const std::string& text : games) {
        auto root = std::make_unique<SgfNode>();
        try {
            root->load_from_string(text);
            gather_game(*root, records);
        } catch (const SgfError&) {
            // A root that fails or a tree too large to parse gives no record.
        }
        ++done;
        if (done % 100 == 0) {
            log_printf("Game %d, %d total positions\n", done, static_cast<int>(records.size()));
        }
    }

    if (records.empty()) {
        return;  // nothing to shuffle
    }
    log_printf("Shuffling training data...");
    // The C library's generator, never seeded here, so the order is the same in every run.
    for (std::size_t k = 1; k < records.size(); ++k) {
        const std::size_t j = static_cast<std::size_t>(std::rand()) % (k + 1);
        if (j != k) {
            std::swap(records[k], records[j]);
        }
    }
}

bool NetTrainer::nettune(const std::string& filename, std::string* failure) {
    std::vector<TrainingRecord> records;
    try {
        gather_training_data(filename, records);
    } catch (const SgfError& e) {
        log_printf("%s: %s\n", e.what(), filename.c_str());
        if (failure != nullptr) {
            *failure = std::string(e.what()) + ": " + filename;
        }
        return false;
    }
    if (records.empty()) {
        // Writing would only empty the files that an earlier run filled.
        log_printf("%s: %s and %s are kept\n", NOTHING_TO_WRITE, TRAIN_FILE, TEST_FILE);
        if (failure != nullptr) {
            *failure = std::string(NOTHING_TO_WRITE) + ": " + filename;
        }
        return false;
    }
    // Both files are written whole before either replaces an earlier one, so that a failure
    // leaves the pair of an earlier run as it was.
    int training = 0;
    int testing = 0;
    OutputFile train(TRAIN_FILE);
    OutputFile test(TEST_FILE);
    write_records(train, records, false, training);
    write_records(test, records, true, testing);
    if (!(train.close() && test.close() && train.replace() && test.replace())) {
        const std::string& reason = !train.failure().empty() ? train.failure() : test.failure();
        log_printf("%s\n", reason.c_str());
        if (failure != nullptr) {
            *failure = reason;
        }
        return false;
    }
    log_printf("writing: %d training positions.\n%d testing positions.\n", training, testing);
    log_printf("Gathering pass done.\n");
    return true;
}
