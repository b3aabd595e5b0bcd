#!/usr/bin/env bash
# orvane-tool's refusals of the files it is given name the file and the system's reason.
source "$(dirname "$0")/lib.bash"

mkdir -p build folder
printf 'x' > build/readme.txt
printf 'x' > plain.txt
head -c 5000 /dev/zero > large.txt
"$TOOL" keygen secret.key public.key > /dev/null || fail "keygen: status $?"
"$TOOL" publish --sign secret.key build out > /dev/null || fail "publish --sign: status $?"

while IFS='|' read -r want args; do
    # shellcheck disable=SC2086
    expect 1 "$want" $args
    [ ! -s stdout ] || fail "$args: printed $(cat stdout)"
done <<'EOF'
orvane-tool publish: missing.key: cannot read the secret key file: No such file or directory|publish --sign missing.key build out2
orvane-tool publish: folder: cannot read the secret key file: Is a directory|publish --sign folder build out2
orvane-tool publish: large.txt: not a secret key file: it holds 5000 bytes, more than the 4096 one can hold|publish --sign large.txt build out2
orvane-tool publish: the game build "nowhere" is not a folder: No such file or directory|publish nowhere out2
orvane-tool publish: the game build "plain.txt" is not a folder: it is a file|publish plain.txt out2
orvane-tool verify: missing.dat: cannot read the update list: No such file or directory|verify missing.dat out/update3.sig public.key
orvane-tool verify: missing.sig: cannot read the signature file: No such file or directory|verify out/update3.dat missing.sig public.key
orvane-tool verify: large.txt: not a signature file: it holds 5000 bytes, more than the 4096 one can hold|verify out/update3.dat large.txt public.key
orvane-tool verify: plain.txt/public.key: cannot read the public key file: Not a directory|verify out/update3.dat out/update3.sig plain.txt/public.key
orvane-tool keygen: nowhere/secret.key: cannot create the secret key file: No such file or directory|keygen nowhere/secret.key other.pub
orvane-tool keygen: nowhere/public.key: cannot write the public key file: No such file or directory|keygen secret2.key nowhere/public.key
EOF
[ ! -e out2 ] || fail "a refused publish made its output folder"
echo "refusal_reasons.sh: ok"
