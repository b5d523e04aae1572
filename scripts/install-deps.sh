#!/usr/bin/env bash
# Installs the Debian 12 packages Quellsim needs to build, run and test (clang and its sanitizer and
# libFuzzer runtimes for the sanitized tests and the fuzz targets; lld, which links the test
# programs in a fraction of the default linker's time, used by the build where it is there; the xcb
# headers, which the program uses to hand the keys to a drop-down; an X server without a screen,
# openbox, xprop and the X, XTest and SYNC headers for the window tests that need a real window
# manager: the toolkit's X platform itself comes with qt6-base-dev; bindfs and FUSE, whose mounts
# stand for disks that refuse some changes of a file or show every file as one user's).
# Only packages that are missing are installed; root or sudo is needed then.
set -euo pipefail
packages=(build-essential cmake ninja-build qt6-base-dev libgl-dev
          libgtest-dev libgmock-dev libbenchmark-dev
          fonts-liberation fonts-urw-base35
          clang libclang-rt-14-dev lld
          xvfb openbox x11-utils libx11-dev libxcb1-dev libxcb-xtest0-dev
          libxcb-sync-dev bindfs fuse3)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi
