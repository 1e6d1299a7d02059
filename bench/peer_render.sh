#!/bin/sh
# The peer engine's render world (see ../shared/peers/README.md), run in the same sitting as our
# benchmarks so the two are compared as ratios. Prints the peer's milliseconds per frame, or says
# why it could not run and gives the figure measured on this machine before, labelled as such.
# Usage: bench/peer_render.sh PEER_FOLDER RUNNER
peer="$1"
runner="$2"
reference="41-52 ms per frame (measured earlier on this machine, not in this sitting)"
if [ ! -d "$peer" ] || ! command -v "$runner" >/dev/null 2>&1; then
  echo "peer render: not run here (no $peer or no $runner); reference figure: $reference"
  exit 0
fi
copy=$(mktemp -d)
cp -r "$peer"/. "$copy"/
line=$(LIBGL_ALWAYS_SOFTWARE=1 timeout 300 xvfb-run -a -s '-screen 0 1280x720x24' "$runner" --path "$copy" 2>/dev/null |
       grep 'ms per frame')
rm -rf "$copy"
if [ -n "$line" ]; then echo "$line (this sitting)"; else echo "peer render: the run printed no figure; reference figure: $reference"; fi
