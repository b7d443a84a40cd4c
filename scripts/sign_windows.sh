#!/usr/bin/env bash
# Signs a Windows program in place (Authenticode, SHA-256) when the release is
# signed, and does nothing otherwise. Run by the release's packaging on the
# program before it is packed, and by NSIS on the uninstaller and the
# installer as it writes them. Usage: sign_windows.sh FILE
#
# The key, one of:
#   SCANNER_SIGN_PKCS12          a PKCS#12 file: the certificate, its chain and its private key
#   SCANNER_SIGN_PKCS11_MODULE   a PKCS#11 module (the token's or HSM's library), with
#   SCANNER_SIGN_PKCS11_KEY      the key's PKCS#11 URI (pkcs11:token=...;object=...) and
#   SCANNER_SIGN_CERTS           a PEM file: the code-signing certificate and its chain
# SCANNER_SIGN_PASSWORD_FILE     a file holding the PKCS#12 file's password or the token's PIN
# SCANNER_SIGN_TIMESTAMP_URL     an RFC 3161 time-stamping service; required, as a
#                                signature without a time stamp stops validating when
#                                the certificate expires, unless
# SCANNER_SIGN_NO_TIMESTAMP=1    says that none is wanted
# SOURCE_DATE_EPOCH              the signing time, so that a signature without a
#                                time stamp is the same in every run
set -euo pipefail
file=$1
problem() { echo "sign_windows.sh: $*" >&2; exit 1; }

if [ -n "${SCANNER_SIGN_PKCS12:-}" ] && [ -n "${SCANNER_SIGN_PKCS11_MODULE:-}" ]; then
  problem "SCANNER_SIGN_PKCS12 and SCANNER_SIGN_PKCS11_MODULE are both set: sign with one key"
fi
if [ -n "${SCANNER_SIGN_PKCS12:-}" ]; then
  key=(-pkcs12 "$SCANNER_SIGN_PKCS12")
elif [ -n "${SCANNER_SIGN_PKCS11_MODULE:-}" ]; then
  [ -n "${SCANNER_SIGN_PKCS11_KEY:-}" ] ||
    problem "SCANNER_SIGN_PKCS11_MODULE is set but SCANNER_SIGN_PKCS11_KEY (the key's URI) is not"
  [ -n "${SCANNER_SIGN_CERTS:-}" ] ||
    problem "SCANNER_SIGN_PKCS11_MODULE is set but SCANNER_SIGN_CERTS (the certificate chain) is not"
  key=(-pkcs11module "$SCANNER_SIGN_PKCS11_MODULE" -certs "$SCANNER_SIGN_CERTS"
       -key "$SCANNER_SIGN_PKCS11_KEY")
else
  exit 0  # an unsigned build
fi
[ -n "${SCANNER_SIGN_PASSWORD_FILE:-}" ] ||
  problem "a signing key is set but SCANNER_SIGN_PASSWORD_FILE (its password or PIN) is not"
if [ -n "${SCANNER_SIGN_TIMESTAMP_URL:-}" ]; then
  timestamp=(-ts "$SCANNER_SIGN_TIMESTAMP_URL")
elif [ "${SCANNER_SIGN_NO_TIMESTAMP:-}" = 1 ]; then
  timestamp=()
else
  problem "no SCANNER_SIGN_TIMESTAMP_URL: a signature without a time stamp stops validating when the certificate expires (SCANNER_SIGN_NO_TIMESTAMP=1 signs without one)"
fi
options=("${key[@]}" -readpass "$SCANNER_SIGN_PASSWORD_FILE" -h sha256 -n "Halcyonix Scanner"
         "${timestamp[@]}")
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
  options+=(-time "$SOURCE_DATE_EPOCH")
fi
signed=$(mktemp "$file.signed.XXXXXX")
trap 'rm -f "$signed"' EXIT
# osslsigncode writes a new file; it replaces the unsigned one, keeping its mode.
rm -f "$signed"
osslsigncode sign "${options[@]}" -in "$file" -out "$signed" >/dev/null
chmod --reference="$file" "$signed"
mv -f "$signed" "$file"
