#!/usr/bin/env bash
# Sets up, builds, installs the plug-ins into ~/.vst3 and ~/.clap and starts the standalone program.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh
./scripts/build.sh

artefacts=build/processor/KelvarisLum_artefacts/Release
mkdir -p ~/.vst3 ~/.clap
rm -rf ~/.vst3/KelvarisLum.vst3
cp -r "$artefacts/VST3/KelvarisLum.vst3" ~/.vst3/
if [ -f build/clap/KelvarisLum.clap ]; then
    cp build/clap/KelvarisLum.clap ~/.clap/
fi
if [ -x "$artefacts/Standalone/KelvarisLum" ]; then
    exec "$artefacts/Standalone/KelvarisLum"
fi
echo "Plug-ins installed into ~/.vst3 and ~/.clap."
