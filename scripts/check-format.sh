#!/usr/bin/env bash
# Fails, listing them, when C++ files of the tree differ from its .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
off=()
while IFS= read -r f; do
  clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || off+=("$f")
done < <(git ls-files '*.cpp' '*.h')
if [ ${#off[@]} -gt 0 ]; then
  echo "These files differ from .clang-format (run clang-format -i on them):" >&2
  printf '  %s\n' "${off[@]}" >&2
  exit 1
fi
