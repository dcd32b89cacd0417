// A seeded mutation loop over the reader, for builds without libFuzzer: it mutates the seed
// files (and a few built-in seeds) with byte edits, SGF tokens, duplicated and spliced ranges,
// and runs each result through LLVMFuzzerTestOneInput until the time is up.
//
//   fuzz_sgf [--seconds N] [--seed N] [seed file or folder...]
//
// The input being run is written to "sgf_fuzz_crash.sgf" in the working directory when the
// program dies of a signal (a sanitizer's abort included), so a finding can be replayed.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

constexpr std::size_t MAX_INPUT = 1 << 13;

// The input being run, kept where a signal handler can write it out.
char current_input[MAX_INPUT];
std::size_t current_size = 0;

extern "C" void write_crash_input(int signal_number) {
    const int fd = open("sgf_fuzz_crash.sgf", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        ssize_t written = write(fd, current_input, current_size);
        (void)written;
        close(fd);
    }
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

// xorshift64*: a small generator of its own, so the loop is reproducible from its seed.
struct Random {
    std::uint64_t state;
    std::uint64_t next() {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 0x2545F4914F6CDD1DULL;
    }
    std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(next() % n); }
};

const std::vector<std::string> TOKENS = {
    "(", ")", "(;", ";", "[", "]", "\\", "[]", "][", "B[", "W[", ";B[", ";W[", "AB[", "AW[",
    "PL[", "SZ[", "KM[", "GM[", "C[", "tt", "aa", "ss", "yy", "zz", "SZ[2]", "SZ[9]", "SZ[19]",
    "SZ[25]", "SZ[26]", "SZ[0]", "SZ[-1]", "KM[6.5]", "KM[1e40]", "GM[1]", "GM[2]", "PL[W]",
    "PL[B]", "AB[aa][bb][cc]", "AW[]", ";B[]", ";W[tt]", "\n", " ", "\r\n", "\xc3\xa9", "\xff",
    std::string(1, '\0'), "AE[", "HA[", "HA[2]", ":", "AB[aa:cc]", "AE[aa:ss]", "AW[bb:aa]",
    "KM[inf]", "KM[nan]", "KM[1e999]", "KM[-1e3]", "Black[", "AddWhite[", "Comment[", "(\n  ;",
    "\n  ;", "SZ[4]",
};

const std::vector<std::string> BUILT_IN_SEEDS = {
    "(;GM[1]SZ[9]KM[7];B[ee];W[cc](;B[gg])(;B[cg];W[gc]))",
    "(;SZ[2];B[aa];W[bb];B[ab];W[ba];B[aa])",
    "(;SZ[9]AB[ba][ab][bc]AW[ca][db][cc][bb]PL[B];B[cb];W[bb];B[cb];W[bb])",
    "(;SZ[19]HA[2]AB[dp][pd];W[qq];B[tt];W[];B[dd]C[a \\] b \\\\ c (;)])",
    "(;SZ[5];B[aa];SZ[2];W[aa];KM[0];B[aa])",
    "(;C[smile :)];B[aa])(;GM[1];W[bb])",
    "(\n  ;GM[1]SZ[5]\n  ;B[cc]\n  ;B[bb]AB[aa:ba];AE[aa]PL[W];W[dd];W[tt](;B[ab])(;W[cc]))",
    "(;SZ[5]B[cc]HA[3]KM[1e999];White[bc]AddBlack[ab:ba]AE[bb])",
};

std::string mutate(std::string input, const std::vector<std::string>& pool, Random& random) {
    const std::size_t edits = 1 + random.below(8);
    for (std::size_t e = 0; e < edits; ++e) {
        const std::size_t at = random.below(input.size() + 1);
        switch (random.below(8)) {
        case 0:  // flip one bit
            if (!input.empty()) {
                input[random.below(input.size())] ^= static_cast<char>(1u << random.below(8));
            }
            break;
        case 1:  // overwrite a byte
            if (!input.empty()) {
                input[random.below(input.size())] = static_cast<char>(random.next());
            }
            break;
        case 2:  // insert a token
        case 3:
            input.insert(at, TOKENS[random.below(TOKENS.size())]);
            break;
        case 4:  // delete a range
            input.erase(at, 1 + random.below(16));
            break;
        case 5: {  // duplicate a range many times: deep nesting, long lines
            const std::size_t from = random.below(input.size() + 1);
            const std::string range = input.substr(from, 1 + random.below(8));
            const std::size_t times = 1 + random.below(random.below(4) ? 8 : 1000);
            std::string repeated;
            for (std::size_t t = 0; t < times && repeated.size() < MAX_INPUT; ++t) {
                repeated += range;
            }
            input.insert(at, repeated);
            break;
        }
        case 6: {  // splice in a range of another input
            const std::string& other = pool[random.below(pool.size())];
            const std::size_t from = random.below(other.size() + 1);
            input.insert(at, other.substr(from, random.below(256)));
            break;
        }
        default:  // cut the input short
            input.resize(at);
            break;
        }
        if (input.size() > MAX_INPUT) {
            input.resize(MAX_INPUT);
        }
    }
    return input;
}

void add_seed_file(const std::string& path, std::vector<std::string>& pool) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() > MAX_INPUT) {
        bytes.resize(MAX_INPUT);
    }
    pool.push_back(bytes);
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 10.0;
    std::uint64_t seed = static_cast<std::uint64_t>(
        std::chrono::system_clock::now().time_since_epoch().count());
    std::vector<std::string> pool = BUILT_IN_SEEDS;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seconds" && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else if (arg == "--seed" && i + 1 < argc) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (std::filesystem::is_directory(arg)) {
            std::vector<std::string> files;
            for (const auto& entry : std::filesystem::directory_iterator(arg)) {
                if (entry.path().extension() == ".sgf") {
                    files.push_back(entry.path().string());
                }
            }
            std::sort(files.begin(), files.end());
            for (const std::string& file : files) {
                add_seed_file(file, pool);
            }
        } else {
            add_seed_file(arg, pool);
        }
    }
    for (const int s : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) {
        std::signal(s, write_crash_input);
    }
    std::printf("fuzz_sgf: %zu seeds, seed %llu, %.0f s\n", pool.size(),
                static_cast<unsigned long long>(seed), seconds);
    std::fflush(stdout);

    Random random{seed | 1};
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    long long runs = 0;
    // Every seed once as it is, then mutants of seeds and of earlier mutants.
    std::vector<std::string> mutants;
    for (std::size_t i = 0; elapsed() < seconds || i < pool.size(); ++i) {
        std::string input;
        if (i < pool.size()) {
            input = pool[i];
        } else {
            const bool from_mutant = !mutants.empty() && random.below(3) == 0;
            const std::string& base = from_mutant ? mutants[random.below(mutants.size())]
                                                  : pool[random.below(pool.size())];
            input = mutate(base, pool, random);
            if (mutants.size() < 256) {
                mutants.push_back(input);
            } else {
                mutants[random.below(mutants.size())] = input;
            }
        }
        current_size = std::min(input.size(), MAX_INPUT);
        std::memcpy(current_input, input.data(), current_size);
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(current_input), current_size);
        ++runs;
    }
    std::printf("fuzz_sgf: %lld inputs in %.1f s, no failure\n", runs, elapsed());
    return 0;
}
