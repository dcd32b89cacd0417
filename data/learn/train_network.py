#!/usr/bin/python3
"""Trains the move-prediction network on the records that "nettune" writes, and exports the
weights in the engine's built-in layout.

Run with Debian's interpreter (/usr/bin/python3, python3-torch):

    /usr/bin/python3 data/learn/train_network.py --records RECORDS/slice* --heldout RECORDS/heldout \
        --start data/network_weights.bin --checkpoint WORK/train.pt --best WORK/best.bin

Every record folder holds nettune_train.bin and nettune_test.bin (both are trained on); the
held-out folder holds the records of games that no training record comes from, and its loss
steers the learning rate, which steps down when that loss stops falling.  Each batch is drawn
from one pass over all training records in a seeded random order, under one of the eight board
symmetries at random.

The run is resumable: every few minutes the whole state (weights, momentum, learning rate, the
place in the pass, the held-out history) goes to the checkpoint, and a later run with the same
checkpoint carries on from there.  Without a checkpoint it starts from --start (an engine
weight file), or from random weights with --fresh.  --best receives the engine weights of the
lowest held-out loss seen.

Record files: a sequence of fixed-size records: a little-endian uint16 move index 19*y+x, then
22 planes of 46 bytes, bit i of a plane being bit (i % 8) of byte i / 8 (points 361..367 are
padding).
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
    if not os.path.exists(path) or os.path.getsize(path) < RECORD_BYTES:
        return None
    raw = np.memmap(path, dtype=np.uint8, mode='r')
    count = raw.size // RECORD_BYTES
    return raw[:count * RECORD_BYTES].reshape(count, RECORD_BYTES)


class Records:
    """The records of many files as one sequence; rows are read in file order within a batch."""

    def __init__(self, paths):
        self.files = [r for r in (open_records(p) for p in paths) if r is not None]
        sizes = [len(f) for f in self.files]
        self.starts = np.concatenate([[0], np.cumsum(sizes)]).astype(np.int64)
        self.count = int(self.starts[-1])

    def rows(self, index):
        index = np.sort(index)
        which = np.searchsorted(self.starts, index, side='right') - 1
        parts = [self.files[f][index[which == f] - self.starts[f]] for f in np.unique(which)]
        return np.concatenate(parts)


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


def evaluate(net, rows, batch):
    """Held-out loss and top-1 (identity symmetry) over the given records."""
    net.eval()
    correct = 0
    loss_sum = 0.0
    with torch.no_grad():
        for start in range(0, len(rows), batch):
            planes, moves = decode(rows[start:start + batch])
            out = net(planes)
            loss_sum += F.cross_entropy(out, moves, reduction='sum').item()
            correct += (out.argmax(1) == moves).sum().item()
    net.train()
    return correct / max(len(rows), 1), loss_sum / max(len(rows), 1)


def record_paths(folders):
    paths = []
    for folder in folders:
        for name in ('nettune_train.bin', 'nettune_test.bin'):
            paths.append(os.path.join(folder, name))
    return paths


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--records', nargs='+', required=True, help='record folders to train on')
    ap.add_argument('--heldout', required=True, help='record folder of games never trained on')
    ap.add_argument('--checkpoint', required=True, help='training state; resumed when it exists')
    ap.add_argument('--start', help='engine weights to start from when there is no checkpoint')
    ap.add_argument('--fresh', action='store_true', help='start from random weights instead')
    ap.add_argument('--best', required=True, help='engine weights of the lowest held-out loss')
    ap.add_argument('--minutes', type=float, default=60.0)
    ap.add_argument('--checkpoint-minutes', type=float, default=5.0)
    ap.add_argument('--batch', type=int, default=256)
    ap.add_argument('--lr', type=float, default=0.005, help='learning rate of a new run')
    ap.add_argument('--lr-drop', type=float, default=0.3, help='factor of each step down')
    ap.add_argument('--patience', type=int, default=3,
                    help='checkpoints without a lower held-out loss before the rate steps down')
    ap.add_argument('--min-lr', type=float, default=1e-4)
    ap.add_argument('--threads', type=int, default=os.cpu_count())
    ap.add_argument('--seed', type=int, default=1)
    ap.add_argument('--heldout-limit', type=int, default=16384)
    args = ap.parse_args()

    torch.set_num_threads(args.threads)
    torch.manual_seed(args.seed)
    train = Records(record_paths(args.records))
    heldout = Records(record_paths([args.heldout]))
    if train.count == 0 or heldout.count == 0:
        sys.exit("no training or no held-out records")
    held_rows = heldout.rows(np.arange(min(heldout.count, args.heldout_limit)))
    print(f"{train.count} training positions in {len(train.files)} files, "
          f"{len(held_rows)} held-out positions", flush=True)

    net = Net()
    opt = torch.optim.SGD(net.parameters(), lr=args.lr, momentum=0.9, weight_decay=1e-4,
                          nesterov=True)
    state = {'seen': 0, 'epoch': 0, 'offset': 0, 'best_loss': float('inf'), 'bad': 0,
             'history': [], 'lr': args.lr}
    if os.path.exists(args.checkpoint):
        saved = torch.load(args.checkpoint)
        net.load_state_dict(saved['net'])
        opt.load_state_dict(saved['opt'])
        state = saved['state']
        print(f"resumed from {args.checkpoint}: {state['seen']} positions seen, "
              f"lr {state['lr']:g}, best held-out loss {state['best_loss']:.4f}", flush=True)
    elif not args.fresh:
        if not args.start:
            sys.exit("no checkpoint: give --start WEIGHTS or --fresh")
        load_weights(net, args.start)
        print(f"started from {args.start}", flush=True)
    for group in opt.param_groups:
        group['lr'] = state['lr']

    def order(epoch):
        return np.random.default_rng([args.seed, epoch]).permutation(train.count)

    def checkpoint():
        acc, loss = evaluate(net, held_rows, 512)
        improved = loss < state['best_loss'] - 1e-3
        if loss < state['best_loss']:
            state['best_loss'] = loss
            save_weights(net, args.best)
        state['bad'] = 0 if improved else state['bad'] + 1
        if state['bad'] >= args.patience and state['lr'] > args.min_lr:
            state['lr'] = max(state['lr'] * args.lr_drop, args.min_lr)
            state['bad'] = 0
            for group in opt.param_groups:
                group['lr'] = state['lr']
        state['history'].append((state['seen'], loss, acc, state['lr']))
        tmp = args.checkpoint + '.tmp'
        torch.save({'net': net.state_dict(), 'opt': opt.state_dict(), 'state': state}, tmp)
        os.replace(tmp, args.checkpoint)
        return acc, loss

    if not state['history']:
        # The starting point's own figures, so that --best only ever receives a better network.
        acc, loss = evaluate(net, held_rows, 512)
        state['best_loss'] = loss
        state['history'].append((0, loss, acc, state['lr']))
        print(f"start: held-out loss {loss:.4f}, top-1 {acc:.4f}", flush=True)

    perm = order(state['epoch'])
    started = last_save = time.time()
    seen_here = 0
    loss_avg = None
    net.train()
    while time.time() - started < args.minutes * 60:
        if state['offset'] + args.batch > train.count:
            state['epoch'] += 1
            state['offset'] = 0
            perm = order(state['epoch'])
        index = perm[state['offset']:state['offset'] + args.batch]
        state['offset'] += args.batch
        planes, moves = decode(train.rows(index))
        planes, moves = symmetry(planes, moves, int(index[0] % 8))
        loss = F.cross_entropy(net(planes), moves)
        opt.zero_grad()
        loss.backward()
        opt.step()
        state['seen'] += args.batch
        seen_here += args.batch
        loss_avg = loss.item() if loss_avg is None else 0.99 * loss_avg + 0.01 * loss.item()
        if time.time() - last_save > args.checkpoint_minutes * 60:
            rate = seen_here / (time.time() - started)
            acc, held_loss = checkpoint()
            last_save = time.time()
            print(f"{state['seen']} positions ({rate:.0f}/s), train loss {loss_avg:.3f}, "
                  f"held-out loss {held_loss:.4f}, top-1 {acc:.4f}, lr {state['lr']:g}",
                  flush=True)
    acc, held_loss = checkpoint()
    print(f"done: {state['seen']} positions, held-out loss {held_loss:.4f}, top-1 {acc:.4f}",
          flush=True)


if __name__ == '__main__':
    main()
