#!/usr/bin/env bash
# Builds every artifact the project ships from the last commit, in build
# folders of its own (build-release/), into dist/: the Debian package, the
# RPM, the Windows installer and portable zip, and an archive of the macOS
# bundle tree laid out here (unsigned), with dist/SHA256SUMS beside them.
# Installs what is missing first. On success it prints one line per artifact,
# its checksum and its path; on failure, the end of the failing step's log.
#
# The artifacts are reproducible: the same commit gives the same bytes,
# whatever the folder, the time, the umask or the time zone of the run. The
# one date that goes into them is the last commit's (SOURCE_DATE_EPOCH).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "release.sh: the tree has uncommitted changes; a release is built from a commit" >&2
  exit 1
fi

# The environment of the run stays out of the artifacts.
umask 022
export TZ=UTC LC_ALL=C.UTF-8 LANG=C.UTF-8
unset CFLAGS CXXFLAGS CPPFLAGS LDFLAGS MAKEFLAGS
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH

work=build-release
dist=dist
rm -rf "$work" "$dist"
mkdir -p "$work/logs" "$dist"
jobs=$(nproc 2>/dev/null || echo 2)

# step NAME COMMAND...: runs the command with its output in the step's log.
step() {
  local name=$1
  shift
  if ! "$@" >"$work/logs/$name.log" 2>&1; then
    echo "release.sh: step '$name' failed: $*" >&2
    tail -n 40 "$work/logs/$name.log" >&2
    exit 1
  fi
}

step deps bash scripts/deps.sh

version=$(sed -n 's/^project(halcyonix_scanner VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
if [ -z "$version" ]; then
  echo "release.sh: no project version found in CMakeLists.txt" >&2
  exit 1
fi
common=(-DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release -DSCANNER_REPRODUCIBLE=ON -DSCANNER_WERROR=ON)

# The Debian package and the RPM, built with Debian's hardening flags.
linux=$work/linux
step linux-configure cmake -S . -B "$linux" "${common[@]}" -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="-D_FORTIFY_SOURCE=2 -fstack-protector-strong" \
  -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro,-z,now"
step linux-build cmake --build "$linux" -j"$jobs"
step linux-package bash -c 'cd "$1" && cpack -G "DEB;RPM"' - "$linux"
cp "$linux"/halcyonix-scanner_*.deb "$linux"/halcyonix-scanner-*.rpm "$dist"/

# The Windows installer and the portable zip.
windows=$work/windows
step windows-configure cmake -S . -B "$windows" "${common[@]}" \
  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake
step windows-build cmake --build "$windows" -j"$jobs"
step windows-package bash -c 'cd "$1" && cpack -G "NSIS;ZIP"' - "$windows"
cp "$windows"/halcyonix-scanner-*-win64.exe "$windows"/halcyonix-scanner-*-win64.zip "$dist"/

# The macOS bundle tree around the osascript build, as laid out here: its
# program is this system's build, and nothing in it is signed. Its boxes run
# the system's osascript, as on a Mac, not the stand-in the tests run, whose
# path is this checkout's.
macos=$work/macos
step macos-configure cmake -S . -B "$macos" "${common[@]}" -DSCANNER_DIALOGS=osascript \
  -DSCANNER_OSASCRIPT=/usr/bin/osascript
step macos-build cmake --build "$macos" -j"$jobs" --target macos_bundle
# Members sorted, owned by root, with the commit's time and the modes a
# umask of 022 gives, whatever the umask of the build.
step macos-archive bash -c 'tar --create --sort=name --format=gnu --owner=0 --group=0 --numeric-owner \
    --mode=u=rwX,go=rX --mtime="@$SOURCE_DATE_EPOCH" --directory "$1" "Halcyonix Scanner.app" |
    gzip -9n >"$2"' \
  - "$macos" "$dist/halcyonix-scanner-$version-macos-bundle-unsigned.tar.gz"

(cd "$dist" && sha256sum -- * >SHA256SUMS)
sed 's|  |  dist/|' "$dist/SHA256SUMS"
