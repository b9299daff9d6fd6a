#!/usr/bin/env python3
"""Write small valid seed files for the fuzz targets of tests/fuzz.

    tools/gen_fuzz_seeds.py OUTDIR

makes OUTDIR/<target>/ for every target with a handful of well-formed inputs
of the kind that target reads: bitmaps of every bit depth, RLE4 and RLE8,
bit fields, bottom-up and top-down; WAVE files of 8 and 16 bits, mono and
stereo; sound packs of several entries; a pack with one entry long enough to
be streamed; graphics packs of several entries; MIDI files of format 0, 1
and SMPTE timing with running status; Shift-JIS texts for the layout;
one-integer and save-directory texts; PNG images of every colour type,
palette and grey at low depths, 16-bit samples, tRNS and an interlaced one. Everything is made here from code, so
the seeds' origin is plain.
"""
import os
import struct
import sys
import zlib


def bmp(width, height, bits, rows, palette=None, compression=0, masks=None, top_down=False, image=None):
    """A BMP file. rows: list of bytes per row (unpadded), bottom row first
    unless top_down. image: the raw pixel bytes (for RLE) instead of rows."""
    if image is None:
        stride = (width * bits + 31) // 32 * 4
        image = b"".join(r.ljust(stride, b"\0") for r in rows)
    palette = palette or []
    header_size = 40
    extra = b""
    if masks:
        extra = b"".join(struct.pack("<I", m) for m in masks)
    offset = 14 + header_size + len(extra) + 4 * len(palette)
    info = struct.pack("<IiiHHIIiiII", header_size, width, -height if top_down else height, 1, bits,
                       compression, len(image), 2835, 2835, len(palette), 0)
    pal = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
    body = info + extra + pal + image
    return b"BM" + struct.pack("<IHHI", 14 + len(body), 0, 0, offset) + body


def bitmaps():
    grey = [(i * 17, i * 17, i * 17) for i in range(16)]
    out = {}
    out["1bpp.bmp"] = bmp(9, 3, 1, [bytes([0b10101010, 0b10000000])] * 3, palette=[(0, 0, 0), (255, 255, 255)])
    out["4bpp.bmp"] = bmp(5, 4, 4, [bytes([0x01, 0x23, 0x40])] * 4, palette=grey)
    out["8bpp_topdown.bmp"] = bmp(4, 3, 8, [bytes([0, 1, 2, 3])] * 3, palette=grey, top_down=True)
    px565 = b"".join(struct.pack("<H", v) for v in (0xF800, 0x07E0, 0x001F))
    out["16bpp_bitfields.bmp"] = bmp(3, 2, 16, [px565] * 2, compression=3, masks=(0xF800, 0x07E0, 0x001F))
    px555 = b"".join(struct.pack("<H", v) for v in (0x7C00, 0x03E0, 0x001F, 0))
    out["16bpp_555.bmp"] = bmp(4, 2, 16, [px555] * 2)
    out["24bpp.bmp"] = bmp(3, 3, 24, [bytes([0, 0, 255, 0, 255, 0, 255, 0, 0])] * 3)
    out["32bpp.bmp"] = bmp(2, 2, 32, [bytes([1, 2, 3, 0, 4, 5, 6, 0])] * 2)
    # RLE8: a run, a literal, end of line, a delta, end of bitmap.
    rle8 = bytes([3, 1, 0, 3, 2, 3, 4, 0, 0, 0, 0, 2, 1, 0, 2, 5, 0, 1])
    out["rle8.bmp"] = bmp(6, 3, 8, None, palette=grey, compression=1, image=rle8)
    rle4 = bytes([4, 0x12, 0, 4, 0x34, 0x56, 0, 0, 3, 0x77, 0, 1])
    out["rle4.bmp"] = bmp(6, 2, 4, None, palette=grey, compression=2, image=rle4)
    return out


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(width, height, colour_type, depth, samples, palette=None, trns=None, interlaced=False):
    """A PNG file. samples: one list of channel values per row (palette:
    indices), packed at depth, every row with filter 0; interlaced: Adam7."""
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour_type]

    def pack(values):
        if depth == 16:
            return b"".join(struct.pack(">H", v) for v in values)
        if depth == 8:
            return bytes(values)
        out, bits, acc = bytearray(), 0, 0
        for v in values:
            acc = (acc << depth) | v
            bits += depth
            if bits == 8:
                out.append(acc)
                bits, acc = 0, 0
        if bits:
            out.append(acc << (8 - bits))
        return bytes(out)

    raw = b""
    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
    for (x0, y0, dx, dy) in (passes if interlaced else [(0, 0, 1, 1)]):
        for y in range(y0, height, dy):
            row = []
            for x in range(x0, width, dx):
                row += samples[y][x * channels:(x + 1) * channels]
            if row:
                raw += b"\0" + pack(row)
    body = png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 1 if interlaced else 0))
    if palette:
        body += png_chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    if trns is not None:
        body += png_chunk(b"tRNS", trns)
    body += png_chunk(b"IDAT", zlib.compress(raw)) + png_chunk(b"IEND", b"")
    return b"\x89PNG\r\n\x1a\n" + body


def pngs():
    out = {}
    out["palette2_trns.png"] = png(5, 3, 3, 2, [[(x + y) % 4 for x in range(5)] for y in range(3)],
                                   palette=[(0, 0, 0), (255, 0, 0), (0, 255, 0), (0, 0, 255)], trns=bytes([0, 127]))
    out["grey1.png"] = png(9, 2, 0, 1, [[x & 1 for x in range(9)]] * 2)
    out["grey16_trns.png"] = png(3, 2, 0, 16, [[0, 257 * 40, 65535]] * 2, trns=struct.pack(">H", 257 * 40))
    out["grey_alpha8.png"] = png(2, 2, 4, 8, [[10, 0, 200, 255]] * 2)
    out["rgb16.png"] = png(2, 2, 2, 16, [[65535, 0, 0, 0, 65535, 0]] * 2)
    rgba_rows = [sum(([x * 28, y * 28, 99, (x * y * 3) & 255] for x in range(9)), []) for y in range(9)]
    out["rgba8_interlaced.png"] = png(9, 9, 6, 8, rgba_rows, interlaced=True)
    return out


def wave(channels, rate, bits, frames):
    align = channels * bits // 8
    if bits == 8:
        data = bytes((128 + (i * 7 % 100) - 50) & 0xFF for i in range(frames * channels))
    else:
        data = b"".join(struct.pack("<h", (i * 997) % 20000 - 10000) for i in range(frames * channels))
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * align, align, bits)
    chunks = b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    if len(data) & 1:
        chunks += b"\0"
    return b"RIFF" + struct.pack("<I", 4 + len(chunks)) + b"WAVE" + chunks


def waves():
    return {
        "m8.wav": wave(1, 8000, 8, 40),
        "s8.wav": wave(2, 11025, 8, 30),
        "m16.wav": wave(1, 22050, 16, 25),
        "s16.wav": wave(2, 44100, 16, 20),
    }


def pack_entry(name, wav):
    """A sound-pack entry from a WAVE image: D, the name with its NUL, F, format, data."""
    fmt_size = struct.unpack_from("<I", wav, 16)[0]
    fmt = wav[20:20 + fmt_size] + b"\0\0"  # the stored format record carries cbSize
    data_at = 20 + fmt_size
    data_size = struct.unpack_from("<I", wav, data_at + 4)[0]
    data = wav[data_at + 8:data_at + 8 + data_size]
    return struct.pack("<I", len(data)) + name.encode() + b"\0" + struct.pack("<I", len(fmt)) + fmt + data


def sound_packs():
    w = waves()
    return {
        "three.dat": pack_entry("A.WAV", w["m16.wav"]) + pack_entry("B.WAV", w["s8.wav"]) +
        pack_entry("C.WAV", w["m8.wav"]),
        "one.dat": pack_entry("B.WAV", w["s16.wav"]),
    }


def stream_packs():
    # 6 seconds of 8-bit mono at 2000 Hz: long enough to be streamed (5 s or more).
    # The last four bytes are read by the target as the loop offset.
    long_wave = wave(1, 2000, 8, 12000)
    entry = pack_entry("A.WAV", long_wave)
    short = pack_entry("A.WAV", wave(1, 2000, 8, 2000))
    return {"stream.dat": entry, "short.dat": short,
            "stream_loop.dat": pack_entry("B.WAV", wave(1, 8000, 8, 10)) + entry}


def graphics_packs():
    def entry(name, w, h, seed):
        px = b"".join(struct.pack("<H", (seed * 131 + i * 977) & 0x7FFF) for i in range(w * h))
        return struct.pack("<HH", w, h) + name.encode() + b"\0" + px
    return {"two.pak": entry("A.BMP", 2, 2, 1) + entry("B.BMP", 1, 1, 2),
            "three.pak": entry("B.BMP", 3, 2, 3) + entry("C.BMP", 4, 1, 4) + entry("A.BMP", 5, 3, 5),
            "black.pak": struct.pack("<HH", 2, 1) + b"A.BMP\0" + b"\0\0\x01\x00"}


def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, 0x80 | (n & 0x7F))
        n >>= 7
    return bytes(out)


def midi_track(events):
    body = b"".join(vlq(dt) + ev for dt, ev in events) + vlq(0) + b"\xFF\x2F\x00"
    return b"MTrk" + struct.pack(">I", len(body)) + body


def midis():
    tempo = (0, b"\xFF\x51\x03\x07\xA1\x20")  # 500 000 us a quarter note
    notes = [(0, b"\xC0\x00"), (0, b"\x90\x3C\x64"), (96, b"\x80\x3C\x40"), (0, b"\x90\x40\x64"),
             (0, b"\x40\x64"), (96, b"\x40\x00"), (0, b"\xB0\x07\x64"), (0, b"\xE0\x00\x40")]
    fmt0 = b"MThd" + struct.pack(">IHHH", 6, 0, 1, 96) + midi_track([tempo] + notes)
    drums = [(0, b"\x99\x24\x70"), (48, b"\x89\x24\x00"), (0, b"\x99\x26\x70"), (48, b"\x89\x26\x00")]
    fmt1 = (b"MThd" + struct.pack(">IHHH", 6, 1, 3, 96) + midi_track([tempo]) + midi_track(notes) +
            midi_track(drums))
    smpte = b"MThd" + struct.pack(">IHHH", 6, 0, 1, 0xE728) + midi_track(notes)
    sysex = b"MThd" + struct.pack(">IHHH", 6, 0, 1, 96) + midi_track([tempo, (0, b"\xF0\x02\x7E\xF7")] + notes)
    cut = b"MThd" + struct.pack(">IHHH", 6, 0, 1, 96) + midi_track([tempo] + notes)[:-5]
    rmid = b"RIFF" + struct.pack("<I", 12 + len(fmt0)) + b"RMIDdata" + struct.pack("<I", len(fmt0)) + fmt0
    return {"format0.mid": fmt0, "format1.mid": fmt1, "smpte.mid": smpte, "sysex.mid": sysex,
            "cut.mid": cut, "rmid.rmi": rmid}


def texts():
    # Two control bytes (flags, right edge), then Shift-JIS text.
    def sjis(text):
        return text.encode("cp932")
    return {"plain.txt": b"\x00\x59" + sjis("風鈴くじ、大吉。\n願い事は叶う"),
            "shadow.txt": b"\x83\xD9" + sjis("「ABC」とテキスト、表示。"),
            "narrow.txt": b"\x10\x05" + sjis("一二三四五六七八九十"),
            "lead_at_end.txt": b"\x00\x59abc\x81"}


def small_files():
    return {"int.txt": b"12345\n", "negative.txt": b"  -7", "big.txt": b"99999999999999999999",
            "dir.txt": b"/tmp/\n", "dir_crlf.txt": b"saves\\\r\n"}


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: gen_fuzz_seeds.py OUTDIR")
    out = sys.argv[1]
    kinds = {
        "fuzz_bitmap": {**bitmaps(), **pngs()},
        "fuzz_wave": waves(),
        "fuzz_sound_pack": sound_packs(),
        "fuzz_stream": stream_packs(),
        "fuzz_small_files": small_files(),
        "fuzz_graphics_pack": graphics_packs(),
        "fuzz_midi": midis(),
        "fuzz_text_layout": texts(),
    }
    kinds["fuzz_decoders"] = {**bitmaps(), **waves()}
    for target, files in kinds.items():
        folder = os.path.join(out, target)
        os.makedirs(folder, exist_ok=True)
        for name, data in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
    print(f"gen_fuzz_seeds: {sum(len(v) for v in kinds.values())} seeds in {len(kinds)} folders under {out}")


if __name__ == "__main__":
    main()
