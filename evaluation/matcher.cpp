// Expansion of the 3x3 pattern list into the two 2^20-entry weight tables, the symmetry and
// colour-exchange helpers on 3x3 codes, and the process-wide Matcher.

#include "evaluation/matcher.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <mutex>

#include "data/patterns3x3.h"
#include "evaluation/symmetry.h"

std::vector<float> tuning_parameters{1.0f};

namespace {

// Offsets (dx, dy) of the eight point fields, field k at bits 15-2k and 14-2k; dy = -1 is the
// row v-W.
constexpr int POINT_DX[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
constexpr int POINT_DY[8] = {-1, -1, -1, 0, 0, 1, 1, 1};

int point_field(int dx, int dy) {
    for (int k = 0; k < 8; k++) {
        if (POINT_DX[k] == dx && POINT_DY[k] == dy) return k;
    }
    return -1;
}

// Flag bit of the orthogonal point at (dx, dy): v-W 19, v-1 18, v+1 17, v+W 16.
int flag_bit(int dx, int dy) {
    if (dx == 0 && dy == -1) return 19;
    if (dx == -1 && dy == 0) return 18;
    if (dx == 1 && dy == 0) return 17;
    return 16;  // (0, 1)
}

// Per symmetry, the image of each byte of the point fields and of the flag nibble, so that an
// image costs three loads: low byte (fields 4-7), high byte (fields 0-3), flags.
struct ImageTables {
    std::uint32_t low[8][256];
    std::uint32_t high[8][256];
    std::uint32_t flags[8][16];
    std::uint8_t swap[256];

    ImageTables() {
        for (int s = 0; s < 8; s++) {
            int field_target[8];
            for (int k = 0; k < 8; k++) {
                const Offset image = symmetry_offset(s, POINT_DX[k], POINT_DY[k]);
                field_target[k] = point_field(image.x, image.y);
            }
            for (int b = 0; b < 256; b++) {
                std::uint32_t lo = 0, hi = 0;
                for (int k = 0; k < 4; k++) {
                    // Field k of the high byte, field k + 4 of the low byte.
                    const std::uint32_t colour = (b >> (6 - 2 * k)) & 3;
                    hi |= colour << (14 - 2 * field_target[k]);
                    lo |= colour << (14 - 2 * field_target[k + 4]);
                }
                high[s][b] = hi;
                low[s][b] = lo;
            }
            const int flag_dx[4] = {0, -1, 1, 0};   // bits 19, 18, 17, 16
            const int flag_dy[4] = {-1, 0, 0, 1};
            for (int f = 0; f < 16; f++) {
                std::uint32_t out = 0;
                for (int j = 0; j < 4; j++) {
                    if (f & (8 >> j)) {
                        const Offset image = symmetry_offset(s, flag_dx[j], flag_dy[j]);
                        out |= 1u << flag_bit(image.x, image.y);
                    }
                }
                flags[s][f] = out;
            }
        }
        for (int b = 0; b < 256; b++) {
            int out = 0;
            for (int k = 0; k < 4; k++) {
                int colour = (b >> (2 * k)) & 3;
                if (colour < 2) colour ^= 1;
                out |= colour << (2 * k);
            }
            swap[b] = static_cast<std::uint8_t>(out);
        }
    }
};

const ImageTables& image_tables() {
    static const ImageTables tables;
    return tables;
}

std::atomic<Matcher*> current_matcher{nullptr};
std::mutex creation_mutex;

}  // namespace

int Matcher::symmetry_image(int code, int symmetry) {
    const ImageTables& t = image_tables();
    return static_cast<int>(t.high[symmetry][(code >> 8) & 0xff] | t.low[symmetry][code & 0xff] |
                            t.flags[symmetry][(code >> 16) & 0xf]);
}

int Matcher::canonical_code(int code) {
    int best = code;
    for (int s = 1; s < 8; s++) {
        const int image = symmetry_image(code, s);
        if (image < best) best = image;
    }
    return best;
}

int Matcher::colour_swap(int code) {
    const ImageTables& t = image_tables();
    return (code & 0xf0000) | (t.swap[(code >> 8) & 0xff] << 8) | t.swap[code & 0xff];
}

std::uint16_t Matcher::table_value(float weight) {
    // Weights of 256 or more would wrap in 16 bits; a tuned list may produce them, so the
    // value saturates (the built-in weights stay far below).
    const double scaled = static_cast<double>(weight) * 256.0;
    if (!(scaled > 0.0)) return 0;
    if (scaled >= 65535.0) return 65535;
    return static_cast<std::uint16_t>(scaled);
}

std::vector<Matcher::Pattern> Matcher::builtin_patterns() {
    std::vector<Pattern> list;
    list.reserve(builtin_3x3_count);
    for (int k = 0; k < builtin_3x3_count; k++) {
        list.push_back({builtin_3x3_codes[k], builtin_3x3_weights[k]});
    }
    return list;
}

namespace {

// Genes of a tuning candidate: one multiplier per class of 3x3 codes.
constexpr std::size_t TUNING_GENES = 60;

// The class of a 3x3 code seen by the side to move, 0 to 59: 20 x edge + local, where edge
// is 0 with no point off the board, 1 with one to four (an edge), 2 with five or more (a
// corner), and local, from the own and opponent stones among the eight points and the
// strings in atari next to the point, is
//   no string in atari:  0 no stone, 1-3 one, two, three or more own stones only, 4-6 the same
//                        for opponent stones, 7-9 both colours with more own stones, as many,
//                        fewer;
//   an opponent string:  10-11 one or more opponent stones only, 12-13 both colours with at
//                        least as many own stones, fewer;
//   an own string:       14-15 one or more own stones only, 16-17 both colours with at least
//                        as many own stones, fewer;
//   both:                18-19 at least as many own stones, fewer.
// Each class occurs on a real board, corners included, and symmetric images share a class,
// so every image of a listed code gets the same gene.
int tuning_class(int code) {
    int own = 0, opponent = 0, off = 0;
    for (int k = 0; k < 8; k++) {
        const int colour = (code >> (14 - 2 * k)) & 3;
        own += colour == 0;
        opponent += colour == 1;
        off += colour == 3;
    }
    // Flag bits 19, 18, 17, 16 belong to the point fields 1, 3, 4, 6.
    const int flag_field[4] = {1, 3, 4, 6};
    bool own_atari = false, opponent_atari = false;
    for (int j = 0; j < 4; j++) {
        if (!(code & (1 << (19 - j)))) continue;
        const int colour = (code >> (14 - 2 * flag_field[j])) & 3;
        own_atari |= colour == 0;
        opponent_atari |= colour == 1;
    }
    const int edge = off == 0 ? 0 : off < 5 ? 1 : 2;
    const bool both = own > 0 && opponent > 0;
    int local;
    if (own_atari && opponent_atari) {
        local = own >= opponent ? 18 : 19;
    } else if (own_atari) {
        local = both ? (own >= opponent ? 16 : 17) : (own == 1 ? 14 : 15);
    } else if (opponent_atari) {
        local = both ? (own >= opponent ? 12 : 13) : (opponent == 1 ? 10 : 11);
    } else if (both) {
        local = own > opponent ? 7 : own == opponent ? 8 : 9;
    } else if (own > 0) {
        local = std::min(own, 3);
    } else {
        local = opponent == 0 ? 0 : 3 + std::min(opponent, 3);
    }
    return 20 * edge + local;
}

}  // namespace

Matcher::Matcher() {
    build(builtin_patterns());
    // Tuning hook.  The genetic tuner ("genetune") writes each candidate's TUNING_GENES genes into
    // tuning_parameters and then builds a Matcher with this constructor.  Gene g multiplies
    // the weight of every 3x3 code of class g (tuning_class above), listed or not, so a gene
    // of 1.0 keeps its class as the built-in list has it.  Any other length (the single 1.0
    // outside tuning) leaves the built-in tables unchanged.  table_value saturates the
    // products.
    if (tuning_parameters.size() == TUNING_GENES) {
        std::uint16_t* black = weights[0].get();
        for (int i = 0; i < CODE_COUNT; i++) {
            black[i] = table_value(black[i] / 256.0f * tuning_parameters[tuning_class(i)]);
        }
        std::uint16_t* white = weights[1].get();
        for (int i = 0; i < CODE_COUNT; i++) white[i] = black[colour_swap(i)];
    }
}

Matcher::Matcher(const std::vector<Pattern>& patterns) { build(patterns); }

void Matcher::build(const std::vector<Pattern>& patterns) {
    weights[0].reset(new std::uint16_t[CODE_COUNT]);
    weights[1].reset(new std::uint16_t[CODE_COUNT]);
    std::uint16_t* black = weights[0].get();
    std::uint16_t* white = weights[1].get();
    for (int i = 0; i < CODE_COUNT; i++) black[i] = NEUTRAL;

    // Every code gets the value of its canonical form: writing each listed canonical code's
    // value into all of its images gives the same table as canonicalising every code and
    // looking it up.  A non-canonical listed code is the canonical form of no code, so it is
    // skipped; a repeated code keeps its first weight (the map keeps the first insertion).
    std::map<int, float> listed;
    for (const Pattern& p : patterns) listed.insert({p.code, p.weight});
    for (const auto& entry : listed) {
        const int code = entry.first;
        if (code < 0 || code >= CODE_COUNT || canonical_code(code) != code) continue;
        const std::uint16_t value = table_value(entry.second);
        for (int s = 0; s < 8; s++) black[symmetry_image(code, s)] = value;
    }
    // White to move sees the pattern with the colours exchanged.
    for (int i = 0; i < CODE_COUNT; i++) white[i] = black[colour_swap(i)];
}

Matcher* Matcher::get() {
    Matcher* m = current_matcher.load(std::memory_order_acquire);
    if (m) return m;
    std::lock_guard<std::mutex> guard(creation_mutex);
    m = current_matcher.load(std::memory_order_acquire);
    if (!m) {
        m = new Matcher();
        current_matcher.store(m, std::memory_order_release);
    }
    return m;
}

void Matcher::install(Matcher* m) {
    std::lock_guard<std::mutex> guard(creation_mutex);
    Matcher* old = current_matcher.exchange(m, std::memory_order_acq_rel);
    delete old;
}
