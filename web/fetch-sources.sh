#!/bin/sh
# Fetches the Debian source packages the browser build compiles itself (Bullet, SQLite) into
# DIR/src, through a sources list of the build's own so the machine's apt setup stays as it is.
set -eu
dir=$(realpath -m "$1")
mkdir -p "$dir/apt/lists/partial" "$dir/src"
list="$dir/apt/sources.list"
echo "deb-src http://deb.debian.org/debian bookworm main" > "$list"
apt_opts="-o Dir::Etc::SourceList=$list -o Dir::Etc::SourceParts=/dev/null -o Dir::State::Lists=$dir/apt/lists"
if ! ls "$dir/apt/lists/"*Sources* >/dev/null 2>&1; then apt-get $apt_opts update -qq; fi
cd "$dir/src"
for package in bullet sqlite3; do
  ls ${package}_*.orig.tar.* >/dev/null 2>&1 || apt-get $apt_opts source --download-only -qq "$package"
done
