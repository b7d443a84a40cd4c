#!/usr/bin/env bash
# Builds every artifact the project ships from the last commit, in build
# folders of its own (build-release/), into dist/: the Debian package, the
# RPM, the Windows installer and portable zip, with dist/SHA256SUMS beside
# them. Installs what is missing first. On success it prints one line per
# artifact, its checksum and its path, and whether the release is signed; on
# failure, the end of the failing step's log.
#
# Signing, when the maintainer supplies the keys:
#   SCANNER_SIGN_PKCS12, or SCANNER_SIGN_PKCS11_MODULE, SCANNER_SIGN_PKCS11_KEY
#   and SCANNER_SIGN_CERTS (a key on a token or HSM); SCANNER_SIGN_PASSWORD_FILE;
#   and SCANNER_SIGN_TIMESTAMP_URL, which a signed release requires unless
#   SCANNER_SIGN_NO_TIMESTAMP=1: Authenticode signatures on the Windows
#   program, its uninstaller and its installer (scripts/sign_windows.sh);
#   SCANNER_GPG_KEY: dist/SHA256SUMS.asc, a detached armoured signature of
#   SHA256SUMS, made with that key from the caller's GnuPG home (GNUPGHOME).
#
# The artifacts are reproducible: the same commit gives the same bytes,
# whatever the folder, the time, the umask or the time zone of the run. The
# one date that goes into them is the last commit's (SOURCE_DATE_EPOCH), the
# Authenticode signing time included; only an RFC 3161 time stamp and the
# OpenPGP signature record when they were made.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "release.sh: the tree has uncommitted changes; a release is built from a commit" >&2
  exit 1
fi

# The environment of the run stays out of the artifacts. (The packages' own
# files and folders have fixed modes whatever the umask, but the .deb's
# members take theirs from it.)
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

windows_key=${SCANNER_SIGN_PKCS12:-${SCANNER_SIGN_PKCS11_MODULE:-}}
# A signature without a time stamp stops validating when the certificate
# expires: refused before anything is built, unless asked for.
if [ -n "$windows_key" ] && [ -z "${SCANNER_SIGN_TIMESTAMP_URL:-}" ] &&
   [ "${SCANNER_SIGN_NO_TIMESTAMP:-}" != 1 ]; then
  echo "release.sh: signing needs SCANNER_SIGN_TIMESTAMP_URL (an RFC 3161 time-stamping service); SCANNER_SIGN_NO_TIMESTAMP=1 signs without a time stamp" >&2
  exit 1
fi

step deps bash scripts/deps.sh

version=$(sed -n 's/^project(halcyonix_scanner VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
if [ -z "$version" ]; then
  echo "release.sh: no project version found in CMakeLists.txt" >&2
  exit 1
fi
common=(-DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release -DSCANNER_REPRODUCIBLE=ON -DSCANNER_WERROR=ON)

# The Debian package and the RPM, built with Debian's hardening flags, in a
# folder whose path holds no space, which rpmbuild cannot handle: this
# checkout's path may have one.
linux=$(mktemp -d /tmp/halcyonix-release.XXXXXX)
trap 'rm -rf "$linux"' EXIT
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

(cd "$dist" && sha256sum -- * >SHA256SUMS)
if [ -n "${SCANNER_GPG_KEY:-}" ]; then
  step checksums-sign gpg --batch --yes --local-user "$SCANNER_GPG_KEY" --armor \
    --detach-sign --output "$dist/SHA256SUMS.asc" "$dist/SHA256SUMS"
fi
sed 's|  |  dist/|' "$dist/SHA256SUMS"
if [ -n "$windows_key" ]; then
  if [ -n "${SCANNER_SIGN_TIMESTAMP_URL:-}" ]; then stamp="time-stamped"; else stamp="no time stamp"; fi
  echo "signed: the Windows program, uninstaller and installer (Authenticode, SHA-256, $stamp)"
else
  echo "unsigned: the Windows program, uninstaller and installer (no SCANNER_SIGN_PKCS12 or SCANNER_SIGN_PKCS11_MODULE)"
fi
if [ -n "${SCANNER_GPG_KEY:-}" ]; then
  echo "signed: dist/SHA256SUMS, by dist/SHA256SUMS.asc"
else
  echo "unsigned: dist/SHA256SUMS (no SCANNER_GPG_KEY)"
fi
