#!/usr/bin/env bash
# Runs the whole test suite: installs what is missing, then builds
# warning-free and runs each test once, in the build that learns the most
# from it: the unit tests and the program end to end under AddressSanitizer
# and UBSan, and under ThreadSanitizer; the macOS backend against a stand-in;
# the release twice, and the shipped program end to end; the Windows program
# under Wine; the fuzzer for a bounded time. The end-to-end tests include a
# window manager (mutter) and display servers they end on purpose. Each
# section and build step says how long it took.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc 2>/dev/null || echo 2)
e2e_jobs=$((jobs + 1))
fuzz_seconds=${FUZZ_SECONDS:-60}

# section TITLE: ends the section under way with its time, and starts the
# next (none when TITLE is empty, with the whole run's time instead).
section_title=
section_started=$SECONDS
section() {
  if [ -n "$section_title" ]; then
    echo "-- $section_title: $((SECONDS - section_started)) s"
  fi
  section_title=$1
  section_started=$SECONDS
  if [ -n "$1" ]; then echo "== $1"; else echo "-- all tests: $SECONDS s"; fi
}

# timed COMMAND...: runs it and says how long it took.
timed() {
  local started=$SECONDS
  "$@"
  echo "   (${*:1:3} ...: $((SECONDS - started)) s)"
}

section "what the build and tests need, installed where missing"
bash scripts/deps.sh

section "the program and every unit test under AddressSanitizer and UBSan, and end to end"
# The test builds shorten the silence before the progress box shows a hint,
# and write GLib's and GTK's warnings out, where the tests see a toolkit
# misuse. No plain build runs the tests as well: each test runs once, in the
# build that learns the most from it (the shipped program runs end to end
# with the release, below).
cmake -S . -B build-asan -DSCANNER_WERROR=ON -DSCANNER_SANITIZE=address -DCMAKE_BUILD_TYPE=Debug \
  -DSCANNER_SILENCE_HINT_SECONDS=4 -DSCANNER_GLIB_WARNINGS=ON
timed cmake --build build-asan -j"$jobs"
export ASAN_OPTIONS=halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
timed ctest --test-dir build-asan --output-on-failure -L unit -j"$jobs"
# End to end, the modules that feed the program outside input (datagrams,
# names of every length and script, broken networks), show it in the boxes,
# or end the run while boxes and their guards are live. Each module has a
# network namespace and a display of its own: they run side by side, most of
# their time being spent waiting on the boxes.
timed ctest --test-dir build-asan --output-on-failure -L e2e -j"$e2e_jobs" \
  -R '^e2e\.(test_scan_flow|test_failures|test_network|test_display_loss|test_accessible_names|test_subnet|test_question_fit|test_yes_guard)(\.|$)'
# The README's recipe for the Debian package, under a umask that lets only
# its owner read what it makes: the package's folders are readable all the same.
(cd build-asan && umask 0077 && cpack -G DEB >/dev/null)
if dpkg-deb --contents build-asan/halcyonix-scanner_*.deb | grep -v '^drwxr-xr-x' | grep '^d'; then
  echo "the Debian package built under umask 077 has folders other users cannot read" >&2
  exit 1
fi
rm -f build-asan/halcyonix-scanner_*.deb
unset ASAN_OPTIONS UBSAN_OPTIONS

section "the program and its threads' unit tests under ThreadSanitizer, and end to end"
# The unit tests of the code that runs threads (the listener and its
# hand-over, the end requests, the silence hint, the boxes' threads); end to
# end, the modules that walk every way a run ends (cancel, answers, errors, a
# lost display, a window manager's focus rules) and the silence hint's thread
# beside the scan. The desktop libraries are not instrumented: tests/tsan.supp
# keeps their inner workings out of the reports, never the program's own code.
thread_tests='discovery_tests system_tests scan_flow_tests gtk_dialogs_tests gtk_breakdown_tests'
cmake -S . -B build-tsan -DSCANNER_WERROR=ON -DSCANNER_SANITIZE=thread -DCMAKE_BUILD_TYPE=Debug \
  -DSCANNER_SILENCE_HINT_SECONDS=4 -DSCANNER_GLIB_WARNINGS=ON
# shellcheck disable=SC2086 # the programs, one word each
timed cmake --build build-tsan -j"$jobs" --target halcyonix-scanner $thread_tests
TSAN_OPTIONS=halt_on_error=1 \
  timed ctest --test-dir build-tsan --output-on-failure -j"$jobs" \
  -R '^((discovery_tests|system_tests|scan_flow_tests|gtk_dialogs_tests)\.|gtk_breakdown$)'
TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/tests/tsan.supp" \
  timed ctest --test-dir build-tsan --output-on-failure -L e2e -j"$e2e_jobs" \
  -R '^e2e\.(test_scan_flow|test_failures|test_process|test_wayland|test_display_loss|test_window_manager|test_silence_hint)(\.|$)'

section "the macOS dialog backend (osascript) and its app bundle, built here and run against a stand-in"
# The progress box's hint after 3 s of silence instead of 20: the
# end-to-end tests wait for it (they read the delay from the build). Its
# unit tests ran above; here only the program and the bundle are built, for
# what needs them: the end-to-end module and the bundle's checks.
cmake -S . -B build-osascript -DSCANNER_WERROR=ON -DSCANNER_DIALOGS=osascript \
  -DCMAKE_BUILD_TYPE=Debug -DSCANNER_SILENCE_HINT_SECONDS=3
timed cmake --build build-osascript -j"$jobs" --target halcyonix-scanner macos_bundle
timed ctest --test-dir build-osascript --output-on-failure -L 'e2e|bundle' -j"$jobs"

section "the release, twice: from two clones, with other umasks and time zones, the same bytes"
# Each clone holds the last commit, which is what a release is built from;
# the second lies in a folder whose path holds a space. Both are signed with
# throwaway keys made for this run (tests/release_keys.sh): a certificate
# authority, a code-signing key in a SoftHSM token (through osslsigncode's
# PKCS#11 path), a time-stamp authority on loopback (tests/
# timestamp_authority.py, openssl ts behind a small HTTP server), and a GnuPG
# key. Every signature is checked against them; the Windows program and
# uninstaller that the signed installer installs are checked by the installer
# test, in the Windows section below (SCANNER_SIGNED_INSTALLER,
# SCANNER_SIGNING_CA). The time stamps and the OpenPGP signature record when
# they were made: the Linux packages are the same bytes, and the Windows
# programs are once osslsigncode has taken their signatures off.
# Then the release's packages: lintian and rpmlint, and the program installed
# from the RPM into a scratch root and run end to end from there; the .deb's
# own checks follow.
releases=$(mktemp -d)
keys=$releases/keys
tests/release_keys.sh "$keys"
mkdir -m 0700 "$keys/tsa"
tests/timestamp_authority.py "$keys/tsa" "$keys/tsa.pem" "$keys/tsa.key" "$keys/ca.pem" 3600 \
  >"$keys/tsa/url" &
tsa=$!
trap 'kill "$tsa" 2>/dev/null || true' EXIT
timestamp_url=
for _ in $(seq 100); do
  timestamp_url=$(head -n 1 "$keys/tsa/url")
  [ -n "$timestamp_url" ] && break
  kill -0 "$tsa"  # it ended: no authority
  sleep 0.1
done
[ -n "$timestamp_url" ]
signing=(SOFTHSM2_CONF="$keys/softhsm2.conf" SCANNER_SIGN_PKCS11_MODULE=/usr/lib/softhsm/libsofthsm2.so
         "SCANNER_SIGN_PKCS11_KEY=pkcs11:token=halcyonix-release-test;object=signing;type=private"
         SCANNER_SIGN_CERTS="$keys/signing-chain.pem" SCANNER_SIGN_PASSWORD_FILE="$keys/pin"
         SCANNER_SIGN_TIMESTAMP_URL="$timestamp_url"
         GNUPGHOME="$keys/gnupg" SCANNER_GPG_KEY=release-test@halcyonix.invalid)
git clone --quiet --no-hardlinks . "$releases/first"
git clone --quiet --no-hardlinks . "$releases/with space/second"
# Without a time stamp a signed release is refused before anything is built.
if (cd "$releases/first" && env "${signing[@]}" SCANNER_SIGN_TIMESTAMP_URL= scripts/release.sh) \
     2>"$releases/refusal"; then
  echo "a release was signed without a time stamp" >&2
  exit 1
fi
grep -q 'SCANNER_SIGN_NO_TIMESTAMP=1' "$releases/refusal"
(cd "$releases/first" && umask 0022 && env TZ=UTC "${signing[@]}" scripts/release.sh)
(cd "$releases/with space/second" && umask 0077 && env TZ=Pacific/Chatham "${signing[@]}" \
  scripts/release.sh)
kill "$tsa"
wait "$tsa" || true
trap - EXIT
for release in "$releases/first" "$releases/with space/second"; do
  GNUPGHOME="$keys/gnupg" gpg --verify "$release/dist/SHA256SUMS.asc" "$release/dist/SHA256SUMS"
  mkdir "$release/unsigned"
  unzip -q "$release"/dist/halcyonix-scanner-*-win64.zip -d "$release/unsigned"
  osslsigncode remove-signature -in "$release"/unsigned/*/halcyonix-scanner.exe \
    -out "$release/unsigned/halcyonix-scanner.exe" >/dev/null
done
# The keys go as soon as the releases are made; the authority's certificate stays.
GNUPGHOME="$keys/gnupg" gpgconf --kill gpg-agent
rm -rf "$keys/gnupg" "$keys/tokens" "$keys/pin" "$keys/ca.key" "$keys/tsa.key" "$keys/tsa"
for file in "$releases/first"/dist/*.deb "$releases/first"/dist/*.rpm \
            "$releases/first/unsigned/halcyonix-scanner.exe"; do
  other=$releases/with\ space/second/${file#"$releases/first/"}
  if ! cmp "$file" "$other"; then
    diffoscope "$file" "$other" || true
    exit 1
  fi
done
dist=$releases/first/dist
# Installable files, their checksums and the checksums' signature: nothing else.
ls "$dist"
test "$(ls "$dist" | grep -cv -e '\.deb$' -e '\.rpm$' -e '-win64\.exe$' -e '-win64\.zip$' \
  -e '^SHA256SUMS$' -e '^SHA256SUMS\.asc$')" = 0
osslsigncode verify -CAfile "$keys/ca.pem" -TSA-CAfile "$keys/ca.pem" \
  -in "$dist"/halcyonix-scanner-*-win64.exe
portable=$(mktemp -d)
unzip -q "$dist"/halcyonix-scanner-*-win64.zip -d "$portable"
osslsigncode verify -CAfile "$keys/ca.pem" -TSA-CAfile "$keys/ca.pem" \
  -in "$portable"/*/halcyonix-scanner.exe
# The program as shipped: its imports and hardening.
scripts/check_windows_program.sh "$portable"/*/halcyonix-scanner.exe
rm -rf "$portable"
signed_installer=$(mktemp -d)
cp "$keys/ca.pem" "$dist"/halcyonix-scanner-*-win64.exe "$signed_installer"/
(cd "$dist" && sha256sum --check --quiet SHA256SUMS)
lintian --fail-on error,warning "$dist"/halcyonix-scanner_*.deb
rpmlint --strict -c data/rpm/rpmlint.toml "$dist"/halcyonix-scanner-*.rpm
rpm --force-debian --root "$releases/rpm-root" --nodeps --install "$dist"/halcyonix-scanner-*.rpm
# The shipped program end to end: the main path, and the module that runs it
# short of descriptors, threads, stack and address space, which the
# sanitizers' shadow memory cannot take part in. Then the benchmark, once, as
# a smoke test (its figures are not judged here).
shipped=$releases/rpm-root/usr/bin/halcyonix-scanner
for module in test_scan_flow.ScanFlow.test_broadcast_leads_to_the_question_and_return_visits_the_instance \
              test_abnormal_ends; do
  SCANNER_BIN=$shipped SCANNER_SILENCE_HINT_SECONDS=20 PYTHONWARNINGS=ignore::DeprecationWarning \
    timed tests/e2e/run.sh "$module"
done
SCANNER_BIN=$shipped bash scripts/bench.sh --runs 1

section "the Debian package of the release: check it, and run the installed program end to end"
deb=$(ls "$dist"/halcyonix-scanner_*.deb)
dpkg-deb --field "$deb" Package Version Depends
if [ "${CI:-}" = true ]; then
  # CI's machine is fresh and its own: install the package as a user would.
  apt-get install -y "$deb"
  root=
else
  # Elsewhere, leave the system alone and run the program from the unpacked package.
  root=$(mktemp -d)
  dpkg-deb -x "$deb" "$root"
fi
desktop-file-validate "$root"/usr/share/applications/org.halcyonix.Scanner.desktop
appstreamcli validate --no-net "$root"/usr/share/metainfo/org.halcyonix.Scanner.metainfo.xml
test -f "$root"/usr/share/icons/hicolor/scalable/apps/org.halcyonix.Scanner.svg
# The manual page, as packaged, renders without a warning (man writes them to stderr).
man_warnings=$(MANWIDTH=80 man --warnings -l "$root"/usr/share/man/man1/halcyonix-scanner.1.gz 2>&1 >/dev/null)
if [ -n "$man_warnings" ]; then
  printf 'halcyonix-scanner(1) has warnings:\n%s\n' "$man_warnings" >&2
  exit 1
fi
if [ "${CI:-}" = true ]; then
  # Each firewall reads the package's definition, with the firewall off. Only
  # with the package installed: the tools read their system folders and need root.
  firewalld_info=$(firewall-offline-cmd --info-service=halcyonix-scanner)
  printf '%s\n' "$firewalld_info"
  grep -qx '  ports: 38733/udp' <<<"$firewalld_info"
  ufw_info=$(ufw app info halcyonix-scanner)
  printf '%s\n' "$ufw_info"
  grep -qx '  38733/udp' <<<"$ufw_info"
fi
for module in test_scan_flow.ScanFlow.test_broadcast_leads_to_the_question_and_return_visits_the_instance \
              test_wayland; do
  SCANNER_BIN="$root"/usr/bin/halcyonix-scanner PYTHONWARNINGS=ignore::DeprecationWarning \
    tests/e2e/run.sh "$module"
done
rm -rf "$releases"

section "the fuzzer of the broadcast parser and the question text, built"
CXX=clang++ cmake -S . -B build-fuzz -DSCANNER_FUZZ=ON -DSCANNER_WERROR=ON
timed cmake --build build-fuzz -j"$jobs"

section "the Windows program under Wine: cross-build, installer and zip, unit and end-to-end tests; the fuzzer beside them"
# The hint after 3 s, as in the osascript build.
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake \
  -DSCANNER_WERROR=ON -DCMAKE_BUILD_TYPE=Release -DSCANNER_SILENCE_HINT_SECONDS=3
timed cmake --build build-windows -j"$jobs"
# The installer of this build, for the installer test; the shipped program
# and its zip were checked with the release above.
rm -f build-windows/halcyonix-scanner-*-win64.*
(cd build-windows && cpack -G NSIS)
# The unit tests under Wine, with the build's wineserver in a network
# namespace of its own where the machine allows; each end-to-end module makes
# its own namespace and wineserver.
in_own_network=()
if unshare --net true 2>/dev/null; then
  in_own_network=(unshare --net -- bash -c 'ip link set lo up && exec "$@"' -)
fi
"${in_own_network[@]}" bash -c 'build-windows/wine.sh wineboot && \
  ctest --test-dir build-windows --output-on-failure -L unit -j"$1"; status=$?; \
  WINEPREFIX=$PWD/build-windows/wineprefix wineserver --kill; exit $status' - "$jobs"
# The end-to-end modules one at a time (Wine keeps a core busy), beside the
# fuzzer, which takes the other for ${fuzz_seconds} s. The installer test also
# installs the signed release's installer and checks the signatures on the
# program and the uninstaller it installs.
corpus=$(mktemp -d)
cp tests/fuzz/corpus/* "$corpus"/
build-fuzz/tests/fuzz/question_fuzzer -max_total_time="$fuzz_seconds" -print_final_stats=1 \
  -artifact_prefix=build-fuzz/ "$corpus" >build-fuzz/fuzzing.log 2>&1 &
fuzzer=$!
SCANNER_SIGNED_INSTALLER=$(ls "$signed_installer"/halcyonix-scanner-*-win64.exe) \
  SCANNER_SIGNING_CA=$signed_installer/ca.pem \
  timed ctest --test-dir build-windows --output-on-failure -L e2e
rm -rf "$signed_installer"
echo "the fuzzer, for ${fuzz_seconds} s:"
fuzzed=0
wait "$fuzzer" || fuzzed=$?
tail -n 12 build-fuzz/fuzzing.log
rm -rf "$corpus"
if [ "$fuzzed" != 0 ]; then
  echo "the fuzzer found a fault (status $fuzzed): see build-fuzz/" >&2
  exit 1
fi

section ""
