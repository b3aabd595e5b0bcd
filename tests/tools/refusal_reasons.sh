#!/usr/bin/env bash
# orvane-tool's refusals of the files it is given name the file and the system's reason.
source "$(dirname "$0")/lib.bash"

mkdir -p build folder
printf 'x' > build/readme.txt
printf 'x' > plain.txt
head -c 5000 /dev/zero > large.txt

# The Windows build runs through a wrapper script under Wine, whose key draws are kept to the
# one test of key generation.
windows=0
if head -c 2 "$TOOL" | grep -q '#!'; then
    windows=1
fi

while IFS='|' read -r want args; do
    if [ "$windows" = 1 ] && [ "${args%% *}" = keygen ]; then
        continue
    fi
    # shellcheck disable=SC2086
    expect 1 "$want" $args
    [ ! -s stdout ] || fail "$args: printed $(cat stdout)"
done <<'EOF'
orvane-tool publish: missing.key: cannot read the secret key file: No such file or directory|publish --sign missing.key build out2
orvane-tool publish: folder: cannot read the secret key file: Is a directory|publish --sign folder build out2
orvane-tool publish: large.txt: not a secret key file: it holds 5000 bytes, more than the 4096 one can hold|publish --sign large.txt build out2
orvane-tool publish: the game build "nowhere" is not a folder: No such file or directory|publish nowhere out2
orvane-tool publish: the game build "plain.txt" is not a folder: it is a file|publish plain.txt out2
orvane-tool verify: missing.dat: cannot read the update list: No such file or directory|verify missing.dat plain.txt plain.txt
orvane-tool verify: missing.sig: cannot read the signature file: No such file or directory|verify plain.txt missing.sig plain.txt
orvane-tool verify: large.txt: not a signature file: it holds 5000 bytes, more than the 4096 one can hold|verify plain.txt large.txt plain.txt
orvane-tool verify: plain.txt/public.key: cannot read the public key file: Not a directory|verify plain.txt plain.txt plain.txt/public.key
orvane-tool keygen: nowhere/secret.key: cannot create the secret key file: No such file or directory|keygen nowhere/secret.key other.pub
orvane-tool keygen: nowhere/public.key: cannot write the public key file: No such file or directory|keygen secret.key nowhere/public.key
EOF
[ ! -e out2 ] || fail "a refused publish made its output folder"
echo "refusal_reasons.sh: ok"
