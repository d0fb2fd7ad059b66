#!/usr/bin/env bash
# lexidor-settings adds the server entry to a file without servers, and leaves a file that
# already names one as it was, byte for byte.
set -euo pipefail
tool=$1
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT

"$tool" "$folder/fresh.ini" add-server-if-none 127.0.0.1 7650 >/dev/null
expected=$'[Lexidor]\nserver0=127.0.0.1\nport0=7650\nnServers=1\n'
[[ $(cat "$folder/fresh.ini"; echo x) == "${expected}x" ]] || { echo "fresh file:"; cat "$folder/fresh.ini"; exit 1; }

printf '[Lexidor]\r\nnServers=1\r\nserver0=dict.example.org\r\nport0=765\r\n' >"$folder/kept.ini"
cp "$folder/kept.ini" "$folder/before.ini"
"$tool" "$folder/kept.ini" add-server-if-none 127.0.0.1 7650 >/dev/null
cmp "$folder/before.ini" "$folder/kept.ini"

# A count of zero or below configures nothing.
printf '[Lexidor]\nnServers=-3\n' >"$folder/negative.ini"
"$tool" "$folder/negative.ini" add-server-if-none 127.0.0.1 7650 >/dev/null
grep -qx 'nServers=1' "$folder/negative.ini"
grep -qx 'server0=127.0.0.1' "$folder/negative.ini"

if "$tool" "$folder/x.ini" remove-server 2>/dev/null; then echo "bad command accepted"; exit 1; fi
