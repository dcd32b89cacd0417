#pragma once
// The eight symmetries of the square as maps of point offsets (dx, dy) from a centre point,
// dy = -1 being the row v - W.  Both pattern kinds (3x3 codes and 12-point keys) reduce their
// codes over these same eight maps.

struct Offset {
    int x;
    int y;
};

// The image of offset (x, y) under symmetry 0..7: (x, y), (-y, x), (-x, -y), (y, -x), (y, x),
// (-x, y), (-y, -x), (x, -y).
constexpr Offset symmetry_offset(int symmetry, int x, int y) {
    switch (symmetry) {
    case 0: return {x, y};
    case 1: return {-y, x};
    case 2: return {-x, -y};
    case 3: return {y, -x};
    case 4: return {y, x};
    case 5: return {-x, y};
    case 6: return {-y, -x};
    default: return {x, -y};
    }
}
