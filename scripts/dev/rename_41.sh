#!/bin/sh
# Applies the rename table scripts/dev/rename_41.txt to the tracked sources.
# Whole-word replacement; re-running it after a merge renames what the merge
# brought in and changes nothing else. Stops before changing anything when a
# new name is already used while its old name is still there (a collision).
#
#   scripts/dev/rename_41.sh [table]
set -eu
cd "$(git rev-parse --show-toplevel)"
table=${1:-scripts/dev/rename_41.txt}

# The sources a name can appear in.
all=$(git ls-files -- '*.cpp' '*.h' '*.c' '*.inc' 'cmake/exports/*.txt' 'ARCHITECTURE.md' 'README.md')

rows=$(grep -v '^[[:space:]]*\(#\|$\)' "$table")
status=0
todo=""
IFS='
'
for row in $rows; do
    scope=$(printf '%s' "$row" | cut -f1)
    old=$(printf '%s' "$row" | cut -f2)
    new=$(printf '%s' "$row" | cut -f3)
    word=${old%(}
    if [ "$scope" = "*" ]; then files=$all; else files=$scope; fi
    [ "$scope" = "*" ] || [ -f "$scope" ] || { echo "rename_41: $scope is gone (row $word -> $new)"; continue; }
    if [ "$word" != "$old" ]; then pattern="\\b$word(?=\\s*\\()"; else pattern="\\b$word\\b"; fi
    # shellcheck disable=SC2086
    hits=$(printf '%s\n' $files | xargs grep -lP "$pattern" 2>/dev/null || true)
    [ -n "$hits" ] || continue
    # shellcheck disable=SC2086
    used=$(printf '%s\n' $all | xargs grep -lw -- "$new" 2>/dev/null || true)
    if [ -n "$used" ]; then
        echo "rename_41: collision: $new already appears in:" $used "(while $word remains in:" $hits")"
        status=1
    fi
    todo="$todo$pattern	$new	$(printf '%s ' $hits)
"
done
[ $status -eq 0 ] || exit 1
touched=""
for line in $todo; do
    pattern=$(printf '%s' "$line" | cut -f1)
    new=$(printf '%s' "$line" | cut -f2)
    hits=$(printf '%s' "$line" | cut -f3)
    printf '%s' "$hits" | P="$pattern" N="$new" xargs perl -pi -e 's/$ENV{P}/$ENV{N}/g'
    touched="$touched $hits"
    echo "renamed $(printf '%s' "$pattern" | sed 's/^\\b//; s/\\b$//; s/(?=.*//') -> $new in $hits"
done

# Longer names can push a line past the limit: the touched files are laid out
# again as the code_style test wants them.
unset IFS
format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -n "$format" ] && [ -n "$touched" ]; then
    printf '%s\n' $touched | grep -E '\.(cpp|h|c)$' | sort -u | xargs "$format" --style=file -i
fi
