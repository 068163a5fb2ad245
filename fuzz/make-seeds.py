#!/usr/bin/env python3
"""Writes the small valid inputs the fuzz targets start from: presets/seeds/, state/seeds/,
controllerstate/seeds/, clapstate/seeds/, module/seeds/ and midi/seeds/, and the module fuzzer's
hand-laid regression scripts
(module/regressions/). Laid out here by hand, apart from the C++ code, so a seed that the
decoder refuses points at a disagreement. Run from anywhere; overwrites the seeds."""
import math
import pathlib
import struct
import zlib

here = pathlib.Path(__file__).resolve().parent

# Default normalized value of every parameter: (min, max, default, logarithmic).
LAYER = [(0, 1, 1, 1, False), (-60, 3, -6, -14, False), (25, 180, 52, 84, True),
         (0, 60, 36, 24, False), (2, 500, 45, 18, True), (0.1, 20, 0.5, 0.5, True),
         (0, 80, 0, 0, False), (35, 3000, 430, 110, True), (0.4, 3, 1, 1, False),
         (0, 100, 20, 42, False), (0.3, 25, 5, 5, True), (500, 14000, 6500, 6500, True),
         (0, 30, 7, 10, False), (150, 18000, 6000, 6000, True), (0, 3, 0, 0, False),
         (0, 30, 0, 0, False), (0, 360, 0, 0, False), (0, 1, 0, 0, False)]
MASTER = [(0, 18, 2, False), (500, 20000, 13000, True), (4, 16, 12, False),
          (0, 100, 0, False), (0, 100, 0, False), (0.15, 2.5, 0.7, True),
          (80, 1200, 240, True), (0, 100, 85, False), (0, 100, 60, False),
          (-36, 0, -4, False), (0, 1, 0, False), (-2, 2, 0, False), (0, 1, 0, False),
          (0, 1, 0, False), (0, 1, 0, False)]


def normalized(lo, hi, value, log):
    return math.log(value / lo) / math.log(hi / lo) if log else (value - lo) / (hi - lo)


DEFAULTS = ([normalized(lo, hi, a, log) for lo, hi, a, b, log in LAYER] +
            [normalized(lo, hi, b, log) for lo, hi, a, b, log in LAYER] +
            [normalized(lo, hi, d, log) for lo, hi, d, log in MASTER])
assert len(DEFAULTS) == 51


def preset(name, records):
    name = name.encode("utf-8")
    body = b"TARRABEL" + struct.pack("<III", 1, len(name), len(records)) + name
    body += b"".join(struct.pack("<Id", key, value) for key, value in records)
    return body + struct.pack("<I", zlib.crc32(body))


def state(values):
    return struct.pack("<III", 0x54524253, 1, len(values)) + struct.pack(f"<{len(values)}d", *values)


def write(folder, files):
    folder.mkdir(parents=True, exist_ok=True)
    for name, data in files.items():
        (folder / name).write_bytes(data)


every = list(enumerate(DEFAULTS[:47]))
write(here / "presets" / "seeds", {
    "default": preset("Kick", every),
    "utf8-name": preset("  Gr\u00fcne T\u00fcr \U0001F941 ", every),
    "one-record": preset("Sub", [(5, 0.25)]),
    "reversed-extremes": preset("Edge", [(k, float(k % 2)) for k in reversed(range(47))]),
})
write(here / "state" / "seeds", {
    "default": state(DEFAULTS),
    "empty": state([]),
    "forty": state(DEFAULTS[:40]) + struct.pack("<11d", *DEFAULTS[40:]),
    "limits": state([(-0.25, 1.5, 0.0, 1.0)[k % 4] for k in range(51)]),
})

def controller(preset_bytes):
    return struct.pack("<III", 0x54524243, 1, len(preset_bytes)) + preset_bytes


write(here / "clapstate" / "seeds", {
    "sound-only": state(DEFAULTS),
    "remembering-nothing": state(DEFAULTS) + controller(b""),
    "remembering-a-preset": state(DEFAULTS) + controller(preset("Kick", every)),
    "short-sound": state(DEFAULTS[:12]) + controller(preset("Sub", [(5, 0.25)])),
})



def controller_state(payload):
    return struct.pack("<III", 0x54524243, 1, len(payload)) + payload


write(here / "controllerstate" / "seeds", {
    "nothing-remembered": controller_state(b""),
    "empty": b"",
    "remembered": controller_state(preset("Kick", every)),
})

def chunk(kind, body):
    return kind + struct.pack(">I", len(body)) + body


def midi(fmt, division, tracks):
    head = chunk(b"MThd", struct.pack(">HHH", fmt, len(tracks), division))
    return head + b"".join(chunk(b"MTrk", t + b"\x00\xff\x2f\x00") for t in tracks)


TEMPO_120 = b"\x00\xff\x51\x03\x07\xa1\x20"
TEMPO_60_LATER = b"\x83\x60\xff\x51\x03\x0f\x42\x40"
write(here / "midi" / "seeds", {
    # running status, a note-off as velocity 0, a controller, system exclusive, text
    "format0": midi(0, 480, [b"\x00\x99\x24\x64\x83\x60\x24\x00\x00\x30\x40"
                             b"\x00\xb0\x07\x64\x00\xf0\x03\x01\x02\xf7"
                             b"\x00\xff\x01\x02hi"]),
    "format1-tempo": midi(1, 240, [TEMPO_120 + TEMPO_60_LATER,
                                   b"\x00\x90\x24\x5a\x81\x70\x90\x25\x5a"
                                   b"\x81\x70\x90\x26\x5a"]),
    "smpte": midi(0, 0xE728, [b"\x87\x68\x90\x28\x01"]),
})

# --- module/seeds/: host scripts for fuzz-module, one byte string of calls each ----------
# Each call is its number (FuzzModule.cpp, Session::step) and the bytes it reads, in order.
def u16(n):
    return [n & 0xFF, n >> 8]


def setup(rate=1, block=0, size=0):  # 48000 Hz, 512, 32-bit
    return [0, rate, block, size]


def on():
    return [1, 1, 2, 1]


def point(offset, param, value):
    return [3, offset, param, value]


def note(offset, pitch, velocity=199):
    return [4, offset, 1, pitch, velocity, 1]


def block(length):
    return [5] + u16(length)


def view(slot=0):
    return [19, slot, 0]


def attach(slot=0, menus_at_once=False):
    return [20, slot, 1, 1, 1, 1] + ([1, 0] if menus_at_once else [0]) + [1, 0]


def mouse(kind, row, slot=0, shift=0):
    at = [0, row, 0, 0] if kind in (0, 1, 3, 4) else []  # down, move, double-click, wheel
    return [24, slot, kind] + at + ([shift] if kind == 1 else [])


def area(kind, index, slot=0):
    return [24, slot, kind, 1, index, 0, 0]


def poll(slot=0):
    return [25, slot]


def paint(slot=0):
    return [26, slot] + u16(1040) + u16(780)


def answer_menu(index, slot=0):
    return [27, slot, index]


def answer_dialog(name, content=None, slot=0):
    tail = [] if content is None else [1] + u16(len(content)) + list(content)
    return [28, slot, 0, name] + tail


ROUND_TRIPS = [29]
SAVE_STATE = [8, 0]
user_preset = preset("Seeded", [(k, v) for k, v in every if k % 3 == 0])
write(here / "module" / "seeds", {
    "daw-session": bytes(setup() + on() + note(0, 12) + point(3, 2, 150) + block(512) +
                         view() + attach() + poll() + paint() + mouse(0, 3) + mouse(1, 3) +
                         block(256) + mouse(2, 3) + poll() + note(10, 0, 60) + block(512) +
                         SAVE_STATE + ROUND_TRIPS + [21, 0] + block(64)),
    "editor-menus": bytes(setup(0, 6, 1) + on() + view() + attach() + mouse(0, 0) +
                          answer_menu(2) + area(0, 0) + answer_menu(5) + area(0, 3) +
                          answer_dialog(0) + area(0, 4) + answer_dialog(1, user_preset) +
                          poll() + paint() + [16, 0, 9] + block(512) + ROUND_TRIPS),
    "menus-at-once": bytes(setup() + on() + view() + attach(menus_at_once=True) + mouse(0, 0) +
                           area(0, 0) + mouse(0, 46) + block(512) + poll() + paint()),
    "hostile-blocks": bytes(setup(0, 4, 1) + on() +
                            # 128 samples, 64-bit, a stereo bus; two queues out of order,
                            # note-ons past the block, a playing transport.
                            [6, 9, 1, 3, 2, 48, 3, 100, 120, 3, 0, 245, 50, 2, 36, 2, 0, 199,
                             80, 2, 0, 0, 245, 0, 0, 1, 199, 100, 0, 1, 0, 240, 0, 0, 1, 100,
                             100, 1, 0, 1, 1, 1] + [6, 1, 0, 3, 0, 0, 0, 0, 1, 1, 1]),
    "states": bytes(setup() + on() + point(0, 48, 150) + block(32) + SAVE_STATE +
                    [8, 1, 1, 200, 0] + [8, 1, 2, 20, 0, 7] + [14, 0] + [13, 0, 1] +
                    [12, 5, 1, 10, 0, 1] + list(b"12.5 ms") + ROUND_TRIPS),
})

# A knob held while a factory preset is loaded through the controller: once two beginEdit
# calls of the same parameter reached the host.
write(here / "module" / "regressions", {
    "preset-loaded-during-a-drag": bytes(setup() + on() + view() + attach() + mouse(0, 3) +
                                         [16, 0, 9] + mouse(1, 3) + mouse(2, 3)),
})
