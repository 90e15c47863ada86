#!/usr/bin/env bash
# Installs this build into a throwaway prefix, runs the installed game from an unrelated working directory
# and checks it used the installed content; then builds the .deb and reads its file list and dependencies.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# The game keeps decoded pictures in the user's cache folder, one set per install path: this one's goes away with it.
export XDG_CACHE_HOME="$work/cache"

prefix="$work/prefix with space"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }
for f in bin/bramblix share/bramblix/content/catalog.json share/applications/io.bramblix.Bramblix.desktop \
         share/metainfo/io.bramblix.Bramblix.metainfo.xml share/icons/hicolor/48x48/apps/io.bramblix.Bramblix.png \
         share/icons/hicolor/256x256/apps/io.bramblix.Bramblix.png share/icons/hicolor/scalable/apps/io.bramblix.Bramblix.svg; do
  [[ -e "$prefix/$f" ]] || fail "the install lacks $f"
done
grep -q '<release version="[0-9]' "$prefix/share/metainfo/io.bramblix.Bramblix.metainfo.xml" || fail "metainfo has no version"

mkdir -p "$work/elsewhere"
cd "$work/elsewhere"
out="$("$prefix/bin/bramblix" --headless --frames 60 --data-dir "$work/data" 2>&1)" || { echo "$out"; fail "the installed game exited with $?"; }
grep -qF "Content from $prefix/share/bramblix/content" <<<"$out" || { echo "$out"; fail "the installed game did not use the installed content"; }

# --content-dir still wins over the installed folder.
out="$("$prefix/bin/bramblix" --headless --frames 2 --data-dir "$work/data" --content-dir "$work/none" 2>&1)" && fail "a missing --content-dir was ignored"
grep -qF "$work/none" <<<"$out" || { echo "$out"; fail "the error does not name the given content folder"; }

command -v dpkg-deb >/dev/null || { echo "dpkg-deb missing: package check skipped"; exit 0; }
cpack --config "$build/CPackConfig.cmake" -B "$work/deb" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
deb="$(ls "$work"/deb/*.deb | head -n1)"
[[ -f "$deb" ]] || fail "cpack wrote no .deb"
list="$(dpkg-deb -c "$deb")"
for f in ./usr/bin/bramblix ./usr/share/bramblix/content/catalog.json ./usr/share/bramblix/content/scenes/Level1.scene.json \
         ./usr/share/applications/io.bramblix.Bramblix.desktop; do
  grep -qF " $f" <<<"$list" || fail "the package lacks $f"
done
depends="$(dpkg-deb -f "$deb" Depends)"
for p in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libbox2d2 libstb0 libdeflate0; do
  grep -qw "$p" <<<"$depends" || fail "the package does not depend on $p ($depends)"
done
echo "install and package: ok"
