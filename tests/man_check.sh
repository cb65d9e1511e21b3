#!/bin/sh
# The manual page formats without a single groff warning.
# usage: man_check.sh PAGE
set -eu
out=$(groff -ww -z -man "$1" 2>&1)
[ -z "$out" ] || { echo "$out"; exit 1; }
