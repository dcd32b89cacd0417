#!/usr/bin/python3
"""Trains the move-prediction network on the records that "nettune" writes, and exports the
weights in the engine's built-in layout.

Training resumes from the weight file itself (the committed table), so a run can stop at any
time and the next one carries on.  Run with Debian's interpreter (/usr/bin/python3, python3-torch):

    /usr/bin/python3 data/learn/train_network.py --records DIR --weights data/network_weights.bin

Record files (written by "nettune"): DIR/nettune_train.bin and DIR/nettune_test.bin, each a
sequence of fixed-size records: a little-endian uint16 move index 19*y+x, then 22 planes of 46
bytes, bit i of a plane being bit (i % 8) of byte i / 8 (points 361..367 are padding).
"""
import argparse
import os
import sys
import time

import numpy as np
import torch
import torch.nn as nn
import torch.nn.functional as F

PLANES = 22
PLANE_BYTES = 46
RECORD_BYTES = 2 + PLANES * PLANE_BYTES
# (filter size, input channels, output channels) of the ten convolutions.
CONVS = [(5, 22, 96), (3, 96, 160), (3, 160, 128), (3, 128, 128), (3, 128, 96),
         (3, 96, 96), (3, 96, 96), (3, 96, 64), (3, 64, 64), (3, 64, 1)]
# The engine divides the stored means and variances by this scale.
BN_SCALE = np.float32(999.982)
TOTAL_VALUES = 894826


class Net(nn.Module):
    """conv + bias + ReLU, then batch normalisation without gain or offset; the last
    convolution alone, without bias or ReLU (its bias is stored but never read)."""

    def __init__(self):
        super().__init__()
        self.convs = nn.ModuleList(nn.Conv2d(a, b, k, padding=k // 2) for k, a, b in CONVS)
        self.norms = nn.ModuleList(nn.BatchNorm2d(b, affine=False, eps=1e-5, momentum=0.01)
                                   for _, _, b in CONVS[:-1])

    def forward(self, x):
        for conv, norm in zip(self.convs[:-1], self.norms):
            x = norm(F.relu(conv(x)))
        last = self.convs[-1]
        x = F.conv2d(x, last.weight, None, padding=1)
        return x.flatten(1)


def load_weights(net, path):
    values = np.fromfile(path, dtype='<f4')
    if values.size != TOTAL_VALUES:
        sys.exit(f"{path}: {values.size} values, expected {TOTAL_VALUES}")
    at = 0

    def take(n):
        nonlocal at
        chunk = values[at:at + n]
        at += n
        return torch.from_numpy(chunk.copy())

    with torch.no_grad():
        for i, (k, a, b) in enumerate(CONVS):
            net.convs[i].weight.copy_(take(b * a * k * k).view(b, a, k, k))
            net.convs[i].bias.copy_(take(b))
            if i < len(net.norms):
                mean, var, scale = take(b), take(b), take(1)
                net.norms[i].running_mean.copy_(mean / scale)
                net.norms[i].running_var.copy_(var / scale)


def save_weights(net, path):
    parts = []
    with torch.no_grad():
        for i, (k, a, b) in enumerate(CONVS):
            parts.append(net.convs[i].weight.detach().numpy().reshape(-1))
            parts.append(net.convs[i].bias.detach().numpy().reshape(-1))
            if i < len(net.norms):
                parts.append(net.norms[i].running_mean.numpy() * BN_SCALE)
                parts.append(net.norms[i].running_var.numpy() * BN_SCALE)
                parts.append(np.array([BN_SCALE], dtype=np.float32))
    values = np.concatenate(parts).astype('<f4')
    assert values.size == TOTAL_VALUES
    tmp = path + ".tmp"
    values.tofile(tmp)
    os.replace(tmp, path)


def open_records(path):
    raw = np.memmap(path, dtype=np.uint8, mode='r')
    count = raw.size // RECORD_BYTES
    return raw[:count * RECORD_BYTES].reshape(count, RECORD_BYTES)


def decode(rows):
    moves = rows[:, 0].astype(np.int64) | (rows[:, 1].astype(np.int64) << 8)
    bits = np.unpackbits(rows[:, 2:].reshape(len(rows), PLANES, PLANE_BYTES), axis=2,
                         bitorder='little')[:, :, :361]
    planes = bits.reshape(len(rows), PLANES, 19, 19).astype(np.float32)
    return torch.from_numpy(planes), torch.from_numpy(moves)


def symmetry(planes, moves, s):
    """Applies one of the eight board symmetries to a batch (planes as N x C x y x x)."""
    y, x = moves // 19, moves % 19
    if s & 4:
        planes = planes.transpose(2, 3)
        x, y = y, x
    if s & 1:
        planes = planes.flip(2)
        y = 18 - y
    if s & 2:
        planes = planes.flip(3)
        x = 18 - x
    return planes.contiguous(), y * 19 + x


def evaluate(net, test, batch, limit):
    net.eval()
    correct = total = 0
    loss_sum = 0.0
    with torch.no_grad():
        for start in range(0, min(len(test), limit), batch):
            planes, moves = decode(test[start:start + batch])
            out = net(planes)
            loss_sum += F.cross_entropy(out, moves, reduction='sum').item()
            correct += (out.argmax(1) == moves).sum().item()
            total += len(moves)
    net.train()
    return correct / max(total, 1), loss_sum / max(total, 1)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--records', required=True)
    ap.add_argument('--weights', required=True, help='resumed from when it exists; written back')
    ap.add_argument('--fresh', action='store_true', help='start from random weights')
    ap.add_argument('--minutes', type=float, default=60.0)
    ap.add_argument('--checkpoint-minutes', type=float, default=5.0)
    ap.add_argument('--batch', type=int, default=256)
    ap.add_argument('--lr', type=float, default=0.05)
    ap.add_argument('--threads', type=int, default=os.cpu_count())
    ap.add_argument('--seed', type=int, default=1)
    ap.add_argument('--test-limit', type=int, default=20000)
    args = ap.parse_args()

    torch.set_num_threads(args.threads)
    torch.manual_seed(args.seed)
    rng = np.random.default_rng(args.seed + int(time.time()))
    net = Net()
    if not args.fresh and os.path.exists(args.weights):
        load_weights(net, args.weights)
        print(f"resumed from {args.weights}", flush=True)
    train = open_records(os.path.join(args.records, 'nettune_train.bin'))
    test = open_records(os.path.join(args.records, 'nettune_test.bin'))
    print(f"{len(train)} training and {len(test)} testing positions", flush=True)

    opt = torch.optim.SGD(net.parameters(), lr=args.lr, momentum=0.9, weight_decay=1e-4,
                          nesterov=True)
    started = last_save = time.time()
    seen = 0
    loss_avg = None
    net.train()
    while time.time() - started < args.minutes * 60:
        index = np.sort(rng.choice(len(train), size=args.batch, replace=False))
        planes, moves = decode(train[index])
        planes, moves = symmetry(planes, moves, int(rng.integers(8)))
        loss = F.cross_entropy(net(planes), moves)
        opt.zero_grad()
        loss.backward()
        opt.step()
        seen += args.batch
        loss_avg = loss.item() if loss_avg is None else 0.99 * loss_avg + 0.01 * loss.item()
        if time.time() - last_save > args.checkpoint_minutes * 60:
            save_weights(net, args.weights)
            last_save = time.time()
            rate = seen / (last_save - started)
            acc, test_loss = evaluate(net, test, 512, args.test_limit)
            print(f"{seen} positions ({rate:.0f}/s), train loss {loss_avg:.3f}, "
                  f"test loss {test_loss:.3f}, test top-1 {acc:.4f}", flush=True)
    save_weights(net, args.weights)
    acc, test_loss = evaluate(net, test, 512, args.test_limit)
    print(f"done: {seen} positions, test loss {test_loss:.3f}, test top-1 {acc:.4f}", flush=True)


if __name__ == '__main__':
    main()
