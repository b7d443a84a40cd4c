#!/usr/bin/env bash
# Makes throwaway signing keys for a test release in FOLDER (which it creates,
# mode 0700): a certificate authority (ca.pem, ca.key), a code-signing
# certificate issued by it with its chain and key (signing.p12) and the
# PKCS#12 file's password (password), and a GnuPG home (gnupg/) holding one
# signing key, release-test@halcyonix.invalid. Prints nothing on success.
# The keys are for one run: remove FOLDER afterwards (stop its gpg-agent
# first: gpgconf --kill gpg-agent with GNUPGHOME set). Usage: release_keys.sh FOLDER
set -euo pipefail
folder=$1
mkdir -m 0700 -p "$folder"
cd "$folder"
quiet() { "$@" >/dev/null 2>&1 || { echo "release_keys.sh: failed: $*" >&2; exit 1; }; }
quiet openssl req -x509 -newkey rsa:3072 -nodes -keyout ca.key -out ca.pem -days 2 \
  -subj "/CN=Halcyonix Scanner throwaway test CA" \
  -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign
quiet openssl req -newkey rsa:3072 -nodes -keyout signing.key -out signing.csr \
  -subj "/CN=Halcyonix Scanner throwaway test signing"
printf '%s\n' basicConstraints=CA:FALSE keyUsage=critical,digitalSignature \
  extendedKeyUsage=codeSigning >signing.ext
quiet openssl x509 -req -in signing.csr -CA ca.pem -CAkey ca.key -set_serial 1 -days 2 \
  -extfile signing.ext -out signing.pem
openssl rand -hex 24 >password
quiet openssl pkcs12 -export -inkey signing.key -in signing.pem -certfile ca.pem \
  -out signing.p12 -passout file:password
rm -f signing.csr signing.ext signing.key
mkdir -m 0700 gnupg
quiet env GNUPGHOME="$folder/gnupg" gpg --batch --passphrase '' \
  --quick-generate-key "Halcyonix Scanner release test <release-test@halcyonix.invalid>" \
  ed25519 sign 2d
