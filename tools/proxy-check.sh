#!/bin/sh
# The README's nginx and Caddy configurations, run as written in front of karel-server:
#
#     tools/proxy-check.sh [BUILD] [SITE]
#
# BUILD holds karel-server (default build), SITE is the page (default build-web/site). The
# configurations are taken from README.md's code blocks, with only their names, ports and
# certificate paths changed: everything listens on free ports of 127.0.0.1, with a self-signed
# certificate for the name karel.test made for the run. Through each proxy: the page, the API,
# a teacher's sign-in (and its cookie marked Secure), a sign-in from a foreign Origin refused,
# then web/test/proxy_check.mjs in headless Chromium (the service worker, a pupil's sign-in and
# hand-in, the page offline). Needs nginx (nginx-light), caddy, openssl, curl and chromium with
# web/test's puppeteer-core; a missing proxy is skipped and said so. Everything it starts is
# stopped at the end; the exit status is 1 when a check failed.
set -eu
build=${1:-build}
site=${2:-build-web/site}
here=$(cd "$(dirname "$0")/.." && pwd)
dir=$(mktemp -d /tmp/karel-proxy-XXXXXX)
server_pid=""
caddy_pid=""
nginx_conf=""

stop_all() {
  [ -n "$nginx_conf" ] && nginx -c "$nginx_conf" -p "$dir" -s stop 2>/dev/null
  [ -n "$caddy_pid" ] && kill "$caddy_pid" 2>/dev/null
  [ -n "$server_pid" ] && kill -TERM "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$dir"
}
trap stop_all EXIT INT TERM

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

failed=0
check() { # what, command...
  what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failed=1; fi
}

# A code block of the README: from its first line (a comment naming the file) to its closing
# brace at the block's own indentation.
readme_block() {
  awk -v first="$1" '
    $0 == "    " first { on = 1 }
    on { print substr($0, 5) }
    on && $0 == "    }" { exit }' "$here/README.md"
}

openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=karel.test" \
  -addext "subjectAltName=DNS:karel.test" -keyout "$dir/key.pem" -out "$dir/cert.pem" 2>/dev/null
spki=$(openssl x509 -in "$dir/cert.pem" -pubkey -noout | openssl pkey -pubin -outform der |
       openssl dgst -sha256 -binary | base64)

"$build/karel-server" --listen 127.0.0.1:0 --data "$dir/data" --site "$site" --demo \
  >"$dir/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 100); do grep -q '^Karel-palvelin: http' "$dir/server.log" && break; sleep 0.1; done
backend=$(sed -n 's|^Karel-palvelin: http://\([^/]*\)/.*|\1|p' "$dir/server.log")
[ -n "$backend" ] || { cat "$dir/server.log"; exit 1; }
password=$(sed -n 's/.*  salasana: \(.*\)$/\1/p' "$dir/server.log")
code=$(sed -n 's/.*(koodi \([A-Z0-9]*\)).*/\1/p' "$dir/server.log")
word=$(sed -n 's/^  Aino K: //p' "$dir/server.log")
pupil=$(curl -s "http://$backend/api/classes/$code/names" |
        python3 -c 'import json, sys; print([p["id"] for p in json.load(sys.stdin)["pupils"] if p["name"] == "Aino K"][0])')
echo "karel-server on $backend, demo class $code"

# The checks through one proxy at https://karel.test:PORT/.
through() { # name, port
  name=$1
  url="https://karel.test:$2/"
  c="curl -s --cacert $dir/cert.pem --resolve karel.test:$2:127.0.0.1"
  for _ in $(seq 50); do $c -o /dev/null "$url" && break; sleep 0.1; done
  login='{"name":"Opettaja","password":"'"$password"'"}'
  check "$name: the page (HTTP/2)" test "$($c -o /dev/null -w '%{http_code} %{http_version}' "$url")" = "200 2"
  check "$name: the API" test "$($c -o /dev/null -w '%{http_code}' "${url}api/session")" = 401
  headers=$($c -D - -o /dev/null -H "Origin: https://karel.test:$2" -H 'Content-Type: application/json' \
            -d "$login" "${url}api/teacher/login")
  check "$name: the teacher signs in" sh -c "printf '%s' \"\$1\" | head -1 | grep -q ' 200'" - "$headers"
  check "$name: the session cookie is Secure" sh -c "printf '%s' \"\$1\" | grep -qi '^set-cookie: karel_session=.*; Secure'" - "$headers"
  check "$name: a foreign Origin is refused" test "$($c -o /dev/null -w '%{http_code}' \
        -H 'Origin: https://muu.example' -H 'Content-Type: application/json' -d "$login" \
        "${url}api/teacher/login")" = 403
  if command -v chromium >/dev/null && [ -d "$here/web/test/node_modules/puppeteer-core" ]; then
    (cd "$here/web/test" && node proxy_check.mjs "$url" "$spki" "$code" "$pupil" "$word" \
       "$dir/$name.png") | sed "s/^/$name: /" || failed=1
    [ -n "${KEEP_SCREENSHOTS:-}" ] && cp "$dir/$name.png" "$KEEP_SCREENSHOTS/"
  else
    echo "$name: chromium or web/test's puppeteer-core missing: the browser's check skipped"
  fi
  return 0
}

if command -v nginx >/dev/null; then
  port=$(free_port)
  nginx_conf="$dir/nginx.conf"
  {
    [ "$(id -u)" = 0 ] && echo "user root;"
    echo "daemon on; pid $dir/nginx.pid; error_log $dir/nginx-error.log;"
    echo "events { worker_connections 256; }"
    echo "http {"
    echo "  include /etc/nginx/mime.types; access_log $dir/nginx-access.log;"
    for t in client_body proxy fastcgi uwsgi scgi; do echo "  ${t}_temp_path $dir/$t;"; done
    readme_block "# /etc/nginx/sites-available/karel (nginx)" |
      sed -e "s|listen 443 ssl http2;|listen 127.0.0.1:$port ssl http2;|" \
          -e "s|server_name karel.koulu.fi;|server_name karel.test;|" \
          -e "s|/etc/ssl/karel/|$dir/|" -e "s|127.0.0.1:8080|$backend|"
    echo "}"
  } >"$nginx_conf"
  grep -q "listen 127.0.0.1:$port" "$nginx_conf" || { echo "README.md: no nginx block found"; exit 1; }
  nginx -c "$nginx_conf" -p "$dir" || { cat "$dir/nginx-error.log"; exit 1; }
  through "nginx $(nginx -v 2>&1 | sed 's|.*/||')" "$port"
else
  echo "nginx is not installed: its check skipped"
fi

if command -v caddy >/dev/null; then
  port=$(free_port)
  {
    printf '{\n\tadmin off\n\tauto_https disable_redirects\n\tstorage file_system %s/caddy\n}\n' "$dir"
    readme_block "# /etc/caddy/Caddyfile (Caddy gets its certificate itself when the name is public)" |
      sed -e "s|^karel.koulu.fi {|https://karel.test:$port {\n    bind 127.0.0.1\n    tls $dir/cert.pem $dir/key.pem|" \
          -e "s|127.0.0.1:8080|$backend|"
  } >"$dir/Caddyfile"
  grep -q "karel.test:$port" "$dir/Caddyfile" || { echo "README.md: no Caddy block found"; exit 1; }
  HOME=$dir XDG_DATA_HOME=$dir XDG_CONFIG_HOME=$dir \
    caddy run --config "$dir/Caddyfile" --adapter caddyfile >"$dir/caddy.log" 2>&1 &
  caddy_pid=$!
  through "caddy $(caddy version | cut -d' ' -f1)" "$port"
else
  echo "caddy is not installed: its check skipped"
fi

exit $failed
