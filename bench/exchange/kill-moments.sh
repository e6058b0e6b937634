#!/usr/bin/env bash
# gmd-run killed with SIGKILL at 200 random moments of an export and at 200 of an import (the
# tests run a few of each); every state left behind is checked as the tests check it.
#   bench/exchange/kill-moments.sh [MOMENTS=200] [BUILD_DIR=build]
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
moments=${1:-200}
build=${2:-$top/build}
cmake --build "$build" --target test_exchange gmd-run gmd_demo >/dev/null
cd "$build"
GMD_KILL_MOMENTS=$moments QT_QPA_PLATFORM=offscreen ./bin/test_exchange --gtest_filter='ExchangeKillTest.*'
