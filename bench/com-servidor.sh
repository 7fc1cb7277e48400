#!/usr/bin/env bash
# Usage: [KORVANTO_BENCH_DURAVEL=1] bench/com-servidor.sh <benchmark> [arguments...]
# Builds the benchmark (Release), starts a private MariaDB server on a free
# loopback port, runs it (the arguments go to it) and stops the server.
set -euo pipefail
bench=${1:?usage: bench/com-servidor.sh <benchmark> [arguments...]}
shift
source "$(dirname "$0")/../scripts/lib.sh"

korvanto_install_packages
build=$KORVANTO_ROOT/build/bench
cmake -S "$KORVANTO_ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANTO_BENCH=ON \
    -DKORVANTO_TESTS=OFF >/dev/null
cmake --build "$build" -j4 --target "$bench"

tmp=$(mktemp -d /tmp/korvanto-bench.XXXXXX)
datadir=$tmp/data socket=$tmp/mariadb.sock
port=$(korvanto_free_port)
cleanup() { korvanto_db_stop "$socket" "$datadir"; rm -rf "$tmp"; }
trap cleanup EXIT

korvanto_db_init "$datadir"
# Commits are not flushed to disk unless KORVANTO_BENCH_DURAVEL=1 asks for the
# server's default durability (each commit flushed), for the benchmarks whose
# goal is what a commit per statement costs a shop's server.
flush=0
[ "${KORVANTO_BENCH_DURAVEL:-0}" = 1 ] && flush=1
korvanto_db_start "$datadir" "$port" "$socket" --innodb-flush-log-at-trx-commit=$flush --innodb-buffer-pool-size=256M
password=korvanto-bench-$RANDOM$RANDOM
korvanto_db_sql "$socket" "CREATE USER 'korvanto_bench'@'127.0.0.1' IDENTIFIED BY '$password';
    GRANT ALL PRIVILEGES ON *.* TO 'korvanto_bench'@'127.0.0.1';"
korvanto_odbcinst "$tmp/odbc"

export ODBCSYSINI=$tmp/odbc
export KORVANTO_TEST_DB_HOST=127.0.0.1 KORVANTO_TEST_DB_PORT=$port
export KORVANTO_TEST_DB_USER=korvanto_bench KORVANTO_TEST_DB_PASSWORD=$password
export KORVANTO_INSTALACAO=$tmp/instalacao.ini
"$build/bench/$bench" "$@"
