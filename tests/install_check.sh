#!/bin/sh
# make install's rules, staged under a scratch DESTDIR: the program, its
# compressed manual page and the sample art land where a user looks.
# usage: install_check.sh BUILD_DIR
set -eu
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR=$stage cmake --install "$1" --prefix /usr >/dev/null
for f in usr/bin/qrbview usr/share/man/man1/qrbview.1.gz usr/share/qrbview/art/COLORS.QRB \
         usr/share/doc/qrbview/copyright usr/share/doc/qrbview/changelog.gz; do
  [ -f "$stage/$f" ] || { echo "missing: /$f"; find "$stage" -type f; exit 1; }
done
gzip -t "$stage/usr/share/man/man1/qrbview.1.gz"
"$stage/usr/bin/qrbview" --version
