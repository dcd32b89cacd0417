#pragma once
// Network training data ("nettune"): every main-line move of every 19x19 game of a collection
// becomes a record of the input planes before the move and the point played.  The records
// are shuffled and written to two files in the working directory:
//
//   nettune_train.bin, nettune_test.bin: a sequence of fixed-size records of RECORD_BYTES
//   bytes each: the point index 19 * y + x as a little-endian uint16, then the INPUT_PLANE_COUNT
//   planes, PLANE_BYTES bytes each, bit i of a plane being bit (i % 8) of byte i / 8 (bits 361
//   to 367 are 0).
//   After the shuffle, record k goes to the testing file when k is a multiple of
//   TEST_EVERY, to the training file otherwise.
//
// data/learn/train_network.py reads these files.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "evaluation/input_planes.h"

struct TrainingRecord {
    int move;             // 19 * y + x of the point played
    InputPlanes planes;   // gathered for the side to move before the move
};

class NetTrainer {
public:
    static constexpr int PLANE_BYTES = 46;
    static constexpr int RECORD_BYTES = 2 + INPUT_PLANE_COUNT * PLANE_BYTES;
    static constexpr int TEST_EVERY = 20;
    static constexpr const char* TRAIN_FILE = "nettune_train.bin";
    static constexpr const char* TEST_FILE = "nettune_test.bin";

    static constexpr const char* NOTHING_TO_WRITE = "No training position in the collection";

    // Gathers, shuffles and writes the records of the collection.  False, with a log line
    // and the reason in failure (the text of a failure reply), when the collection cannot be
    // opened ("Error opening file: <name>"), gives no record ("NOTHING_TO_WRITE: <name>") or
    // a file cannot be written ("Cannot write <file>: <the system's reason>"); the files of an
    // earlier run are then kept as they were.
    bool nettune(const std::string& filename, std::string* failure = nullptr);
    // Appends the records of every game of the file and shuffles them ("Shuffling training
    // data..." on the log stream, only when there is a record).  Throws SgfError
    // "Error opening file" when the file cannot be read.
    void gather_training_data(const std::string& filename, std::vector<TrainingRecord>& records);

    // The file form of one record, and back.
    static std::array<std::uint8_t, RECORD_BYTES> encode(const TrainingRecord& record);
    static TrainingRecord decode(const std::uint8_t* bytes);
};
