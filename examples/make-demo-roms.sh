#!/usr/bin/env bash
# Writes the demo folder: small made-up images with SNES internal headers,
# laid out the way the menu meets them on disk (LoROM and HiROM, bare or
# behind a 512-byte copier header, split sets with and without an
# extension). No game is inside; each image holds a few lines of start-up
# code, its header and its vectors, and is zero elsewhere.
#
# Usage: examples/make-demo-roms.sh [folder]   (default: examples/roms)
# The same bytes come out on every run.
# le16 below gives two words on purpose.
# shellcheck disable=SC2046
set -euo pipefail
export LC_ALL=C

out="${1:-$(dirname "$0")/roms}"
mkdir -p "$out"

readonly KIB=1024
readonly COPIER=512
readonly NOTE="cartmenu demo image - no game inside"

# put FILE OFFSET HEX...: write the bytes at the offset, file size unchanged
# unless they go past its end.
put() {
  local file=$1 offset=$2
  shift 2
  local escaped=""
  for byte in "$@"; do escaped+="\\x$byte"; done
  printf '%b' "$escaped" | dd of="$file" bs=1 seek="$((offset))" conv=notrunc status=none
}

# put_text FILE OFFSET TEXT
put_text() {
  printf '%s' "$3" | dd of="$1" bs=1 seek="$(($2))" conv=notrunc status=none
}

# blank FILE SIZE: a file of SIZE zero bytes.
blank() {
  head -c "$2" /dev/zero >"$1"
}

# byte_sum FILE SKIP: the 16-bit sum of the bytes after the first SKIP.
byte_sum() {
  od -An -v -tu1 -j "$2" "$1" | awk '{ for (k = 1; k <= NF; k++) s += $k } END { print s % 65536 }'
}

# Two bytes, low first, as two words (callers leave it unquoted).
le16() {
  printf '%02X %02X' $(($1 & 0xFF)) $((($1 >> 8) & 0xFF))
}

# internal_header FILE AT TITLE MAP SIZE_CODE COUNTRY: the 64 bytes at
# 0x7FC0 (LoROM) or 0xFFC0 (HiROM) of the cartridge, AT being that place
# in the file. The title is padded with spaces to 21 characters; the
# checksum pair starts as 0xFFFF/0x0000 so the sum can be taken over it.
internal_header() {
  local file=$1 at=$2 title=$3 map=$4 size_code=$5 country=$6
  put_text "$file" "$at" "$(printf '%-21.21s' "$title")"
  # map mode, cartridge type (ROM only), ROM size, RAM size, country,
  # licensee, version, checksum complement, checksum
  put "$file" $((at + 0x15)) "$map" 00 "$size_code" 00 "$country" 00 00 FF FF 00 00
  # native NMI at $8010, emulation reset at $8000
  put "$file" $((at + 0x2A)) 10 80
  put "$file" $((at + 0x3C)) 00 80
}

# checksum FILE AT SKIP [MORE_FILES...]: the checksum over the cartridge
# bytes of FILE (after SKIP copier bytes) and of the further parts of a
# split set, stored at the header at AT.
checksum() {
  local file=$1 at=$2 skip=$3
  shift 3
  local sum
  sum=$(byte_sum "$file" "$skip")
  for part in "$@"; do sum=$(((sum + $(byte_sum "$part" 0)) % 65536)); done
  put "$file" $((at + 0x1C)) $(le16 $((sum ^ 0xFFFF))) $(le16 "$sum")
}

# The first instructions of a bank-0 program: SEI; CLC; XCE; REP #$30;
# LDX #$1FFF; TXS; then a tight loop, with the note after it.
lorom_code() {
  put "$1" "$2" 78 18 FB C2 30 A2 FF 1F 9A 80 FE
  put_text "$1" $(($2 + 0x20)) "$NOTE"
}

# HiROM code runs from bank $C0, where the image starts; it switches on
# fast ROM first. The reset vector lands in the bank-0 mirror at $8000,
# which jumps there.
hirom_code() {
  put "$1" "$2" 78 18 A9 01 8D 0D 42 FB C2 30 80 FE
  put "$1" $(($2 + 0x8000)) 5C 00 00 C0
  put_text "$1" $(($2 + 0x20)) "$NOTE"
}

# Copier headers: 512 bytes in front of the cartridge image.
swc_header() {  # FILE BLOCKS_OF_8K FLAGS
  put "$1" 0 $(le16 "$2") "$3"
  put "$1" 8 AA BB 04
}
fig_header() {  # FILE BLOCKS_OF_8K SPLIT HIROM
  put "$1" 0 $(le16 "$2") "$3" "$4" 77 83
}
gd3_header() {
  put_text "$1" 0 "GAME DOCTOR SF 3"
}

lorom() {  # FILE TITLE COPIER_BYTES COUNTRY
  local file=$1 base=$3
  blank "$file" $((base + 32 * KIB))
  lorom_code "$file" "$base"
  internal_header "$file" $((base + 0x7FC0)) "$2" 20 05 "$4"
}

hirom() {  # FILE TITLE COPIER_BYTES COUNTRY
  local file=$1 base=$3
  blank "$file" $((base + 64 * KIB))
  hirom_code "$file" "$base"
  internal_header "$file" $((base + 0xFFC0)) "$2" 31 06 "$4"
}

# A 64 KiB LoROM program cut into two 32 KiB parts; the header sits in the
# first, the checksum covers both. FIRST_COPIER is the copier header size
# of the first part (and of the second when SECOND_COPIER says so).
split_lorom() {  # FIRST SECOND TITLE FIRST_COPIER SECOND_COPIER
  local first=$1 second=$2 base=$4 second_base=$5
  blank "$first" $((base + 32 * KIB))
  blank "$second" $((second_base + 32 * KIB))
  lorom_code "$first" "$base"
  put_text "$second" $((second_base + 0x20)) "$NOTE"
  internal_header "$first" $((base + 0x7FC0)) "$3" 20 06 01
}

cd "$out"

# Bare images: the header at 0x7FC0 and 0xFFC0.
lorom starfall.sfc "STARFALL DEMO" 0 01
checksum starfall.sfc 0x7FC0 0
hirom HIBANK.SFC "HIBANK SCROLLER" 0 02
checksum HIBANK.SFC 0xFFC0 0

# Behind a copier header: the header at 0x81C0 and 0x101C0. The long name
# shows how a name of more than 12 characters is shortened in the list.
lorom pixel-town-demo.smc "PIXEL TOWN DEMO" $COPIER 00
swc_header pixel-town-demo.smc 4 00
checksum pixel-town-demo.smc $((COPIER + 0x7FC0)) $COPIER

hirom DEEPSEA.SMC "DEEP SEA SONAR" $COPIER 01
swc_header DEEPSEA.SMC 8 30
checksum DEEPSEA.SMC $((COPIER + 0xFFC0)) $COPIER

hirom ORBIT.FIG "ORBIT SANDBOX" $COPIER 01
fig_header ORBIT.FIG 8 00 80
checksum ORBIT.FIG $((COPIER + 0xFFC0)) $COPIER

# Split sets: only the first part is listed, TILEQST.1 by its extension and
# SF4CAVEA by the extensionless rule (SF4CAVEB has a sibling ending in A).
split_lorom TILEQST.1 TILEQST.2 "TILE QUEST PART ONE" $COPIER $COPIER
swc_header TILEQST.1 4 40
swc_header TILEQST.2 4 00
checksum TILEQST.1 $((COPIER + 0x7FC0)) $COPIER <(tail -c +$((COPIER + 1)) TILEQST.2)

split_lorom SF4CAVEA SF4CAVEB "CAVE ECHO TEST" $COPIER 0
gd3_header SF4CAVEA
checksum SF4CAVEA $((COPIER + 0x7FC0)) $COPIER SF4CAVEB
