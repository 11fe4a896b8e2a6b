#!/usr/bin/env bash
# Installs what building and running need, builds the VST3, the CLAP plug-in and the standalone
# program (none of the tests), installs the plug-ins into ~/.vst3 and ~/.clap and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."

artefacts=build/processor/KelvarisLum_artefacts/Release
program=$(pwd)/$artefacts/Standalone/KelvarisLum

# The program's window needs a display: say so before the build rather than after it (the
# program says it again when it starts). The plug-ins are built and installed all the same.
if [ -z "${DISPLAY:-}" ]; then
    echo "Kelvaris-LUM: no display to open the window on (DISPLAY is not set). Start it in a desktop session, or under a virtual display: xvfb-run -a $program" >&2
fi

./scripts/setup.sh build
./scripts/build.sh deliverables

mkdir -p ~/.vst3 ~/.clap
rm -rf ~/.vst3/KelvarisLum.vst3
cp -r "$artefacts/VST3/KelvarisLum.vst3" ~/.vst3/
if [ -f build/clap/KelvarisLum.clap ]; then
    cp build/clap/KelvarisLum.clap ~/.clap/
fi
echo "Plug-ins installed into ~/.vst3 and ~/.clap."

if [ -x "$program" ]; then
    exec "$program"
fi
