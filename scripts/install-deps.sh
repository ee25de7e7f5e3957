#!/usr/bin/env bash
# Installs the Debian packages needed to build, test and demo tpvconfig.
# Idempotent: only missing packages are installed, and the package lists are
# refreshed only when something is missing.
#
# Usage: scripts/install-deps.sh [--check] [--packaging]
#   --check       only report missing packages; exit 1 if any are missing.
#   --packaging   only what builds the package, and the tools that check it
#                 (scripts/package.sh).
set -euo pipefail

# What building the program and its package needs.
BUILD_PACKAGES=(
    build-essential
    cmake
    ninja-build
    ccache
    qt6-base-dev
    qt6-serialport-dev  # the scale and proximity reader line test
    libqt6sql6-odbc
    libqt6sql6-sqlite
    libsqlite3-dev
    unixodbc-dev
    librsvg2-bin        # rsvg-convert renders the launcher icon's PNG sizes
    libx11-dev          # the start-up benchmark watches the X server for the first paint
)

# What running, testing and trying it needs besides.
PACKAGES=(
    "${BUILD_PACKAGES[@]}"
    qt6-qpa-plugins     # the xcb platform: focus tests on Xvfb without a window manager
    qt6-translations-l10n
    sqlite3
    unixodbc
    odbc-postgresql
    tdsodbc
    postgresql          # server binaries: stand-in for SQL Server in tests
    xvfb
    fonts-liberation2   # the window's one font, metric-compatible with the layout's
    socat               # pseudo-terminals standing in for a scale and a reader
    time                # the benchmarks' peak memory
    groff-base          # the manual page laid out as man shows it
    poppler-utils       # pdftotext and pdftoppm read the installation sheet back
    xauth
    libxtst6            # XTest: the focus tests type real keys through the X server
    clang               # fuzz targets: libFuzzer and the sanitizers
    libclang-rt-dev
)

# Only scripts/package.sh needs these, with the build's own.
PACKAGING_TOOLS=(
    lintian
)

check_only=0
for arg in "$@"; do
    case "$arg" in
        --check) check_only=1 ;;
        --packaging) PACKAGES=("${BUILD_PACKAGES[@]}" "${PACKAGING_TOOLS[@]}") ;;
        -h|--help) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "install-deps.sh: unknown argument: $arg" >&2; exit 2 ;;
    esac
done

is_installed() {
    local status
    status=$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null) || return 1
    [[ "$status" == "installed" ]]
}

missing=()
for pkg in "${PACKAGES[@]}"; do
    is_installed "$pkg" || missing+=("$pkg")
done

if ((${#missing[@]} == 0)); then
    echo "install-deps.sh: all ${#PACKAGES[@]} packages already installed"
    exit 0
fi

echo "install-deps.sh: missing: ${missing[*]}"
if ((check_only)); then
    exit 1
fi

SUDO=()
if [[ "$(id -u)" -ne 0 ]]; then
    if command -v sudo >/dev/null 2>&1; then
        SUDO=(sudo)
    else
        echo "install-deps.sh: not root and sudo is not available" >&2
        exit 1
    fi
fi

export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q "${missing[@]}"

# Confirm.
still=()
for pkg in "${missing[@]}"; do
    is_installed "$pkg" || still+=("$pkg")
done
if ((${#still[@]})); then
    echo "install-deps.sh: still missing after install: ${still[*]}" >&2
    exit 1
fi
echo "install-deps.sh: installed ${#missing[@]} package(s)"
