#!/bin/sh
# Usage: unpack-arm64-dev-files.sh [--check] FOLDER
# Puts the arm64 development files of libgcrypt and libgpg-error under FOLDER (as FOLDER/usr/...)
# for the arm64 cross-build. Their Debian packages have no Multi-Arch field, so installing the
# arm64 ones would remove the machine's own: apt downloads them instead (checking them against the
# archive's signed index) and they are unpacked here, never installed. Each is taken at the
# version of its installed arm64 runtime library, so that headers and library agree, and its
# development link then points at that installed library: the build links the shared library the
# tool will load, never the static archive. Does nothing when FOLDER already holds those versions.
# It belongs to setting the machine up, beside apt-get install: the build itself downloads nothing
# and, with --check, only asks whether FOLDER holds the files for the installed libraries.
set -eu
check_only=false
if [ "${1:-}" = --check ]; then
  check_only=true
  shift
fi
folder=$1
architecture=arm64
triplet=aarch64-linux-gnu

wanted=
for pair in libgcrypt20-dev:libgcrypt20 libgpg-error-dev:libgpg-error0; do
  development=${pair%%:*}
  runtime=${pair#*:}
  if ! version=$(dpkg-query -W -f='${Version}' "$runtime:$architecture" 2>/dev/null) ||
    [ -z "$version" ]; then
    echo "$runtime:$architecture is not installed (dpkg --add-architecture $architecture;" \
      "apt-get update; apt-get install $runtime:$architecture)" >&2
    exit 1
  fi
  wanted="$wanted $development:$architecture=$version"
done
stamp=$folder/unpacked-packages
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ]; then
  exit 0
fi
if $check_only; then
  echo "$folder does not hold$wanted: run $0 $folder (it downloads them through apt)" >&2
  exit 1
fi

download=$(mktemp -d)
trap 'rm -rf "$download"' EXIT
# apt fetches as its own unprivileged user, which must be able to write the folder.
if [ "$(id -u)" = 0 ] && id _apt >/dev/null 2>&1; then
  chown _apt "$download"
fi
# shellcheck disable=SC2086 # one word per package
if ! (cd "$download" && apt-get download -q $wanted); then
  echo "could not download$wanted (run apt-get update)" >&2
  exit 1
fi
rm -rf "$folder"
mkdir -p "$folder"
for package in "$download"/*.deb; do
  dpkg-deb --extract "$package" "$folder"
done
libraries=$folder/usr/lib/$triplet
rm -f "$libraries"/*.a
for link in "$libraries"/*.so; do
  target=$(readlink "$link")
  case $target in
    /*) ;;
    *) ln -sfn "/usr/lib/$triplet/$target" "$link" ;;
  esac
  [ -e "$link" ] || { echo "$link points at $(readlink "$link"), which is missing" >&2; exit 1; }
done
echo "$wanted" >"$stamp"
