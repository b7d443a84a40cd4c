#!/usr/bin/env bash
# Makes throwaway signing keys for a test release in FOLDER (which it creates,
# mode 0700): a certificate authority (ca.pem, ca.key); a code-signing
# certificate issued by it, its chain (signing-chain.pem) and its key in a
# SoftHSM token of the folder's own (softhsm2.conf, tokens/; the token
# "halcyonix-release-test", the key "signing", the PIN in pin), as a
# certificate authority now hands out code-signing keys only on a token or
# HSM; a time-stamping certificate and key for a test time-stamp authority
# (tsa.pem, tsa.key); and a GnuPG home (gnupg/) holding one signing key,
# release-test@halcyonix.invalid. Prints nothing on success. The keys are for
# one run: remove FOLDER afterwards (stop its gpg-agent first: gpgconf --kill
# gpg-agent with GNUPGHOME set). Usage: release_keys.sh FOLDER
set -euo pipefail
folder=$(realpath -m "$1")
mkdir -m 0700 -p "$folder"
cd "$folder"
quiet() { "$@" >/dev/null 2>&1 || { echo "release_keys.sh: failed: $*" >&2; exit 1; }; }
quiet openssl req -x509 -newkey rsa:3072 -nodes -keyout ca.key -out ca.pem -days 2 \
  -subj "/CN=Halcyonix Scanner throwaway test CA" \
  -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign
# issue NAME SUBJECT EXTENSION...: NAME.pem and NAME.key, issued by the authority.
issue() {
  local name=$1 subject=$2
  shift 2
  quiet openssl req -newkey rsa:3072 -nodes -keyout "$name.key" -out "$name.csr" -subj "$subject"
  printf '%s\n' basicConstraints=CA:FALSE "$@" >"$name.ext"
  quiet openssl x509 -req -in "$name.csr" -CA ca.pem -CAkey ca.key -set_serial "0x$(openssl rand -hex 8)" \
    -days 2 -extfile "$name.ext" -out "$name.pem"
  rm -f "$name.csr" "$name.ext"
}
issue signing "/CN=Halcyonix Scanner throwaway test signing" keyUsage=critical,digitalSignature \
  extendedKeyUsage=codeSigning
issue tsa "/CN=Halcyonix Scanner throwaway test time stamps" keyUsage=critical,digitalSignature \
  extendedKeyUsage=critical,timeStamping
cat signing.pem ca.pem >signing-chain.pem
# The signing key goes into the token and nowhere else.
mkdir -m 0700 tokens
printf 'directories.tokendir = %s\nobjectstore.backend = file\nlog.level = ERROR\n' \
  "$folder/tokens" >softhsm2.conf
openssl rand -hex 16 >pin
so_pin=$(openssl rand -hex 16)
export SOFTHSM2_CONF=$folder/softhsm2.conf
quiet softhsm2-util --init-token --free --label halcyonix-release-test --pin "$(cat pin)" --so-pin "$so_pin"
quiet openssl pkcs8 -topk8 -nocrypt -in signing.key -out signing.pk8
quiet softhsm2-util --import signing.pk8 --token halcyonix-release-test --label signing --id 01 \
  --pin "$(cat pin)"
rm -f signing.key signing.pk8
mkdir -m 0700 gnupg
quiet env GNUPGHOME="$folder/gnupg" gpg --batch --passphrase '' \
  --quick-generate-key "Halcyonix Scanner release test <release-test@halcyonix.invalid>" \
  ed25519 sign 2d
