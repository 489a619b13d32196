#!/usr/bin/env bash
# Checks what Explorer and the screen saver list will read from vimb.scr, without
# running it: the version record, the main icon and the manifest.
#   check-resources.sh VIMB.SCR VIMB.ICO
# Needs exiftool (libimage-exiftool-perl), wrestool/icotool (icoutils) and the
# mingw-w64 objdump.
set -euo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: $0 VIMB.SCR VIMB.ICO" >&2
  exit 2
fi
exe=$1
icon=$2

for tool in exiftool wrestool icotool od cmp x86_64-w64-mingw32-objdump; do
  if ! command -v "$tool" >/dev/null; then
    echo "FAIL: $tool is not installed" >&2
    exit 1
  fi
done

status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}

hex() { od -An -tx1 -v | tr -d ' \n'; }

# Version record. -f prints "-" for a missing string, so the empty ones are
# checked to be present as well as empty.
declare -A want=(
  [FileVersionNumber]=1.2.0.0
  [ProductVersionNumber]=1.2.0.0
  [CompanyName]="Quendix Software"
  [FileDescription]="Vimb Screensaver"
  [FileVersion]=1.2.0.0
  [ProductVersion]=1.2.0.0
  [InternalName]=""
  [LegalCopyright]=""
  [LegalTrademarks]=""
  [OriginalFileName]=""
  [ProductName]=""
  [Comments]=""
  [LanguageCode]=0409
  [CharacterSet]=04E4
)
declare -A got=()
tags=()
for tag in "${!want[@]}"; do tags+=("-$tag"); done
while IFS= read -r line; do
  if [[ $line =~ ^([A-Za-z]+):\ ?(.*)$ ]]; then
    got[${BASH_REMATCH[1]}]=${BASH_REMATCH[2]}
  fi
done < <(exiftool -n -S -f "${tags[@]}" "$exe")
for tag in "${!want[@]}"; do
  if [[ ! -v got[$tag] ]]; then
    fail "exiftool did not report $tag"
  elif [[ ${got[$tag]} != "${want[$tag]}" ]]; then
    fail "$tag is '${got[$tag]}', expected '${want[$tag]}'"
  fi
done

# Windows finds the strings through VarFileInfo\Translation, which must name the
# same language and code page as the string block: 0x0409, 1252.
translation=$(printf 'Translation' | iconv -f ASCII -t UTF-16LE | hex)
if ! wrestool -x --raw --type=16 "$exe" | hex | grep -Eq "${translation}0000(0000)?0904e404"; then
  fail "VarFileInfo Translation is not 0x0409, 1252"
fi

# Icon: exactly one group, MAINICON, whose single image is vimb.ico's.
listing=$(wrestool -l "$exe")
groups=$(grep -c -- '--type=14 ' <<<"$listing" || true)
images=$(grep -c -- '--type=3 ' <<<"$listing" || true)
if [[ $groups -ne 1 ]]; then
  fail "expected one icon group, found $groups"
elif ! grep -q -- "--type=14 --name='MAINICON' " <<<"$listing"; then
  fail "the icon group is not named MAINICON"
fi
if [[ $images -ne 1 ]]; then
  fail "expected one icon image, found $images"
fi

if [[ $status -eq 0 ]]; then
  sizes=$(wrestool -x --type=14 "$exe" | icotool -l -)
  if [[ $sizes != "--icon --index=1 --width=32 --height=32 --bit-depth=4 --palette-size=16" ]]; then
    fail "icon is not one 32x32 16-colour image: $sizes"
  fi
  # A .ico is a 6-byte header, 16-byte entries ending in the image offset, then the
  # images; in the resources the entry fields and image are stored separately.
  if ! cmp -s <(wrestool -x --raw --type=14 "$exe" | head -c 18) <(head -c 18 "$icon"); then
    fail "icon group entry differs from $icon"
  fi
  if ! cmp -s <(wrestool -x --raw --type=3 "$exe") <(tail -c +23 "$icon"); then
    fail "icon image differs from $icon"
  fi
fi

# The process manifest (resource 1 of type 24) is the one in the source tree:
# per-monitor DPI awareness and version 6 of the common controls.
if ! cmp -s <(wrestool -x --raw --type=24 --name=1 "$exe") "$(dirname "$icon")/vimb.manifest"; then
  fail "manifest resource 1 differs from vimb.manifest"
fi
# No debug information shipped: the symbols live in vimb.scr.debug.
if x86_64-w64-mingw32-objdump -h "$exe" | grep -q '\.debug_'; then
  fail "vimb.scr carries debug sections"
fi

if [[ $status -eq 0 ]]; then
  echo "version record, icon, manifest and stripping OK"
fi
exit $status
