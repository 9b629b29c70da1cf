#!/usr/bin/env python3
"""Recordings for sound-check's tests, made from a timeline as a device and
its faults would make them (python's standard library only).

  recording.py remove LOG OUT N        change N (from 0) of LOG taken out: the
                                       speaker off for its time instead
  recording.py retune LOG OUT N DIVISOR
                                       change N at another pitch
  recording.py move LOG OUT N MS       change N and those after it up to the
                                       next silence MS later (the one before
                                       held as long)
  recording.py wav IN OUT [--gain G] [--noise RMS] [--click SECONDS LEVEL]...
                                       IN's samples times G, with white noise of
                                       RMS and a click (three samples of LEVEL,
                                       the middle one the other way) at each
                                       SECONDS, as a plain 16-bit WAV
  recording.py at LOG N                the time of change N, in seconds

LOG lines are clock,divisor (1193182 clocks a second, divisor 0: stopped).
"""
import random
import struct
import sys
import wave

CLOCKS_PER_SECOND = 1193182


def read_log(path):
    with open(path) as f:
        return [tuple(int(v) for v in line.split(',')) for line in f if line.strip()]


def write_log(path, changes):
    with open(path, 'w') as f:
        for at, divisor in changes:
            f.write('%d,%d\n' % (at, divisor))


def read_wav(path):
    """Mono 16-bit PCM samples of a RIFF WAV, plain or WAVE_FORMAT_EXTENSIBLE."""
    data = open(path, 'rb').read()
    if data[:4] != b'RIFF' or data[8:12] != b'WAVE':
        sys.exit('%s: not a WAV file' % path)
    pos, rate, samples = 12, None, None
    while pos + 8 <= len(data):
        kind, size = data[pos:pos + 4], struct.unpack('<I', data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if kind == b'fmt ':
            channels, rate = struct.unpack('<HI', body[2:8])
            bits = struct.unpack('<H', body[14:16])[0]
            if channels != 1 or bits != 16:
                sys.exit('%s: not mono 16-bit' % path)
        elif kind == b'data':
            samples = list(struct.unpack('<%dh' % (size // 2), body[:size // 2 * 2]))
        pos += 8 + size + (size & 1)
    if rate is None or samples is None:
        sys.exit('%s: no format or no samples' % path)
    return rate, samples


def main(args):
    command = args[0] if args else ''
    if command == 'at':
        print('%.6f' % (read_log(args[1])[int(args[2])][0] / CLOCKS_PER_SECOND))
    elif command == 'remove':
        changes = read_log(args[1])
        n = int(args[3])
        changes[n] = (changes[n][0], 0)
        write_log(args[2], changes)
    elif command == 'retune':
        changes = read_log(args[1])
        n = int(args[3])
        changes[n] = (changes[n][0], int(args[4]))
        write_log(args[2], changes)
    elif command == 'move':
        changes = read_log(args[1])
        n, by = int(args[3]), round(float(args[4]) * CLOCKS_PER_SECOND / 1000)
        last = n
        while last + 1 < len(changes) and changes[last][1] != 0:
            last += 1
        for k in range(n, last + 1):
            changes[k] = (changes[k][0] + by, changes[k][1])
        write_log(args[2], changes)
    elif command == 'wav':
        rate, samples = read_wav(args[1])
        gain, noise, clicks = 1.0, 0.0, []
        rest = args[3:]
        while rest:
            if rest[0] == '--gain':
                gain, rest = float(rest[1]), rest[2:]
            elif rest[0] == '--noise':
                noise, rest = float(rest[1]), rest[2:]
            elif rest[0] == '--click':
                clicks.append((float(rest[1]), float(rest[2])))
                rest = rest[3:]
            else:
                sys.exit('recording.py wav: no option %s' % rest[0])
        noise_of = random.Random(1).gauss
        out = [s / 32768 * gain + noise_of(0, noise) for s in samples]
        for at, level in clicks:
            k = round(at * rate)
            for i, v in ((k - 1, level), (k, -level), (k + 1, level)):
                out[i] += v
        pcm = [max(-32768, min(32767, round(v * 32768))) for v in out]
        with wave.open(args[2], 'wb') as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(rate)
            w.writeframes(struct.pack('<%dh' % len(pcm), *pcm))
    else:
        sys.exit(__doc__)


if __name__ == '__main__':
    main(sys.argv[1:])
