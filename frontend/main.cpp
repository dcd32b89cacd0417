// The norvu program: options, stream set-up, the tables and singletons, the one game, and the
// command loop that hands every line of standard input to the GTP executor.

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include <boost/program_options.hpp>

#include "frontend/gtp.h"
#include "frontend/startup.h"
#include "rules/game.h"
#include "rules/platform.h"
#include "search/config.h"

namespace po = boost::program_options;

int main(int argc, char* argv[]) {
    po::options_description options("Allowed options");
    options.add_options()
        ("help", "Show commandline options")
        ("gtp", "Enable GTP mode")
        ("threads", po::value<int>(), "Number of threads to use (default=number of CPUs)")
        ("noponder", "Disable pondering");

    po::variables_map settings;
    try {
        po::store(po::parse_command_line(argc, argv, options), settings);
        po::notify(settings);
    } catch (const po::error& error) {
        std::cerr << "ERROR: " << error.what() << std::endl << std::endl;
        return 1;
    }

    cfg_allow_pondering = true;
    cfg_num_threads = processor_count();

    if (settings.count("help")) {
        std::cout << options << std::endl;
        return 1;
    }
    const bool gtp_mode = settings.count("gtp") != 0;
    if (settings.count("threads")) {
        cfg_num_threads = capped_thread_count(settings["threads"].as<int>());
    }
    if (settings.count("noponder")) {
        cfg_allow_pondering = false;
    }

    set_up_streams();
    start_engine();

    std::unique_ptr<Game> game(new Game());
    game->init(19);

    std::string line;
    for (;;) {
        if (!gtp_mode) {
            game->display_state();
            std::cout << "Norvu: ";
        }
        // At the end of standard input no further command can come: end as "quit" would.
        if (!std::getline(std::cin, line)) {
            std::fflush(stdout);
            return 0;
        }
        gtp_execute(*game, line);
    }
}
