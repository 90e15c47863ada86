#!/usr/bin/env bash
# Installs the Debian packages Bramblix needs to build, run and test. Only missing packages are
# installed; uses sudo when not root; never asks questions.
# Usage: tools/install-deps.sh [build|test|tools]   (test and tools add their extras on top of build)
set -euo pipefail

build_pkgs=(build-essential cmake pkg-config git
  libsdl2-dev libsdl2-ttf-dev libbox2d-dev libstb-dev libdeflate-dev zlib1g-dev nlohmann-json3-dev
  fonts-dejavu-core)
# Only the content generators in tools/ need these; the game builds from the committed files without them.
tool_pkgs=(libvorbis-dev librsvg2-bin)
test_pkgs=(libgtest-dev libgmock-dev googletest libbenchmark-dev
  mono-mcs mono-runtime libmono-system-runtime-serialization4.0-cil
  clang libclang-rt-14-dev xvfb xauth
  python3)  # the content formatter (tools/contentfmt), which a content test runs

want=("${build_pkgs[@]}")
if [[ "${1:-build}" == "test" ]]; then want+=("${test_pkgs[@]}"); fi
if [[ "${1:-build}" == "tools" ]]; then want+=("${tool_pkgs[@]}"); fi

missing=()
for p in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo -n); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
