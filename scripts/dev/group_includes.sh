#!/bin/sh
# Lays out every C++ source of the tree as .clang-format says, which groups the
# includes by layer (IncludeCategories); the files the code_style test checks,
# nothing else. Running it again changes nothing.
#
#   scripts/dev/group_includes.sh
set -eu
cd "$(git rev-parse --show-toplevel)"
format=$(command -v clang-format-14 || command -v clang-format)
git ls-files -- platform skarnel recorder model sdk views tools dimensions shell booleen flt tests bench fuzz cmake resources |
    grep -E '\.(cpp|h)$' | grep -v '/fixtures/' | xargs "$format" --style=file -i
