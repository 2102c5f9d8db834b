# shellcheck shell=bash
# What the .ci scripts share; sourced (`. "$(dirname "$0")/lib.sh"`), not run.

# This folder, whoever sources it from wherever.
ci_folder=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# A heading with the time, so that the log shows where a run's time goes.
stage() {
  printf '== %s (%s)\n' "$*" "$(date -u +%T)"
}

# Installs the packages of .ci/packages that are missing: apt-get update, then apt-get install by
# name. Needs root; asks nothing.
install_missing_packages() {
  local package missing=()
  while read -r package; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done < <(sed 's/#.*//' "$ci_folder/packages" | tr -s ' \t' '\n' | grep -v '^$')
  ((${#missing[@]} > 0)) || return 0
  echo "installing: ${missing[*]}"
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
}

# Prints the release's version: the latest CHANGELOG entry's, as the build takes it
# (cmake/release_from_changelog.cmake).
release_version() {
  local version
  version=$(sed -n '1s/^korvastel-hash \([0-9]*\.[0-9]*\.[0-9]*\) .*/\1/p' "$ci_folder/../CHANGELOG")
  [[ -n $version ]] || { echo "CHANGELOG's first line names no version" >&2; return 1; }
  printf '%s\n' "$version"
}

# Prints the release's time in seconds since 1970: the latest CHANGELOG entry's, as the build takes
# it for its time stamps when SOURCE_DATE_EPOCH is not set.
release_epoch() {
  local time
  time=$(sed -n '1s/^korvastel-hash [0-9.]* (\([0-9-]* [0-9:]*\) UTC)$/\1/p' "$ci_folder/../CHANGELOG")
  [[ -n $time ]] || { echo "CHANGELOG's first line names no time" >&2; return 1; }
  date -u -d "$time UTC" +%s
}

# Sets apt_settings to mmdebstrap's options for this machine's apt settings that a root made from
# its archive needs too (.ci/debian-mirror --apt-settings).
read_apt_settings() {
  local setting settings
  settings=$("$ci_folder/debian-mirror" --apt-settings)
  apt_settings=()
  while IFS= read -r setting; do
    [[ -z $setting ]] || apt_settings+=(--aptopt="$setting")
  done <<<"$settings"
}
