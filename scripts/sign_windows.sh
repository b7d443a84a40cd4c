#!/usr/bin/env bash
# Signs a Windows program in place (Authenticode, SHA-256) when the release is
# signed, and does nothing otherwise. Run by the release's packaging on the
# program before it is packed, and by NSIS on the uninstaller and the
# installer as it writes them. Usage: sign_windows.sh FILE
#
# SCANNER_SIGN_PKCS12         the certificate, its chain and its private key
# SCANNER_SIGN_PASSWORD_FILE  a file holding the PKCS#12 file's password
# SCANNER_SIGN_TIMESTAMP_URL  optional: an RFC 3161 time-stamping service
# SOURCE_DATE_EPOCH           the signing time, so that a signature without a
#                             time stamp is the same in every run
set -euo pipefail
file=$1
if [ -z "${SCANNER_SIGN_PKCS12:-}" ]; then
  exit 0
fi
if [ -z "${SCANNER_SIGN_PASSWORD_FILE:-}" ]; then
  echo "sign_windows.sh: SCANNER_SIGN_PKCS12 is set but SCANNER_SIGN_PASSWORD_FILE is not" >&2
  exit 1
fi
options=(-pkcs12 "$SCANNER_SIGN_PKCS12" -readpass "$SCANNER_SIGN_PASSWORD_FILE" -h sha256
         -n "Halcyonix Scanner")
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
  options+=(-time "$SOURCE_DATE_EPOCH")
fi
if [ -n "${SCANNER_SIGN_TIMESTAMP_URL:-}" ]; then
  options+=(-ts "$SCANNER_SIGN_TIMESTAMP_URL")
fi
signed=$(mktemp "$file.signed.XXXXXX")
trap 'rm -f "$signed"' EXIT
# osslsigncode writes a new file; it replaces the unsigned one, keeping its mode.
rm -f "$signed"
osslsigncode sign "${options[@]}" -in "$file" -out "$signed" >/dev/null
chmod --reference="$file" "$signed"
mv -f "$signed" "$file"
