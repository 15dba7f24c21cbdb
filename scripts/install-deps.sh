#!/usr/bin/env bash
# Installs the Debian packages that Tarvex needs to build, test and play, when any is missing.
# As root it runs apt-get; otherwise it prints the exact command to run and stops.
# With --arm64 it also installs the cross compiler, the arm64 libraries and qemu-user for
# `make arm64` and `make test-arm64`.
set -euo pipefail

arm64=0
for arg in "$@"; do
    case $arg in
    --arm64) arm64=1 ;;
    *) echo "install-deps: unknown option '$arg' (known: --arm64)" >&2; exit 2 ;;
    esac
done

packages=(
    build-essential cmake ninja-build pkg-config clang-format clang libclang-rt-14-dev
    libglm-dev nlohmann-json3-dev libbullet-dev
    libsqlite3-dev libsodium-dev libcurl4-openssl-dev libssl-dev libcpp-httplib-dev libmicrohttpd-dev libicu-dev
    libsdl2-dev libgl-dev libimgui-dev libstb-dev libtinygltf-dev fonts-dejavu-core fonts-dejavu-extra
    xvfb xauth libgl1-mesa-dri
    libspdlog-dev libfmt-dev libcli11-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libsndfile1-dev
    ca-certificates
)
if [ $arm64 -eq 1 ]; then
    # Header-only packages (glm, nlohmann-json, CLI11) serve both architectures.
    packages+=(
        g++-aarch64-linux-gnu qemu-user libc6-dev:arm64
        libbullet-dev:arm64 libtinygltf-dev:arm64 libsqlite3-dev:arm64 libsodium-dev:arm64
        libcurl4-openssl-dev:arm64 libssl-dev:arm64 libcpp-httplib-dev:arm64
        libmicrohttpd-dev:arm64 libicu-dev:arm64
        libspdlog-dev:arm64 libfmt-dev:arm64
        libgtest-dev:arm64 libgmock-dev:arm64 libbenchmark-dev:arm64
        libsndfile1-dev:arm64
    )
fi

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
need_arch=0
if [ $arm64 -eq 1 ] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
    need_arch=1
fi
if [ "$(id -u)" -ne 0 ]; then
    echo "install-deps: these packages are missing: ${missing[*]}" >&2
    echo "install-deps: run this as root, then run make again:" >&2
    if [ $need_arch -eq 1 ]; then
        echo "    sudo dpkg --add-architecture arm64" >&2
    fi
    echo "    sudo apt-get update && sudo $line" >&2
    exit 1
fi
if [ $need_arch -eq 1 ]; then
    dpkg --add-architecture arm64
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
$line
