#!/usr/bin/env python3
"""Writes an untrained weight set of the move-prediction network.

    python3 data/make_untrained_network.py data/network_weights.bin

The file is the 47 arrays of the network (894,826 little-endian float32 values), in layer order:
weights and biases of each convolution, means, variances and scale of each batch normalisation.
The set is untrained: convolution weights are drawn uniformly with the variance 2 / fan-in
(fan-in = input channels x filter taps) from a fixed-seed generator, biases are 0, and every batch
normalisation is the identity in the stored convention (means stored as 0, variances as
1 x scale, scale 999.982).  The last convolution is drawn 100 times smaller, so that the untrained
set gives nearly uniform move probabilities.  Every value comes from integer arithmetic and
correctly rounded floating-point operations only, so the same command writes the same bytes
everywhere.
"""

import math
import struct
import sys

# (filter size, input channels, output channels) of each convolution; a batch normalisation of the
# output channels follows every convolution but the last.
CONVOLUTIONS = [(5, 22, 96), (3, 96, 160), (3, 160, 128), (3, 128, 128), (3, 128, 96),
                (3, 96, 96), (3, 96, 96), (3, 96, 64), (3, 64, 64), (3, 64, 1)]
SCALE = 999.982
SEED = 20260101
MASK = (1 << 64) - 1


class SplitMix64:
    def __init__(self, seed):
        self.state = seed & MASK

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & MASK
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
        return z ^ (z >> 31)

    def uniform(self):
        """A value in [-1, 1) on a grid of 2^-23, exact in float32."""
        return ((self.next() >> 40) - (1 << 23)) / float(1 << 23)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_untrained_network.py OUTPUT")
    rng = SplitMix64(SEED)
    arrays = []
    for index, (k, a, b) in enumerate(CONVOLUTIONS):
        fan_in = a * k * k
        # Uniform on [-r, r) has variance r^2 / 3.
        r = math.sqrt(6.0 / fan_in)
        if index == len(CONVOLUTIONS) - 1:
            r *= 0.01
        arrays.append([r * rng.uniform() for _ in range(b * fan_in)])
        arrays.append([0.0] * b)
        if index != len(CONVOLUTIONS) - 1:
            arrays.append([0.0] * b)
            arrays.append([1.0 * SCALE] * b)
            arrays.append([SCALE])
    values = [v for array in arrays for v in array]
    assert len(arrays) == 47 and len(values) == 894826
    with open(sys.argv[1], "wb") as out:
        out.write(struct.pack("<%df" % len(values), *values))


if __name__ == "__main__":
    main()
