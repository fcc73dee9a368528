#!/usr/bin/env bash
# The release files: tools/package.sh OUT
#   OUT/dist/lingqiao-<version>-win32.zip      the Windows program (i686, static) with the
#                                              examples, the guide and the notices
#   OUT/dist/lingqiao-tools_<version>_amd64.deb  lingqiao-run, lingqiao-console, lingqiao-sim
#   OUT/dist/SHA256SUMS
# built in OUT/package-win32 and OUT/package-linux (Release, LINGQIAO_RELEASE). The files
# depend only on the sources of the last commit: every time stamp is SOURCE_DATE_EPOCH, the
# commit's date, and no path of the build folders reaches them, so two runs in two folders
# give the same bytes. LINGQIAO_JOBS sets the build's parallel jobs.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:?usage: package.sh OUT}")
jobs=${LINGQIAO_JOBS:-$(nproc 2>/dev/null || echo 2)}
python=/usr/bin/python3  # Debian's, with python3-markdown

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null) ||
    { echo "package.sh: not a git checkout; set SOURCE_DATE_EPOCH" >&2; exit 2; }
fi
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C.UTF-8
umask 022
version=$(sed -n 's/^project(lingqiao VERSION \([0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")
win=$out/package-win32 linux=$out/package-linux dist=$out/dist
mkdir -p "$out"

say() { printf '== %s\n' "$*"; }
quietly() {  # runs a step with its output in a log, shown when the step fails
  local log=$1; shift
  "$@" >"$log" 2>&1 || { tail -n 40 "$log"; echo "package.sh: failed: $*" >&2; return 1; }
}

say "win32 Release build: lingqiao.exe, lingqiao-run.exe ($win)"
quietly "$out/package-win32.log" cmake -S "$root" -B "$win" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DLINGQIAO_TESTS=OFF -DLINGQIAO_BENCHMARKS=OFF -DLINGQIAO_RELEASE=ON
quietly "$out/package-win32.log" cmake --build "$win" -j "$jobs" --target lingqiao lingqiao-run

say "Linux Release build: lingqiao-run, lingqiao-console, lingqiao-sim ($linux)"
quietly "$out/package-linux.log" cmake -S "$root" -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DLINGQIAO_TESTS=OFF -DLINGQIAO_BENCHMARKS=OFF -DLINGQIAO_RELEASE=ON
quietly "$out/package-linux.log" cmake --build "$linux" -j "$jobs" \
  --target lingqiao-run lingqiao-console lingqiao-sim lingqiao_man_pages
rm -rf "$linux/cpack"
(cd "$linux" && quietly "$out/package-cpack.log" cpack -G DEB)

say "writing $dist"
rm -rf "$dist"
mkdir -p "$dist"
deb=lingqiao-tools_${version}_amd64.deb zip=lingqiao-${version}-win32.zip
cp "$linux/cpack/$deb" "$dist/$deb"
"$python" "$root/tools/make-guide.py" "$root/docs/使用说明.md" "$win/使用说明.html"
"$python" "$root/tools/make-notices.py" --for zip "$root/THIRD-PARTY-NOTICES.txt" "$win/THIRD-PARTY-NOTICES.txt"
"$python" "$root/tools/make-release-zip.py" "$dist/$zip" "$win/bin" "$win/使用说明.html" "$win/THIRD-PARTY-NOTICES.txt" \
  "$root"
(cd "$dist" && sha256sum "$zip" "$deb" >SHA256SUMS)
ls -l "$dist"
