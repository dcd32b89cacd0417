// The offline learning commands: weight learning ("tune"), the genetic tuner of the playout
// policy ("genetune") and the choice of its positions ("genesplit"), and the network training
// records ("nettune").  They run on the main thread; "tune" never returns.

#include <memory>
#include <string>

#include "evaluation/feature_weights.h"
#include "frontend/gtp.h"
#include "frontend/gtp_commands.h"
#include "records/sgf_error.h"
#include "tools/feature_tune.h"
#include "tools/genetic_tuner.h"
#include "tools/net_trainer.h"

namespace {

// The file-name argument: one word, empty when missing.
std::string file_argument(const std::string& text) {
    GtpArgs args(text);
    std::string name;
    args.file_name(name);
    return name;
}

}  // namespace

// Learns move-prior weights from the collection on a new FeatureWeights; the passes go on
// until the process is stopped, so a collection with positions to learn from gets no reply.
// The weights in use by the search are not touched.
void gtp_tune(Game&, int id, const std::string& text) {
    const std::string name = file_argument(text);
    FeatureWeights learned;
    try {
        if (!tune_feature_weights(learned, name, 0)) {
            gtp_fail_printf(id, "%s: %s", TUNE_NOTHING_TO_LEARN, name.c_str());
        }
    } catch (const SgfError& e) {
        gtp_fail_printf(id, "%s: %s", e.what(), name.c_str());
    }
}

// Evolves the playout policy on the game files of the win, loss and draw folders; the reply
// comes when a candidate predicts every position exactly, or at once, as a failure, when there
// is nothing to tune on.
void gtp_genetune(Game&, int id, const std::string&) {
    auto tuner = std::make_unique<GeneticTuner>();
    if (!tuner->genetune()) {
        gtp_fail_printf(id, "%s", GeneticTuner::NOTHING_TO_TUNE);
        return;
    }
    gtp_printf(id, "%s", "");
}

void gtp_genesplit(Game&, int id, const std::string& text) {
    const std::string name = file_argument(text);
    auto tuner = std::make_unique<GeneticTuner>();
    try {
        std::string failure;
        if (!tuner->genesplit(name, &failure)) {
            gtp_fail_printf(id, "%s", failure.c_str());
            return;
        }
    } catch (const SgfError& e) {
        gtp_fail_printf(id, "%s: %s", e.what(), name.c_str());
        return;
    }
    gtp_printf(id, "%s", "");
}

void gtp_nettune(Game&, int id, const std::string& text) {
    const std::string name = file_argument(text);
    NetTrainer trainer;
    std::string failure;
    if (trainer.nettune(name, &failure)) {
        gtp_printf(id, "%s", "");
    } else {
        gtp_fail_printf(id, "%s", failure.c_str());
    }
}
