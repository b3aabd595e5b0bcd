#!/usr/bin/env bash
# The default skin's backgrounds: the gold rim runs unbroken along the window's bottom edge and
# along the top of the title band, also beneath the outline's one-pixel slivers.
SKIN=$(readlink -f "$(dirname "$0")/../../resources/skin/FTP")
source "$(dirname "$0")/lib.bash"

for file in FTP_KAVRA_001b.bmp FTP_KAVRA_002b.bmp; do
    python3 - "$SKIN/$file" <<'PY' || fail "$file: the rim is broken"
import struct, sys
data = open(sys.argv[1], "rb").read()
offset, = struct.unpack_from("<I", data, 10)
width, height = struct.unpack_from("<ii", data, 18)
bits, = struct.unpack_from("<H", data, 28)
assert (width, height, bits) == (696, 600, 24), (width, height, bits)
stride = (width * 3 + 3) // 4 * 4
def pixel(x, y):  # rows stored bottom-up, bytes B G R
    b, g, r = data[offset + (height - 1 - y) * stride + x * 3:][:3]
    return r, g, b
gold = (0xD8, 0xB0, 0x5A)
bad = []
# The bottom row, between the outline's corners, and the row below it inside.
bad += [("bottom", x) for x in range(8, 688) if pixel(x, 599) != gold]
bad += [("above the bottom", x) for x in range(8, 688) if pixel(x, 598) == gold]
# The top of the title band right of the tab: one line, beneath the slivers too.
bad += [("band top", x) for x in range(200, 692) if pixel(x, 11) != gold]
bad += [("below the band top", x) for x in range(200, 690) if pixel(x, 12) == gold]
if bad:
    print(sys.argv[1], bad[:10], file=sys.stderr)
    sys.exit(1)
PY
done
echo "skin_rim.sh: ok"
