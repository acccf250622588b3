#!/usr/bin/python3
"""Judges what screenshot_samples wrote with the host's PNG readers: pngcheck
must accept every file, PIL must read it as an 8-bit palette image of the
size the program captured, showing what the windows showed.
Usage: check-screenshots.py FOLDER"""
import struct
import subprocess
import sys
from pathlib import Path

from PIL import Image

FILL = (0, 128, 255)
RED = (255, 0, 0)
folder = Path(sys.argv[1])
failures = []


def fail(message):
    failures.append(message)
    print("FAIL:", message)


def chunks(data):
    at = 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        yield kind.decode(), length
        at += 12 + length


def near(colour, wanted, slack=0):
    return all(abs(a - b) <= slack for a, b in zip(colour, wanted))


def read(name, width, height):
    path = folder / name
    check = subprocess.run(["pngcheck", "-q", str(path)], capture_output=True, text=True)
    if check.returncode != 0:
        fail(f"pngcheck rejects {name}: {check.stdout}{check.stderr}")
    data = path.read_bytes()
    kinds = [kind for kind, _ in chunks(data)]
    if kinds[:2] != ["IHDR", "PLTE"] or kinds[-1] != "IEND" or set(kinds[2:-1]) != {"IDAT"}:
        fail(f"{name} has the chunks {kinds}")
    image = Image.open(path)
    image.load()
    if image.mode != "P" or image.size != (width, height):
        fail(f"{name} is {image.mode} {image.size}, not P ({width}, {height})")
    if len(image.getpalette()) != 256 * 3:
        fail(f"{name}: the palette has {len(image.getpalette()) // 3} entries")
    return image.convert("RGB")


facts = {}
for line in (folder / "facts.txt").read_text().splitlines():
    name, *rest = line.split()
    facts[name] = rest
screen = tuple(int(v) for v in facts.pop("screen"))
sizes = {name: (int(w), int(h)) for name, (w, h, *_) in facts.items()}

# The foreground window alone, the size of the window, the focus frame drawn.
if sizes["foreground.png"] != (300, 200):
    fail(f"foreground.png captured {sizes['foreground.png']} of a 300 x 200 window")
image = read("foreground.png", *sizes["foreground.png"])
for point in [(50, 40), (51, 41), (99, 79), (98, 78), (75, 40), (50, 60)]:
    if image.getpixel(point) != RED:
        fail(f"foreground.png at {point} is {image.getpixel(point)}, not the frame's red")
for point in [(52, 42), (97, 77), (10, 10), (299, 199), (49, 39)]:
    if image.getpixel(point) != FILL:
        fail(f"foreground.png at {point} is {image.getpixel(point)}, not the window's colour")

# The program's windows widened to the whole screen; the window where it stands.
if sizes["own-windows.png"] != screen:
    fail(f"own-windows.png captured {sizes['own-windows.png']}, not the screen {screen}")
image = read("own-windows.png", *screen)
for point in [(50, 60), (349, 259), (200, 160)]:
    if image.getpixel(point) != FILL:
        fail(f"own-windows.png at {point} is {image.getpixel(point)}, not the window's colour")

# 4096 colours reduced to 256 that stay close to every pixel.
image = read("gradient.png", 64, 64)
worst = max(
    max(abs(a - b) for a, b in zip(image.getpixel((x, y)), (x * 4 % 256, y * 4 % 256, (x + y) * 2 % 256)))
    for x in range(64) for y in range(64))
if worst > 24:
    fail(f"gradient.png: a pixel is {worst} away from its colour")
if len(set(image.getdata())) < 200:
    fail(f"gradient.png uses only {len(set(image.getdata()))} colours")

# A window larger than the screen: all of it alone, the screen when widened.
width, height = screen[0] + 400, screen[1] + 300
if sizes["larger-than-screen.png"] != (width, height):
    fail(f"larger-than-screen.png captured {sizes['larger-than-screen.png']}")
image = read("larger-than-screen.png", width, height)
if image.getpixel((150, 150)) != FILL:
    fail("larger-than-screen.png does not show the window")
if sizes["larger-than-screen-own.png"] != screen:
    fail(f"larger-than-screen-own.png captured {sizes['larger-than-screen-own.png']}")
read("larger-than-screen-own.png", *screen)

# A row of 5 pixels in a stride of 8: the padding is not in the image.
image = read("narrow.png", 5, 3)
if set(image.getdata()) != {FILL}:
    fail(f"narrow.png holds {set(image.getdata())}")

# No window of the program: the desktop.
if sizes["no-window.png"] != screen:
    fail(f"no-window.png captured {sizes['no-window.png']}, not the screen {screen}")
read("no-window.png", *screen)

attachment = folder / "temp" / "Screenshot.png"
if not attachment.is_file():
    fail("no Screenshot.png in the temporary folder")
else:
    read("temp/Screenshot.png", *screen)

# Several image data chunks, all but the last exactly 262143 bytes long.
data = (folder / "noise.png").read_bytes()
lengths = [length for kind, length in chunks(data) if kind == "IDAT"]
if len(lengths) < 2 or any(length != 262143 for length in lengths[:-1]) or not 0 < lengths[-1] <= 262143:
    fail(f"noise.png has IDAT chunks of {lengths}")
image = Image.open(folder / "noise.png")
state, expected = 12345, bytearray()
for _ in range(700 * 800):
    state = (state * 1103515245 + 12345) & 0xFFFFFFFF
    expected.append((state >> 16) & 0xFF)
read("noise.png", 700, 800)
if image.tobytes() != bytes(expected):
    fail("noise.png does not decode to the indices written")
palette = image.getpalette()
if palette[:6] != [0, 255, 0, 1, 254, 0] or palette[-3:] != [255, 0, 127]:
    fail(f"noise.png's palette starts {palette[:6]} and ends {palette[-3:]}")

print("check-screenshots:", "FAILED" if failures else "all samples pass")
sys.exit(1 if failures else 0)
