#!/usr/bin/env bash
# Installs everything the build, the tests and the demo need on Debian 12. Safe to run again.
set -euo pipefail

# systemd brings systemd-analyze, which rates the installed unit's sandbox in the tests; openssl
# makes the tests' throwaway certificates; clang checks the locks and runs ThreadSanitizer.
packages=(g++ cmake ninja-build pkg-config libmariadb-dev libsystemd-dev mariadb-server
          mariadb-client libgtest-dev systemd openssl dpkg-dev lintian clang)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
# The package's own service is not wanted: the project starts private servers on loopback.
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
