#!/usr/bin/env bash
# Installs the Debian packages that are missing, with apt-get (through sudo unless run as root):
#   scripts/setup.sh build   what building and running the effect needs (scripts/packages.txt)
#   scripts/setup.sh [all]   that and what only the tests need (scripts/test-packages.txt)
set -euo pipefail
cd "$(dirname "$0")/.."

case "${1:-all}" in
    build) lists=(scripts/packages.txt) ;;
    all) lists=(scripts/packages.txt scripts/test-packages.txt) ;;
    *) echo "usage: $0 [build|all]"; exit 2 ;;
esac

mapfile -t wanted < <(cat "${lists[@]}" | grep -v '^\s*#' | sed '/^\s*$/d')
missing=()
for package in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=""
    [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
    $sudo_cmd apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
