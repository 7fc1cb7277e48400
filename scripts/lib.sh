# Shared steps of scripts/run and scripts/test. Sourced, not run.

KORVANTO_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Every Debian package the project builds, runs and tests with.
KORVANTO_PACKAGES=(
    cmake ninja-build g++ pkg-config ccache
    qt6-base-dev libqt6sql6-odbc libgl-dev fontconfig fonts-dejavu-core
    mariadb-server mariadb-client odbc-mariadb unixodbc unixodbc-dev
    libboost-dev libsodium-dev libcurl4-openssl-dev libxml2-dev libxmlsec1-dev libssl-dev
    libxlsxwriter-dev zlib1g-dev libzint-dev openssl
    libgtest-dev libgmock-dev libbenchmark-dev libmariadb-dev
    python3 python3-stdnum poppler-utils zbar-tools xvfb xauth
)

as_root() {
    if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

korvanto_install_packages() {
    local missing=()
    for p in "${KORVANTO_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "korvanto: installing ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    # Keep package scripts from starting the system's own database server.
    local policy=/usr/sbin/policy-rc.d added=
    if [ ! -e "$policy" ]; then
        as_root sh -c "printf '#!/bin/sh\nexit 101\n' > $policy && chmod +x $policy"
        added=1
    fi
    as_root apt-get update -q
    as_root apt-get install -y -q --no-install-recommends "${missing[@]}"
    [ -n "$added" ] && as_root rm -f "$policy"
    return 0
}

# korvanto_build <build dir> [cmake options...]
korvanto_build() {
    local dir=$1; shift
    cmake -S "$KORVANTO_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j "$(nproc)"
}

korvanto_free_port() {
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

korvanto_odbc_driver() {
    local so
    so=$(dpkg -L odbc-mariadb 2>/dev/null | grep -m1 'libmaodbc\.so$' || true)
    [ -n "$so" ] || so=$(find /usr/lib -name libmaodbc.so 2>/dev/null | head -n1)
    echo "$so"
}

# korvanto_odbcinst <folder>: a private odbcinst.ini naming MariaDB's driver as the program expects.
korvanto_odbcinst() {
    local dir=$1 driver
    driver=$(korvanto_odbc_driver)
    [ -n "$driver" ] || { echo "korvanto: MariaDB Connector/ODBC not found" >&2; return 1; }
    mkdir -p "$dir"
    cat > "$dir/odbcinst.ini" <<INI
[MySQL ODBC 3.51 Driver]
Description=MariaDB Connector/ODBC
Driver=$driver
Threading=0
INI
    : > "$dir/odbc.ini"
}

# korvanto_db_init <datadir>
korvanto_db_init() {
    local datadir=$1
    mkdir -p "$datadir"
    mariadb-install-db --no-defaults --user="$(id -un)" --datadir="$datadir" \
        --auth-root-authentication-method=normal --skip-test-db --skip-name-resolve --force \
        --lower-case-table-names=1 >"$datadir.install.log" 2>&1 \
        || { cat "$datadir.install.log" >&2; return 1; }
}

# korvanto_db_start <datadir> <port> <socket> [extra mariadbd options...]
korvanto_db_start() {
    local datadir=$1 port=$2 socket=$3; shift 3
    mariadbd --no-defaults --user="$(id -un)" --datadir="$datadir" --port="$port" \
        --bind-address=127.0.0.1 --socket="$socket" --pid-file="$datadir/mariadbd.pid" \
        --lower-case-table-names=1 --skip-name-resolve --skip-log-bin --log-error="$datadir/error.log" \
        --max-connections=500 "$@" >/dev/null 2>&1 &
    local i
    for i in $(seq 1 120); do
        mariadb-admin --no-defaults --socket="$socket" -uroot ping >/dev/null 2>&1 && return 0
        sleep 0.5
    done
    echo "korvanto: the database server did not start; see $datadir/error.log" >&2
    tail -n 20 "$datadir/error.log" >&2 || true
    return 1
}

# korvanto_db_sql <socket> <statements>
korvanto_db_sql() {
    mariadb --no-defaults --socket="$1" -uroot -e "$2"
}

korvanto_db_stop() {
    local socket=$1 datadir=$2
    mariadb-admin --no-defaults --socket="$socket" -uroot shutdown >/dev/null 2>&1 || true
    if [ -f "$datadir/mariadbd.pid" ]; then
        kill "$(cat "$datadir/mariadbd.pid")" 2>/dev/null || true
    fi
}
