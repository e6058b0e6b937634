#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop and a user find there.
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }

for f in bin/gmd bin/gmd-run bin/gmd-datafile bin/gmd-pascal \
         share/gmd/gmd.mdb etc/xdg/TAVRO/gmd.ini \
         share/applications/org.tavro.Marrowgate.desktop \
         share/metainfo/org.tavro.Marrowgate.metainfo.xml \
         share/icons/hicolor/scalable/apps/org.tavro.Marrowgate.svg \
         share/man/man1/gmd.1 share/man/man1/gmd-run.1 share/man/man1/gmd-datafile.1 share/man/man1/gmd-pascal.1; do
  [ -e "$prefix/$f" ] || fail "$f is not installed"
done
# Nothing of the build's test programs or demos comes along.
[ -z "$(ls "$prefix/bin" | grep -v -E '^gmd(-run|-datafile|-pascal)?$' || true)" ] || fail "unexpected programs in bin: $(ls "$prefix/bin")"

if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$prefix/share/metainfo/org.tavro.Marrowgate.metainfo.xml" || fail "metainfo does not validate"
fi
if command -v desktop-file-validate >/dev/null; then
  out=$(desktop-file-validate "$prefix/share/applications/org.tavro.Marrowgate.desktop" 2>&1) || fail "desktop entry: $out"
  [ -z "$out" ] || fail "desktop entry: $out"
fi
grep -q '^Exec=gmd$' "$prefix/share/applications/org.tavro.Marrowgate.desktop" || fail "desktop entry does not start gmd"
if command -v man >/dev/null; then
  for page in "$prefix"/share/man/man1/*.1; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man page $page"
    [ -z "$warnings" ] || fail "man page $page: $warnings"
  done
fi

# Every installed program explains itself.
"$prefix/bin/gmd" --version | grep -q '^gmd [0-9]' || fail "gmd --version"
"$prefix/bin/gmd" --help | grep -q 'usage: gmd' || fail "gmd --help"
"$prefix/bin/gmd-pascal" --help | grep -q 'usage: gmd-pascal' || fail "gmd-pascal --help"
{ "$prefix/bin/gmd-datafile" 2>&1 || true; } | grep -q 'usage: gmd-datafile' || fail "gmd-datafile usage"

# Started as the desktop menu starts it: another current folder, no settings named, a home of
# its own; it finds the data file and its pass phrase under the prefix and opens the demo.
home=$work/home
mkdir -p "$home" "$work/tmp"
chmod 700 "$work/tmp"
(cd "$work" && env -u GMD_SETTINGS HOME="$home" XDG_DATA_HOME="$home/.local/share" TEMP="$work/tmp" \
   "$prefix/bin/gmd" --quit-when-idle --screenshot "$work/first.png") >"$work/run.log" 2>&1 \
  || { cat "$work/run.log"; fail "the installed gmd did not open the demo"; }
[ -s "$work/first.png" ] || { cat "$work/run.log"; fail "no first screen"; }
# The working copy went with the run.
[ -z "$(find "$work/tmp" -name '*.mdb*' 2>/dev/null)" ] || fail "a working copy stayed behind"
echo "installed program ok"
