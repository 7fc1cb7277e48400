# Shared steps of scripts/run and scripts/test. Sourced, not run.

KORVANTO_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Every Debian package the project builds, runs and tests with.
KORVANTO_PACKAGES=(
    cmake ninja-build g++ pkg-config ccache
    qt6-base-dev libqt6sql6-odbc qt6-translations-l10n libgl-dev fontconfig fonts-dejavu-core
    mariadb-server mariadb-client odbc-mariadb unixodbc unixodbc-dev galera-4 rsync
    libboost-dev libsodium-dev libcurl4-openssl-dev libxml2-dev libxmlsec1-dev libssl-dev libxml2-utils xmlsec1
    libxlsxwriter-dev zlib1g-dev libzint-dev openssl
    libgtest-dev libgmock-dev libbenchmark-dev libmariadb-dev
    python3 python3-stdnum python3-aiosmtpd python3-pyftpdlib poppler-utils zbar-tools xvfb xauth
    g++-mingw-w64-x86-64
    nodejs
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

# korvanto_jobs [MB per job]: how many compiles may run at once. KORVANTO_JOBS, when it
# is a whole number of at least 1, decides; otherwise the cores, and no more jobs than
# the memory free now can hold (a unit of this code takes about 1 GB with the
# sanitizers, less without), never fewer than one.
korvanto_jobs() {
    local per_job=${1:-1200} cores avail jobs
    if [ -n "${KORVANTO_JOBS:-}" ]; then
        if [[ $KORVANTO_JOBS =~ ^[0-9]+$ ]] && [ "$KORVANTO_JOBS" -ge 1 ]; then
            echo "$KORVANTO_JOBS"
            return 0
        fi
        echo "korvanto: KORVANTO_JOBS must be a whole number of at least 1 (it is \"$KORVANTO_JOBS\");" \
            "choosing the number of jobs from the cores and the free memory" >&2
    fi
    cores=$(nproc 2>/dev/null || echo 1)
    avail=$(awk '/^MemAvailable:/ { print int($2 / 1024) }' /proc/meminfo 2>/dev/null || true)
    jobs=$cores
    if [ -n "$avail" ]; then
        local by_memory=$(( avail / per_job ))
        [ "$by_memory" -lt "$jobs" ] && jobs=$by_memory
    fi
    [ "$jobs" -lt 1 ] && jobs=1
    echo "$jobs"
}

# korvanto_test_jobs: how many test programs run at once. KORVANTO_TEST_JOBS, when it is
# a whole number of at least 1, decides; otherwise eight a core up to 16 (never fewer
# than the cores), since a test spends much of its time waiting on the database server
# and on timers (on 2 cores the whole suite took 9 min 39 s two at a time, 6 min 15 s
# six at a time, 4 min 40 s twelve at a time; sixteen at a time took a tenth less than
# twelve in two runs side by side), and no more than the memory free now holds at about
# 600 MB a program with the sanitizers.
korvanto_test_jobs() {
    local cores avail jobs
    if [ -n "${KORVANTO_TEST_JOBS:-}" ]; then
        if [[ $KORVANTO_TEST_JOBS =~ ^[0-9]+$ ]] && [ "$KORVANTO_TEST_JOBS" -ge 1 ]; then
            echo "$KORVANTO_TEST_JOBS"
            return 0
        fi
        echo "korvanto: KORVANTO_TEST_JOBS must be a whole number of at least 1 (it is" \
            "\"$KORVANTO_TEST_JOBS\"); choosing from the cores and the free memory" >&2
    fi
    cores=$(nproc 2>/dev/null || echo 1)
    jobs=$(( cores * 8 ))
    [ "$jobs" -gt 16 ] && jobs=16
    [ "$jobs" -lt "$cores" ] && jobs=$cores
    avail=$(awk '/^MemAvailable:/ { print int($2 / 1024) }' /proc/meminfo 2>/dev/null || true)
    if [ -n "$avail" ] && [ $(( avail / 600 )) -lt "$jobs" ]; then
        jobs=$(( avail / 600 ))
    fi
    [ "$jobs" -lt 1 ] && jobs=1
    echo "$jobs"
}

# korvanto_job_mb <default>: the memory counted for each compile, in MB. KORVANTO_JOB_MB,
# when it is a whole number of at least 1, decides; otherwise the default.
korvanto_job_mb() {
    local default=$1
    if [ -n "${KORVANTO_JOB_MB:-}" ]; then
        if [[ $KORVANTO_JOB_MB =~ ^[0-9]+$ ]] && [ "$KORVANTO_JOB_MB" -ge 1 ]; then
            echo "$KORVANTO_JOB_MB"
            return 0
        fi
        echo "korvanto: KORVANTO_JOB_MB must be a whole number of megabytes, at least 1 (it is" \
            "\"$KORVANTO_JOB_MB\"); counting $default MB for each compile" >&2
    fi
    echo "$default"
}

# Lines a build prints when the kernel killed a compiler or linker for want of memory:
# gcc's driver and cc1plus, collect2 for the linker, clang's driver for its front end
# and for the linker, and a linker run by itself.
KORVANTO_OOM_PATTERN='Killed signal terminated program|internal compiler error: Killed|fatal error: Killed'
KORVANTO_OOM_PATTERN+='|terminated with signal 9|unable to execute command: Killed'
KORVANTO_OOM_PATTERN+='|clang[^ :]*: error: .*(Killed|due to signal 9)|(^|[ /])(ld|ld\.[a-z]+|lld|ld64\.lld|mold): .*Killed'

# korvanto_build <build dir> [cmake options...]; KORVANTO_JOB_MB, when set, is the memory
# counted for each compile, else KORVANTO_DEFAULT_JOB_MB or 1200 (scripts/test counts
# more, for the sanitizers).
korvanto_build() {
    local dir=$1; shift
    local jobs log rc per_job
    per_job=$(korvanto_job_mb "${KORVANTO_DEFAULT_JOB_MB:-1200}")
    jobs=$(korvanto_jobs "$per_job")
    cmake -S "$KORVANTO_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
    echo "korvanto: building in $dir with $jobs parallel jobs" >&2
    log=$(mktemp "${TMPDIR:-/tmp}/korvanto-build.XXXXXX")
    set +e
    cmake --build "$dir" -j "$jobs" 2>&1 | tee "$log"
    rc=${PIPESTATUS[0]}
    set -e
    # A compiler or linker killed for want of memory prints one of these, and nothing else explains it.
    if [ "$rc" -ne 0 ] && grep -qE "$KORVANTO_OOM_PATTERN" "$log"; then
        echo "korvanto: the build ran out of memory: a compiler or linker was killed with $jobs jobs at once." >&2
        echo "korvanto: retry with fewer, e.g. KORVANTO_JOBS=$(( jobs > 2 ? jobs / 2 : 1 )) $0" >&2
    fi
    rm -f "$log"
    return "$rc"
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
    mariadb-install-db --no-defaults --user="${KORVANTO_DB_USER:-$(id -un)}" --datadir="$datadir" \
        --auth-root-authentication-method=normal --skip-test-db --skip-name-resolve --force \
        --lower-case-table-names=1 >"$datadir.install.log" 2>&1 \
        || { cat "$datadir.install.log" >&2; return 1; }
}

# korvanto_db_start <datadir> <port> <socket> [extra mariadbd options...]
korvanto_db_start() {
    local datadir=$1 port=$2 socket=$3; shift 3
    # A temporary folder of its own: other servers and programs on this machine
    # may clean the shared one while a statement still uses its files.
    mkdir -p "$datadir.tmp"
    mariadbd --no-defaults --user="${KORVANTO_DB_USER:-$(id -un)}" --datadir="$datadir" --port="$port" \
        --bind-address=127.0.0.1 --socket="$socket" --pid-file="$datadir/mariadbd.pid" --tmpdir="$datadir.tmp" \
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

# korvanto_db_sql <socket> <statements>; the root password, if any, in MYSQL_PWD.
korvanto_db_sql() {
    mariadb --no-defaults --socket="$1" -uroot -e "$2"
}

korvanto_generate_password() {
    head -c 24 /dev/urandom | base64 | tr -d '/+=\n' | head -c 24
}

# korvanto_setting <file> <key> [value]: reads a key of the installation settings
# (an INI file with a [General] section), or sets it keeping every other line.
korvanto_setting() {
    python3 - "$@" <<'PY'
import os, sys
path, key = sys.argv[1], sys.argv[2]
lines = open(path).read().splitlines() if os.path.exists(path) else []
if len(sys.argv) == 3:
    for l in lines:
        if l.split('=', 1)[0].strip() == key:
            print(l.split('=', 1)[1])
            break
    sys.exit(0)
value = sys.argv[3]
if '[General]' not in [l.strip() for l in lines]:
    lines.insert(0, '[General]')
for i, l in enumerate(lines):
    if l.split('=', 1)[0].strip() == key:
        lines[i] = key + '=' + value
        break
else:
    at = [l.strip() for l in lines].index('[General]') + 1
    lines.insert(at, key + '=' + value)
old = os.umask(0o077)
tmp = path + '.novo'
with open(tmp, 'w') as f:
    f.write('\n'.join(lines) + '\n')
os.chmod(tmp, 0o600)
os.replace(tmp, path)
os.umask(old)
PY
}

# korvanto_secure_server <socket> <settings file>: the program logs in as the
# server's root with a generated password kept only in the installation settings
# (SENHA_BANCO, and the administrator's USUARIO_ADMIN_BANCO/SENHA_ADMIN_BANCO);
# every account of the server gets that password, anonymous ones are dropped.
# Runs on a new server and on one provisioned before, whose root had no password.
korvanto_secure_server() {
    local socket=$1 settings=$2 password current accounts
    password=$(korvanto_setting "$settings" SENHA_ADMIN_BANCO)
    current=$password
    # Root without a password (a new server, or one provisioned before): a new password.
    if env -u MYSQL_PWD mariadb --no-defaults --socket="$socket" -uroot -e 'SELECT 1' >/dev/null 2>&1; then
        current=
        password=$(korvanto_generate_password)
    elif [ -z "$password" ] || ! MYSQL_PWD=$password mariadb --no-defaults --socket="$socket" -uroot \
            -e 'SELECT 1' >/dev/null 2>&1; then
        echo "korvanto: the local server's root password is not the one in $settings" >&2
        return 1
    fi
    # Local accounts get the password; a passwordless account the server cannot even
    # name (a host name under --skip-name-resolve, anonymous users) is removed.
    local local_hosts="'localhost', '127.0.0.1', '::1'" a sql=
    accounts=$(MYSQL_PWD=$current mariadb --no-defaults --socket="$socket" -uroot -N -B -e \
        "SELECT CONCAT(QUOTE(User), '@', QUOTE(Host)) FROM mysql.user
         WHERE is_role = 'N' AND User NOT IN ('mariadb.sys', '') AND Host IN ($local_hosts)
           AND (authentication_string = '' OR User = 'root')
         ORDER BY User = 'root' AND Host = 'localhost'")
    sql+="DELETE FROM mysql.global_priv WHERE User <> 'mariadb.sys'
            AND (User = '' OR Host NOT IN ($local_hosts))
            AND COALESCE(JSON_VALUE(Priv, '\$.authentication_string'), '') = '';
          FLUSH PRIVILEGES;
          CREATE USER IF NOT EXISTS 'root'@'127.0.0.1' IDENTIFIED BY '$password';
          GRANT ALL PRIVILEGES ON *.* TO 'root'@'127.0.0.1' WITH GRANT OPTION;
          CREATE DATABASE IF NOT EXISTS korvanto CHARACTER SET latin1;
          DROP USER IF EXISTS 'korvanto'@'127.0.0.1';"
    while IFS= read -r a; do
        [ -n "$a" ] && sql+="ALTER USER $a IDENTIFIED BY '$password';"
    done <<< "$accounts"
    # The settings first: a run stopped after them finds root's password there next time.
    korvanto_setting "$settings" SENHA_BANCO "$password"
    korvanto_setting "$settings" USUARIO_ADMIN_BANCO root
    korvanto_setting "$settings" SENHA_ADMIN_BANCO "$password"
    MYSQL_PWD=$current mariadb --no-defaults --socket="$socket" -uroot -e "$sql"
}

korvanto_db_stop() {
    local socket=$1 datadir=$2
    mariadb-admin --no-defaults --socket="$socket" -uroot shutdown >/dev/null 2>&1 || true
    if [ -f "$datadir/mariadbd.pid" ]; then
        kill "$(cat "$datadir/mariadbd.pid")" 2>/dev/null || true
    fi
}

# A MariaDB Galera cluster of three nodes on loopback, for the tests of more than
# one server. korvanto_galera_start <folder> starts them (node 1 founds the
# cluster, nodes 2 and 3 join it by an rsync state transfer) and writes each
# node's SQL port, one a line, to <folder>/portas; when the cluster cannot start
# on this machine it returns 1 and leaves the reason in <folder>/motivo.
# The joiner's rsync daemon writes as an unprivileged user when it runs as root,
# so root starts the nodes as the server's own account (mysql) over a folder it
# owns; another user starts them as itself. korvanto_galera_stop <folder> stops them.
KORVANTO_GALERA_PROVIDER=/usr/lib/galera/libgalera_smm.so

korvanto_galera_why() {
    echo "$2" > "$1/motivo"
    echo "korvanto: the Galera cluster did not start: $2" >&2
    return 1
}

korvanto_galera_start() {
    local dir=$1 n address= user
    mkdir -p "$dir"
    rm -f "$dir/portas" "$dir/motivo"
    [ -r "$KORVANTO_GALERA_PROVIDER" ] \
        || { korvanto_galera_why "$dir" "$KORVANTO_GALERA_PROVIDER is missing (Debian package galera-4)"; return 1; }
    command -v rsync >/dev/null || { korvanto_galera_why "$dir" "rsync is missing; the state transfer needs it"; return 1; }
    user=$(id -un)
    if [ "$(id -u)" = 0 ]; then
        getent passwd mysql >/dev/null \
            || { korvanto_galera_why "$dir" "no mysql account to run the nodes as (root cannot serve an rsync state transfer)"; return 1; }
        user=mysql
        chown "$user" "$dir"
        runuser -u "$user" -- test -w "$dir" \
            || { korvanto_galera_why "$dir" "the $user account cannot write in $dir (a parent folder shuts it out)"; return 1; }
    fi
    local -a ports gports iports sports
    for n in 1 2 3; do
        ports[n]=$(korvanto_free_port) gports[n]=$(korvanto_free_port)
        iports[n]=$(korvanto_free_port) sports[n]=$(korvanto_free_port)
        address+="${address:+,}127.0.0.1:${gports[n]}"
    done
    for n in 1 2 3; do
        local datadir=$dir/no$n
        local -a args=(--wsrep-on=ON --wsrep-provider="$KORVANTO_GALERA_PROVIDER"
            --wsrep-cluster-name=korvanto --wsrep-cluster-address="gcomm://$address"
            --wsrep-node-name="no$n" --wsrep-node-address="127.0.0.1:${gports[n]}"
            --wsrep-node-incoming-address="127.0.0.1:${ports[n]}"
            --wsrep-provider-options="base_host=127.0.0.1;base_port=${gports[n]};ist.recv_addr=127.0.0.1:${iports[n]};gcache.size=64M"
            --wsrep-sst-method=rsync --wsrep-sst-receive-address="127.0.0.1:${sports[n]}"
            --binlog-format=ROW --innodb-autoinc-lock-mode=2 --default-storage-engine=InnoDB
            --innodb-flush-log-at-trx-commit=0 --innodb-doublewrite=0 --innodb-buffer-pool-size=128M
            --sync-frm=0 --wsrep-slave-threads=2)
        if [ "$n" = 1 ]; then
            KORVANTO_DB_USER=$user korvanto_db_init "$datadir" \
                || { korvanto_galera_why "$dir" "mariadb-install-db failed, see $datadir.install.log"; return 1; }
            args+=(--wsrep-new-cluster)
        fi
        mkdir -p "$datadir" "$datadir.tmp"
        [ "$user" = "$(id -un)" ] || chown -R "$user" "$datadir" "$datadir.tmp"
        if ! KORVANTO_DB_USER=$user korvanto_db_start "$datadir" "${ports[n]}" "$dir/no$n.sock" "${args[@]}"; then
            korvanto_galera_why "$dir" "node $n did not start: $(grep -m2 -E 'ERROR' "$datadir/error.log" | tr '\n' ' ' | cut -c1-400)"
            return 1
        fi
        local i ok= estado
        for i in $(seq 1 120); do
            estado=$(mariadb --no-defaults --socket="$dir/no$n.sock" -uroot -N -B -e \
                "SELECT MAX(IF(VARIABLE_NAME = 'WSREP_READY', VARIABLE_VALUE, NULL)),
                        MAX(IF(VARIABLE_NAME = 'WSREP_CLUSTER_SIZE', VARIABLE_VALUE, NULL))
                 FROM information_schema.GLOBAL_STATUS" 2>/dev/null || true)
            [ "$estado" = "$(printf 'ON\t%s' "$n")" ] && { ok=1; break; }
            sleep 0.5
        done
        [ -n "$ok" ] || { korvanto_galera_why "$dir" "node $n did not join the cluster, see $datadir/error.log"; return 1; }
        echo "${ports[n]}" >> "$dir/portas"
    done
    return 0
}

korvanto_galera_stop() {
    local dir=$1 n i
    # The joiners first, the founder last, each waited for.
    for n in 3 2 1; do
        [ -d "$dir/no$n" ] || continue
        korvanto_db_stop "$dir/no$n.sock" "$dir/no$n"
        for i in $(seq 1 60); do
            [ -f "$dir/no$n/mariadbd.pid" ] && kill -0 "$(cat "$dir/no$n/mariadbd.pid")" 2>/dev/null || break
            sleep 0.5
        done
    done
}
