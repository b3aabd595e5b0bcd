#!/usr/bin/env bash
# orvane-tool verify: a list signed by publish verifies with its key file and with a players'
# [TRUST] KEY of two keys, naming which key and where it came from; a secret key given as the
# key is refused without being shown; a signature with S + L, one in the old form (over the
# list's own bytes) and a padded list are refused; settings that name no key or three are
# refused with what is wrong.
source "$(dirname "$0")/lib.bash"

# RFC 8032's first two key pairs: signing needs no new key (making one under Wine is
# avoided in tests).
seed1=9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60
pub1=d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a
pub2=3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c
printf 'orvane-ed25519-secret %s %s\n' "$seed1" "$pub1" >k.secret
printf '%s\n' "$pub1" >k.public
mkdir src
printf 'alpha' >src/a.dat
"$TOOL" publish src out --sign k.secret >/dev/null 2>&1 || fail "publish --sign failed"
expires=$(head -n 1 out/update3.dat | sed 's/.*expires=\([^ ]*\).*/\1/')

"$TOOL" verify out/update3.dat out/update3.sig k.public >stdout || fail "key file: status $?"
[ "$(cat stdout)" = "out/update3.dat: good signature by the key of the key file k.public, serial 1, expires $expires" ] ||
    fail "key file: $(cat stdout)"
printf '[TRUST]\r\nKEY=%s %s\r\n' "$pub2" "$pub1" >two.ini
"$TOOL" verify out/update3.dat out/update3.sig --config two.ini >stdout || fail "two keys: status $?"
[ "$(cat stdout)" = "out/update3.dat: good signature by the second key of [TRUST] KEY in two.ini, serial 1, expires $expires" ] ||
    fail "two keys: $(cat stdout)"

# Keys that are none, never shown when secret.
printf '[TRUST]\r\nKEY=%s %s %s\r\n' "$pub1" "$pub2" "$pub1" >three.ini
printf '[TRUST]\r\nKEY=%s %s\r\n' "$seed1" "$pub1" >pasted.ini
printf '[HOMEPAGE]\r\nHOME=x\r\n' >none.ini
expect 1 "orvane-tool verify: the key file k.secret holds a secret key, not the public key: give the .public file keygen wrote (and if players were given this, treat the secret key as leaked)" \
    verify out/update3.dat out/update3.sig k.secret
expect 1 "orvane-tool verify: [TRUST] KEY in pasted.ini holds a secret key, not the public key: give the .public file keygen wrote (and if players were given this, treat the secret key as leaked)" \
    verify out/update3.dat out/update3.sig --config pasted.ini
! grep -q "${seed1:0:12}" stdout stderr || fail "the secret key was shown"
expect 1 "orvane-tool verify: [TRUST] KEY in three.ini names more than two keys" \
    verify out/update3.dat out/update3.sig --config three.ini
expect 1 "orvane-tool verify: none.ini: has no [TRUST] KEY setting" \
    verify out/update3.dat out/update3.sig --config none.ini

# Signatures that must not verify: S + L (the same equation, a second spelling), the old form
# over the list's own bytes (made by openssl), and the right signature over a padded list.
python3 - out/update3.sig >malleated.sig <<'PY'
import sys
sig = bytes.fromhex(open(sys.argv[1]).read().strip())
L = 2**252 + 27742317777372353535851937790883648493
s = int.from_bytes(sig[32:], 'little') + L
sys.stdout.write((sig[:32] + s.to_bytes(32, 'little')).hex() + '\r\n')
PY
printf '302e020100300506032b657004220420%s' "$seed1" | xxd -r -p >k.der
openssl pkeyutl -sign -rawin -inkey k.der -keyform DER -in out/update3.dat | xxd -p -c 64 >old.sig
cp out/update3.dat padded.dat
printf 'E x.gz x 1 1 sha256=%064d\r\n' 0 >>padded.dat
refusal="refused: update3.dat is not signed by the key in FtpConfig.ini [TRUST] KEY (keys from the key file k.public)"
expect 1 "orvane-tool verify: out/update3.dat: $refusal" verify out/update3.dat malleated.sig k.public
expect 1 "orvane-tool verify: out/update3.dat: $refusal" verify out/update3.dat old.sig k.public
expect 1 "orvane-tool verify: padded.dat: $refusal" verify padded.dat out/update3.sig k.public
