#!/bin/sh
# Checks the expectations of the test scripts against Free Pascal where the languages agree:
# each script is compiled natively with fpc -Mdelphi and its output compared with its
# "// expect:" lines. Scripts marked "// fpc: skip" use what only our engine has.
# Usage: tests/pascal/check-with-fpc.sh  (needs fpc; not part of the test suite)
set -u
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/fpc-prelude.inc" "$work/prelude.inc"
status=0
for script in "$here"/scripts/*.pas; do
    name=$(basename "$script" .pas)
    grep -q "// fpc: skip" "$script" && continue
    cp "$script" "$work/$name.dws"
    printf 'program %s_fpc;\n{$I prelude.inc}\n{$I %s.dws}\n.\n' "$name" "$name" > "$work/${name}_fpc.pas"
    if ! (cd "$work" && fpc -Mdelphi -O1 "${name}_fpc.pas" > "$name.log" 2>&1); then
        echo "$name: fpc cannot compile it"; grep -i error "$work/$name.log" | head -3; status=1; continue
    fi
    (cd "$work" && "./${name}_fpc" > "$name.out" 2>&1)
    if grep -o "// expect: .*" "$script" | sed 's|// expect: ||' | diff "$work/$name.out" - > "$work/$name.diff"; then
        echo "$name: fpc agrees"
    else
        echo "$name: fpc differs"; cat "$work/$name.diff"; status=1
    fi
done
exit $status
