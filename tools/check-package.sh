#!/usr/bin/env bash
# Checks the release files of tools/package.sh: tools/check-package.sh DIST
#   - the zip's and the Debian package's file lists are the expected ones (tests/package/);
#     the zip's texts are UTF-8 with a byte-order mark and CR LF, its scripts GBK with CR LF,
#     its programs carry a version resource with the project's version and product name;
#   - SHA256SUMS holds for both; the package depends on adb and its shared libraries; lintian
#     (where it is installed) finds no error and no warning in it;
#   - the zip as Debian's unzip (Info-ZIP's unzip 6.0, as old as the unzippers many Windows
#     machines still have) lists it and unpacks it into an empty folder: every name as written;
#   - from there: lingqiao-run.exe --version and a --dry-run of every example, under Debian's
#     32-bit Wine in LINGQIAO_WINEPREFIX32 (where the machine does not run i386 programs: the
#     win64 build's lingqiao-run.exe in LINGQIAO_WIN64_BIN put in its place, under wine64 in
#     LINGQIAO_WINEPREFIX, and a note; neither: a note);
#   - the package unpacked with dpkg-deb -x: its lingqiao-run --version, and the demo and its
#     own all-commands example run by its own lingqiao-run and lingqiao-sim through Debian's adb
#     (tools/demo.sh).
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
dist=$(realpath "${1:?usage: check-package.sh DIST}")
python=/usr/bin/python3
version=$(sed -n 's/^project(lingqiao VERSION \([0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")
zip=$dist/lingqiao-${version}-win32.zip deb=$dist/lingqiao-tools_${version}_amd64.deb
work=$(mktemp -d "${TMPDIR:-/tmp}/lingqiao-package-check.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=()

say() { printf '== %s\n' "$*"; }
fail() { printf 'FAILED: %s\n' "$*"; failed+=("$1"); }
listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

say "file lists and texts"
"$python" - "$zip" "$root/tests/package/zip-contents.txt" "$version" <<'PY' || fail "zip contents"
import struct, sys, zipfile
archive, expected = zipfile.ZipFile(sys.argv[1]), open(sys.argv[2], encoding="utf-8").read().split()
major, minor, patch = (int(n) for n in sys.argv[3].split("."))
names = archive.namelist()
ok = names == expected
if not ok:
    print("zip entries:", names, "\nexpected:   ", expected)
for info in archive.infolist():
    data = archive.read(info)
    if not info.filename.isascii() and not info.flag_bits & 0x800:
        ok = False; print(info.filename, ": a name that is not ASCII and lacks the UTF-8 flag")
    lines = data.split(b"\r\n")
    if info.filename.endswith((".txt", ".html")):
        if not data.startswith(b"\xef\xbb\xbf") or any(b"\n" in l or b"\r" in l for l in lines):
            ok = False; print(info.filename, ": not UTF-8 with a byte-order mark and CR LF")
        data[3:].decode("utf-8")
    elif info.filename.endswith(".exe"):
        # The version resource: VS_FIXEDFILEINFO's signature, then file and product version.
        at = data.find(struct.pack("<I", 0xFEEF04BD))
        fixed = struct.unpack_from("<6I", data, at + 8) if at >= 0 else ()
        wanted = ((major << 16) | minor, patch << 16) * 2
        if fixed[:4] != wanted[:4] or "墨茴灵桥".encode("utf-16-le") not in data:
            ok = False; print(info.filename, ": no version resource of", sys.argv[3], "with the product name")
    elif info.filename.endswith(".Wexil"):
        if any(b"\n" in l or b"\r" in l for l in lines):
            ok = False; print(info.filename, ": line ends other than CR LF")
        data.decode("gbk")
sys.exit(0 if ok else 1)
PY
dpkg-deb -c "$deb" | awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' >"$work/deb-list"
diff -u "$root/tests/package/deb-contents.txt" "$work/deb-list" || fail "deb contents"
(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for package in adb libc6 libstdc++6 libgcc-s1 libpcre2-8-0 libpng16-16 libfreetype6; do
  [[ ", $depends," == *", $package "* || ", $depends," == *", $package,"* ]] ||
    fail "Depends lacks $package"
done

if command -v lintian >/dev/null; then
  say "lintian"
  findings=$(lintian --fail-on error,warning "$deb" 2>&1)
  status=$?
  # It says that it would rather not run as root; that is no finding.
  grep -v '^running with root privileges' <<<"$findings"
  [ "$status" = 0 ] || fail "lintian"
else
  say "no lintian here (./run deps installs it): the package is not checked by it"
fi

say "the zip as Debian's unzip lists and unpacks it"
# Names in UTF-8 as a user's terminal has them; in a locale without UTF-8 unzip writes #Uxxxx.
expected_names=$(cat "$root/tests/package/zip-contents.txt")
listed=$(LC_ALL=C.UTF-8 unzip -Z1 "$zip")
[ "$listed" = "$expected_names" ] || { diff <(echo "$expected_names") <(echo "$listed"); fail "unzip -Z1 names"; }
LC_ALL=C.UTF-8 unzip -l "$zip" | grep -v -e '^Archive:' -e '^ *Length' -e '^ *-----' -e ' files$'
mkdir "$work/zip"
LC_ALL=C.UTF-8 unzip -q "$zip" -d "$work/zip" || fail "unzip"
unpacked=$(cd "$work/zip" && find . -mindepth 1 \( -type d -printf '%P/\n' \) -o -printf '%P\n' | LC_ALL=C sort)
[ "$unpacked" = "$(LC_ALL=C sort <<<"$expected_names")" ] ||
  { diff <(LC_ALL=C sort <<<"$expected_names") <(echo "$unpacked"); fail "the files unzip wrote"; }

say "the unpacked zip's programs, under Wine"
# The program's exit status, and its output (GBK on a pipe, as on a Chinese Windows) as UTF-8
# without the CRs.
run_windows() {
  (set -o pipefail; cd "$work/zip" && "$root/cmake/wine-run" "$@" 2>"$work/wine-err" | iconv -f GBK -t UTF-8 | tr -d '\r')
}
wine_arch=
if [ -x /usr/lib/wine/wine ] && [ -f "${LINGQIAO_WINEPREFIX32:-/nonexistent}/system.reg" ]; then
  wine_arch=--win32
elif [ -n "${LINGQIAO_WIN64_BIN:-}" ] && [ -f "${LINGQIAO_WINEPREFIX:-/nonexistent}/system.reg" ]; then
  say "no 32-bit Wine here: the win64 build's lingqiao-run.exe in the unpacked folder, under wine64"
  cp "$LINGQIAO_WIN64_BIN/lingqiao-run.exe" "$work/zip/lingqiao-run.exe"
  wine_arch=--win64
else
  say "no 32-bit Wine prefix (LINGQIAO_WINEPREFIX32) and no win64 build: the zip's programs are not run"
fi
if [ -n "$wine_arch" ]; then
  args=(); [ "$wine_arch" = --win32 ] && args=(--win32)
  out=$(run_windows "${args[@]}" lingqiao-run.exe --version)
  [ "$out" = "lingqiao-run $version" ] || { cat "$work/wine-err"; fail "lingqiao-run.exe --version said: $out"; }
  echo "lingqiao-run.exe --version: $out"
  for example in "$work"/zip/Wexil/*.Wexil; do
    name=${example##*/}
    out=$(run_windows "${args[@]}" lingqiao-run.exe --strict --dry-run "Wexil\\$name")
    status=$?
    taps=$(grep -c '^> .* shell input tap ' <<<"$out")
    [ "$status" = 0 ] && { [ "$name" != taps-and-swipes.Wexil ] || [ "$taps" = 3 ]; } ||
      { echo "$out"; cat "$work/wine-err"; fail "the dry run of $name (exit $status, $taps taps)"; }
    echo "lingqiao-run.exe --dry-run Wexil\\$name: exit $status, $(grep -c '^> ' <<<"$out") console lines," \
         "$(grep -c '试运行：' <<<"$out") lines that would read the screen"
  done
fi

say "the Debian package unpacked with dpkg-deb -x"
dpkg-deb -x "$deb" "$work/deb"
for program in lingqiao-run lingqiao-sim; do
  out=$("$work/deb/usr/bin/$program" --version)
  [ "$out" = "$program $version" ] || fail "$program --version said: $out"
  echo "$program --version: $out"
done
# Installed, the package's relative Orvane/adb reaches the adb its dependency puts in /usr/bin.
mkdir -p "$work/deb/usr/bin" && ln -s /usr/bin/adb "$work/deb/usr/bin/adb"
for port in $(seq 16555 16655); do listening "$port" || break; done
for script in "$root/examples/demo.Wexil" "$work/deb/usr/share/doc/lingqiao-tools/examples/all-commands.Wexil"; do
  LINGQIAO_DEMO_PORT=$port LINGQIAO_DEMO_SCREENSHOT=$work/demo.png LINGQIAO_DEMO_SCRIPT=$script \
    "$root/tools/demo.sh" "$work/deb/usr/lib/lingqiao" >"$work/demo.log" 2>&1
  status=$?
  name=${script##*/}
  if [ "$status" != 0 ] || ! [ -s "$work/demo.png" ] || ! grep -q '"tap"' "$work/demo.log"; then
    cat "$work/demo.log"; fail "the run of $name from the package (exit $status)"
  else
    echo "$name run by the package's lingqiao-run against its lingqiao-sim: exit 0," \
         "$(grep -c '^   {' "$work/demo.log") device effects"
  fi
  rm -f "$work/demo.png"
done

if ((${#failed[@]})); then
  say "package checks FAILED: ${failed[*]}"
  exit 1
fi
say "package checks passed"
