#!/usr/bin/env bash
# Installs the Debian packages that Tarvex needs to build, test and play, when any is missing.
# As root it runs apt-get; otherwise it prints the exact command to run and stops.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config clang-format
    libglm-dev nlohmann-json3-dev libbullet-dev
    libsqlite3-dev libsodium-dev libcurl4-openssl-dev libssl-dev libcpp-httplib-dev libmicrohttpd-dev libicu-dev
    libsdl2-dev libgl-dev libimgui-dev libstb-dev libtinyobjloader-dev fonts-dejavu-core
    xvfb xauth libgl1-mesa-dri
    libspdlog-dev libfmt-dev libcli11-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    ca-certificates
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

line="apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
    echo "install-deps: these packages are missing: ${missing[*]}" >&2
    echo "install-deps: run this as root, then run make again:" >&2
    echo "    sudo apt-get update && sudo $line" >&2
    exit 1
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
$line
