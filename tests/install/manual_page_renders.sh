#!/bin/sh
# Renders one manual page as man(1) shows it at 80 columns and fails on any warning, or when the
# page lacks one of the sections every page of the suite has.
set -u
page=$1
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
  printf '%s: man warns:\n%s\n' "$page" "$warnings" >&2
  exit 1
fi
missing=
for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" ENVIRONMENT FILES EXAMPLES "SEE ALSO"; do
  grep -q "^\.SH \"*$section\"*\$" "$page" || missing="$missing [$section]"
done
if [ -n "$missing" ]; then
  echo "$page: sections missing:$missing" >&2
  exit 1
fi
