#!/bin/sh
# Fails when a string or character literal under src/ or tests/ has a character that GBK
# lacks. Such a literal would compile to a 4-byte GB18030 sequence without any warning.
set -u
top=${1:-.}
bad=0
pattern="\"(?:[^\"\\\\\\n]|\\\\.)*\"|'(?:[^'\\\\\\n]|\\\\.)+'"
for f in $(find "$top/src" "$top/tests" -name '*.cpp' -o -name '*.h' | sort); do
  # One conversion for the whole file's literals; only a file that fails is looked at literal
  # by literal, to name them.
  grep -oP "$pattern" "$f" | grep -P '[^\x00-\x7F]' | iconv -f UTF-8 -t GBK >/dev/null 2>&1 &&
    continue
  grep -noP "$pattern" "$f" | grep -P '[^\x00-\x7F]' |
  while IFS= read -r hit; do
    literal=${hit#*:}
    if ! printf '%s' "$literal" | iconv -f UTF-8 -t GBK >/dev/null 2>&1; then
      echo "$f:${hit%%:*}: not in GBK: $literal"
      echo x >>"${TMPDIR:-/tmp}/gbk-check.$$"
    fi
  done
done
if [ -e "${TMPDIR:-/tmp}/gbk-check.$$" ]; then rm -f "${TMPDIR:-/tmp}/gbk-check.$$"; exit 1; fi
echo "all string literals convert to GBK"
