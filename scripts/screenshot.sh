#!/usr/bin/env bash
# Makes the README's picture of the program: starts the built standalone program on a virtual
# display (Xvfb) with a settings file of its own (a few nodes, the note grid on, pink noise
# through ALSA's null device), waits until the spectrum has settled and writes the window's
# pixels to docs/kelvaris-lum-editor.png (or the file given).
#   scripts/screenshot.sh [output.png]
# Needs the program (scripts/build.sh deliverables) and Xvfb, xwininfo and ImageMagick's import
# (scripts/test-packages.txt).
set -euo pipefail
cd "$(dirname "$0")/.."

output=$(realpath -m "${1:-docs/kelvaris-lum-editor.png}")
program=${KELVARIS_PROGRAM:-$(pwd)/build/processor/KelvarisLum_artefacts/Release/Standalone/KelvarisLum}

for tool in Xvfb xwininfo import perl; do
    command -v "$tool" > /dev/null || { echo "screenshot.sh: $tool is missing (scripts/setup.sh all installs it)" >&2; exit 1; }
done

[ -x "$program" ] || { echo "screenshot.sh: build the program first: scripts/build.sh deliverables" >&2; exit 1; }

# A display of its own, whatever DISPLAY says, so that no other window covers the program's.
source scripts/virtual-display.sh
unset DISPLAY
start_virtual_display 120

work=$(mktemp -d)
program_pid=""
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2> /dev/null || true
    kill "$virtual_display_pid" 2> /dev/null || true
    rm -rf "$work" "$virtual_display_ready"
}
trap cleanup EXIT

# A home of its own: the user's settings stay untouched, and the program plays into ALSA's null
# device, which takes the output and gives silence as the input, paced in real time.
home=$work/home
mkdir -p "$home/.Kelvaris-LUM"
cat > "$home/.asoundrc" << 'EOF'
pcm.!default { type plug slave.pcm "null" }
EOF

# The effect's state block (magic, length, the XML text, a zero byte) as the framework keeps it
# in the settings file: its byte count, ".", then its own base64 form (6-bit groups taken from
# the lowest bit up, in the alphabet below).
state_xml='<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS selectedNode="2"><PARAM id="noteSnap" value="1.0"/><PARAM id="mode" value="1.0"/><PARAM id="rootNote" value="9.0"/><PARAM id="noise" value="1.0"/><PARAM id="globalGainDb" value="18.0"/><PARAM id="noteGridFilter" value="4.0"/><PARAM id="freqSpread" value="0.12"/><PARAM id="steepness" value="0.7"/><PARAM id="resonance" value="0.6"/><Nodes><Node index="0" frequencyHz="110.0" gainDb="4.0"/><Node index="1" frequencyHz="220.0" gainDb="9.0"/><Node index="2" frequencyHz="440.0" gainDb="12.0"/><Node index="3" frequencyHz="659.2551" gainDb="3.0"/><Node index="4" frequencyHz="1318.51" gainDb="-4.0"/><Node index="5" frequencyHz="2637.02" gainDb="-8.0"/><Node index="6" frequencyHz="5274.04" gainDb="-12.0"/></Nodes></PARAMETERS>'

filter_state=$(STATE_XML="$state_xml" perl -e '
    my $xml = $ENV{STATE_XML};
    my $block = pack ("V", 0x21324356) . pack ("V", length ($xml)) . $xml . "\0";
    my $alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
    my $bits = unpack ("b*", $block);
    my $text = length ($block) . ".";
    for (my $i = 0; $i < length ($bits); $i += 6) {
        my $group = substr ($bits, $i, 6);
        $group .= "0" x (6 - length ($group));
        $text .= substr ($alphabet, oct ("0b" . reverse ($group)), 1);
    }
    print $text;')

cat > "$home/.Kelvaris-LUM/Kelvaris-LUM.settings" << EOF
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="filterState" val="$filter_state"/>
  <VALUE name="windowX" val="0"/>
  <VALUE name="windowY" val="0"/>
</PROPERTIES>
EOF

HOME=$home "$program" > "$work/program.log" 2>&1 &
program_pid=$!

window=""
for _ in $(seq 1 100); do
    window=$(xwininfo -root -tree 2> /dev/null | awk '/"Kelvaris-LUM": \("Kelvaris-LUM"/ { print $1; exit }')
    [ -n "$window" ] && break
    kill -0 "$program_pid" 2> /dev/null || { cat "$work/program.log" >&2; exit 1; }
    sleep 0.1
done

[ -n "$window" ] || { echo "screenshot.sh: the program's window did not appear" >&2; exit 1; }

# The analysers smooth over a few frames: a few seconds give the spectrum its steady shape.
sleep 4
mkdir -p "$(dirname "$output")"
import -window "$window" "$output"
echo "$output"
