#!/usr/bin/env bash
# Installs what Notavo needs on Debian 12, only the packages that are missing.
#   scripts/setup.sh build   compiler, Qt and libraries (enough to build and run)
#   scripts/setup.sh test    the above plus the X session, peers, mocks, the Chinese input
#                            method and the package checkers the tests use
#   scripts/setup.sh bench   Google Benchmark (for -DNOTAVO_BENCH=ON)
#   scripts/setup.sh fuzz    clang and libFuzzer
#   scripts/setup.sh xsession a virtual X display with a window manager and tray, screenshots
set -euo pipefail

build_pkgs=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-qpa-plugins libqt6dbus6
            libxcb1-dev libxcb-keysyms1-dev libasound2-dev fonts-wqy-zenhei)
# The tests' X session and peers; fcitx5 with its pinyin engine and Qt 6 module types Chinese
# in the end-to-end test; the package is built with dpkg-shlibdeps and file and checked with
# lintian, desktop-file-validate, appstreamcli and systemd-analyze; the accessibility bus and
# pyatspi read the program as a screen reader does; weston and Qt's wayland platform run it on
# a Wayland desktop.
test_pkgs=(clang-format xvfb xauth xdotool x11-utils imagemagick icewm dbus at-spi2-core python3-pyatspi
           curl lftp python3 python3-pyftpdlib vsftpd python3-dbusmock socat iproute2 nftables util-linux
           qt6-translations-l10n fcitx5 fcitx5-pinyin fcitx5-frontend-qt6
           weston qt6-wayland
           dpkg-dev file lintian desktop-file-utils appstream systemd)
bench_pkgs=(libbenchmark-dev)
fuzz_pkgs=(clang libclang-rt-14-dev)
xsession_pkgs=(xvfb xauth xdotool x11-utils imagemagick icewm dbus iproute2 util-linux)

want=()
for group in "${@:-build}"; do
    case "$group" in
        build) want+=("${build_pkgs[@]}") ;;
        test) want+=("${build_pkgs[@]}" "${test_pkgs[@]}") ;;
        bench) want+=("${build_pkgs[@]}" "${bench_pkgs[@]}") ;;
        fuzz) want+=("${build_pkgs[@]}" "${fuzz_pkgs[@]}") ;;
        xsession) want+=("${build_pkgs[@]}" "${xsession_pkgs[@]}") ;;
        *) echo "setup.sh: unknown group '$group' (build, test, bench, fuzz, xsession)" >&2; exit 2 ;;
    esac
done

missing=()
for p in "${want[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
if ((${#missing[@]} == 0)); then
    exit 0
fi
if [[ $(id -u) -ne 0 ]]; then
    echo "setup.sh: missing packages: ${missing[*]}; run as root or install them first" >&2
    exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
