#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Packs the web page for users of systems without the window (Windows, macOS):
# tonvell-web-VERSION.zip holding one folder of that name with the page as
# scripts/build_web.sh leaves it (index.html and every file it loads),
# README.txt (docs/web-readme.md) and LICENSE.txt (the project's licence and
# the notices of the Emscripten runtime built into the module,
# docs/web-notices.txt), the texts with Windows line ends (CR LF). The same
# page gives the same bytes: every entry has the time SOURCE_DATE_EPOCH
# (default: the last commit's, else the Debian changelog's newest entry's)
# and fixed permissions, the entries come sorted by name, and zip stores no
# extra attributes (-X).
# Usage: scripts/web-zip.sh [DIST_DIR [OUT_DIR]]
#   (defaults build-web/dist and build-web); prints the ZIP's path.
set -euo pipefail
cd "$(dirname "$0")/.."

dist=${1:-build-web/dist}
out=${2:-build-web}
version=$(sed -n 's/^project(Tonvell VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=tonvell-web-$version
if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || dpkg-parsechangelog -S Timestamp)
fi
[[ -f $dist/index.html && -f $dist/tonvell_core.js ]] || {
  echo "web-zip: no page in $dist; build it first (scripts/build_web.sh)" >&2
  exit 1
}

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/$name"
# The page's files as they are: regular files only, no links followed.
find "$dist" -maxdepth 1 -type f -exec cp -t "$dir/$name" {} +
# Windows text: CR LF line ends; the README without its licence comment line.
sed '1{/^<!-- SPDX-License-Identifier/d}' docs/web-readme.md | sed 's/$/\r/' >"$dir/$name/README.txt"
{ cat LICENSE; printf '\n\n'; cat docs/web-notices.txt; } | sed 's/$/\r/' >"$dir/$name/LICENSE.txt"
chmod 0755 "$dir/$name"
chmod 0644 "$dir/$name"/*
touch -d "@$SOURCE_DATE_EPOCH" "$dir/$name" "$dir/$name"/*

mkdir -p "$out"
zip_path=$(realpath "$out")/$name.zip
rm -f "$zip_path"
# ZIP times are local times: UTC here, whatever the machine's zone. The names
# sorted byte by byte, whatever the locale.
(cd "$dir" && find "$name" -type f | LC_ALL=C sort | TZ=UTC zip -q -9 -X -D "$zip_path" -@)
echo "$zip_path"
