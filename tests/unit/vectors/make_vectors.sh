#!/usr/bin/env bash
# Makes the fixed test vectors of this folder with the openssl CLI. Run once; the outputs are committed.
set -euo pipefail
cd "$(dirname "$0")"
export LC_ALL=C.UTF-8
long=$(printf 'k%.0s' $(seq 1000))
salts=(0102030405060708 a0b1c2d3e4f50617 0000000000000000 ffffffffffffffff fedcba9876543210)
passwords=("" "P" "pässwörd" "秘密" "$long")

# Known answers for the key derivation: salt, password as hex of its UTF-8, key, iv.
: > kat.tsv
for i in "${!passwords[@]}"; do
  pw=${passwords[$i]}; salt=${salts[$i]}
  out=$(QV_PASS="$pw" openssl enc -aes-256-cbc -md md5 -S "$salt" -pass env:QV_PASS -P 2>/dev/null)
  key=$(sed -n 's/^key=//p' <<<"$out"); iv=$(sed -n 's/^iv *=//p' <<<"$out")
  printf '%s\t%s\t%s\t%s\n' "$salt" "$(printf '%s' "$pw" | xxd -p | tr -d '\n')" "$key" "$iv" >> kat.tsv
done

# Whole files for a fixed salt: OpenSSL 3 does not write the header with -S, so it is put in front here.
for n in 0 1 15 16 17 100; do
  head -c "$n" /dev/urandom | base64 -w0 | head -c "$n" > "plain_$n.bin"
  { printf 'Salted__'; printf '%s' a0b1c2d3e4f50617 | xxd -r -p;
    QV_PASS='pässwörd' openssl enc -aes-256-cbc -md md5 -S a0b1c2d3e4f50617 -pass env:QV_PASS \
      -in "plain_$n.bin" 2>/dev/null; } > "sealed_$n.txts"
done

# Wrong passwords whose last block still passes the padding check: only the UTF-8 decoding can reject them.
printf '%s\n%s\n' '日本語のテキスト、秘密のメモ。' 'second line of the secret note' > padding_plain.txt
QV_PASS=right openssl enc -aes-256-cbc -md md5 -pass env:QV_PASS -in padding_plain.txt -out padding.txts 2>/dev/null
: > padding_passwords.txt
for i in $(seq 0 5000); do
  if QV_PASS="wrong$i" openssl enc -d -aes-256-cbc -md md5 -pass env:QV_PASS -in padding.txts >/dev/null 2>&1; then
    echo "wrong$i" >> padding_passwords.txt
    [ "$(wc -l < padding_passwords.txt)" -ge 4 ] && break
  fi
done

# A short text sealed in the SHA-256 key form (openssl's default) under a salt found so that its one block also
# passes in the MD5 form, as text of a kind: a reader that took the first form whose text is UTF-8 would open it
# wrong.
cc -O2 -o "${TMPDIR:-/tmp}/find_two_forms" find_two_forms.c -lcrypto
printf '%s' '1234-5678-9012!' > two_forms_plain.txt
salt=$("${TMPDIR:-/tmp}/find_two_forms" 4711 "$(cat two_forms_plain.txt)")
{ printf 'Salted__'; printf '%s' "$salt" | xxd -r -p;
  QV_PASS=4711 openssl enc -aes-256-cbc -md sha256 -S "$salt" -pass env:QV_PASS -in two_forms_plain.txt 2>/dev/null; } \
  > two_forms.txts

# A note sealed by crypto-js's AES.encrypt(text, passphrase).toString(): the same container in base64, on one line
# with no break at its end. Needs Node.js with crypto-js (npm install crypto-js; NODE_PATH to its folder).
printf '%s\n%s' 'crypto-js で暗号化したメモ。' 'second line, no break at the end' > cryptojs_plain.txt
node -e 'const C = require("crypto-js"), fs = require("fs");
fs.writeFileSync("cryptojs.txts", C.AES.encrypt(fs.readFileSync("cryptojs_plain.txt", "utf8"), "秘密 pw").toString());'

# The same for a text that holds a control character (a DEL typed into a PIN), under a salt found so that the MD5
# form gives text of a person's characters: neither reading may be chosen on its characters alone.
printf 'pin\x7f1234' > pin_del_plain.txt
salt=$("${TMPDIR:-/tmp}/find_two_forms" 4711 "$(cat pin_del_plain.txt)" text)
{ printf 'Salted__'; printf '%s' "$salt" | xxd -r -p;
  QV_PASS=4711 openssl enc -aes-256-cbc -md sha256 -S "$salt" -pass env:QV_PASS -in pin_del_plain.txt 2>/dev/null; } \
  > pin_del.txts
