#!/usr/bin/env bash
# The million-booster tree benchmarks, each in a process of its own so that rss_MB is
# the memory of that tree alone.   bench/tree1m.sh [BUILD_DIR]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
for b in BM_BuildSuperUserTree1M BM_ApplyLineState1M BM_TreeFilter1M BM_TreeFilter1MWholeTree; do
  "$build/bench/bench_tree" --benchmark_filter="^$b(/|\$)" 2>/dev/null | grep "^BM_"
done
