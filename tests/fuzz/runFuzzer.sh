#!/usr/bin/env bash
# Fuzzes whole sessions for the given number of seconds and fails on any finding.
#   tests/fuzz/runFuzzer.sh BUILD_DIR SECONDS
# BUILD_DIR is a build configured with -DTARSK_FUZZ=ON. New inputs collect in
# BUILD_DIR/fuzz-corpus, which starts from the committed seeds and the session
# transcripts; a crashing input lands in BUILD_DIR/fuzz-artifacts. Whatever it finds
# is mended with a session transcript of the input, which later runs start from.
set -euo pipefail
build=$1
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
corpus=$build/fuzz-corpus
mkdir -p "$corpus" "$build/fuzz-artifacts"
sessions=$here/../sessions
if [ -d "$sessions" ]; then
  find "$sessions" -name '*.in' | while read -r transcript; do
    cp "$transcript" "$corpus/transcript-$(echo "${transcript#"$sessions"/}" | tr / -)"
  done
fi
exec "$build/tests/fuzz/tarsk_session_fuzzer" \
  -max_total_time="$seconds" -timeout=5 -rss_limit_mb=1024 -max_len=4096 \
  -dict="$here/tarsk.dict" -print_final_stats=1 \
  -artifact_prefix="$build/fuzz-artifacts/" \
  "$corpus" "$here/corpus"
