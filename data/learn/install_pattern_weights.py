#!/usr/bin/env python3
"""Installs a weight file of the move-prior learning ("tune" writes r_fparam<N>.txt) as the
built-in 12-point pattern list, data/pattern_weights.txt.

The learned keys and weights are taken in the file's order.  Five rows of the list are fixed
by the engine's design rather than learned (all twelve points empty, the pass, and three edge
and corner shapes); they keep their fixed weights, in place when the learned list has the key,
appended otherwise.  The 110 feature lines are copied as they are (the build takes the
feature multipliers from data/feature_weights.txt, not from this file).

Usage: data/learn/install_pattern_weights.py <r_fparamN.txt> [data/pattern_weights.txt]
       data/learn/install_pattern_weights.py --print-fixed   (the fixed rows, to stdout)
"""
import os
import sys

FIXED_ROWS = [
    (0xAAAAAA, "0.564767"),
    (0xFFFFFF, "5.7515"),
    (0x55AFF, "19.9162"),
    (0xAAABFF, "0.00264856"),
    (0xABAFFF, "0.000196618"),
]


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    if sys.argv[1] == "--print-fixed":
        # The fixed rows alone in the weight-file layout (no feature lines), for learners that
        # hold them while fitting the others.
        print()
        for key, _ in FIXED_ROWS:
            print(f"{key},")
        print()
        for _, weight in FIXED_ROWS:
            print(f"{weight},")
        return
    source = sys.argv[1]
    target = sys.argv[2] if len(sys.argv) > 2 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "pattern_weights.txt")
    sections = [[]]
    for line in open(source):
        line = line.strip()
        if not line:
            if sections[-1]:
                sections.append([])
            continue
        sections[-1].append(line)
    if len(sections) < 3 or len(sections[0]) != 110:
        sys.exit(f"{source}: not a weight file (110 feature lines, keys, weights)")
    features = sections[0]
    keys = [int(k.rstrip(",")) for k in sections[1]]
    weights = [w.rstrip(",") for w in sections[2]]
    if len(keys) != len(weights) or len(set(keys)) != len(keys):
        sys.exit(f"{source}: keys and weights do not pair up")
    fixed = dict(FIXED_ROWS)
    rows = [(k, fixed.get(k, w)) for k, w in zip(keys, weights)]
    present = set(keys)
    rows += [(k, w) for k, w in FIXED_ROWS if k not in present]
    with open(target, "w") as out:
        out.write("\n".join(features) + "\n\n")
        out.write("".join(f"{k},\n" for k, _ in rows) + "\n")
        out.write("".join(f"{w},\n" for _, w in rows))
    print(f"{target}: {len(rows)} patterns ({len(rows) - len(FIXED_ROWS)} learned)")


if __name__ == "__main__":
    main()
