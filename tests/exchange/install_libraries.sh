#!/bin/sh
# Installs the calendar libraries the cross-checks read the exports with,
# when missing: python-icalendar with dateutil, libical and ical.js (npm,
# into the folder given). Never fails: a check whose library is missing
# skips with a message.
modules=$1
need=""
/usr/bin/python3 -c "import icalendar, dateutil" 2>/dev/null || need="$need python3-icalendar python3-dateutil"
pkg-config --exists libical 2>/dev/null || need="$need libical-dev"
command -v node >/dev/null 2>&1 || need="$need nodejs"
command -v npm >/dev/null 2>&1 || need="$need npm"
if [ -n "$need" ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo -n"
  echo "Installing:$need"
  { $sudo apt-get update -q && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q $need; } \
    >/dev/null 2>&1 || echo "could not install:$need"
fi
if [ ! -f "$modules/node_modules/ical.js/package.json" ] && command -v npm >/dev/null 2>&1; then
  mkdir -p "$modules"
  npm install --prefix "$modules" --no-audit --no-fund --silent ical.js >/dev/null 2>&1 \
    || echo "could not install ical.js"
fi
exit 0
