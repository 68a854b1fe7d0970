#!/usr/bin/env bash
# Draws the station's pictures (24-bit BMP) with ffmpeg: two per programme
# listed in programmes.txt (plus the fallback programme 0000517) and the
# event banner. Usage: make-pictures.sh FFMPEG DATA_DIR OUT_DIR
set -euo pipefail
ffmpeg=$1 data=$2 out=$3
mkdir -p "$out"
font=""
for f in /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf; do
  [[ -f $f ]] && { font=$f; break; }
done

draw() { # name width height colour1 colour2 label
  local name=$1 w=$2 h=$3 c0=$4 c1=$5 label=$6 filter
  filter="gradients=s=${w}x${h}:c0=${c0}:c1=${c1}:x0=0:y0=0:x1=${w}:y1=${h}:nb_colors=2:duration=1"
  if [[ -n $font ]]; then
    filter+=",drawtext=fontfile=${font}:text='${label}':fontcolor=white:fontsize=$((h / 4)):x=(w-text_w)/2:y=(h-text_h)/2:borderw=1"
  fi
  "$ffmpeg" -nostdin -hide_banner -loglevel error -y -f lavfi -i "$filter" -frames:v 1 -pix_fmt bgr24 "$out/$name.bmp"
}

palette=(0x1f77b4 0xff7f0e 0x2ca02c 0xd62728 0x9467bd 0x8c564b 0xe377c2 0x7f7f7f 0xbcbd22 0x17becf)
codes=(0000517 $(grep -v '^[[:space:]]*#' "$data/programmes.txt" | awk 'NF >= 2 { print $2 }'))
i=0
for code in "${codes[@]}"; do
  a=${palette[$((i % ${#palette[@]}))]} b=${palette[$(((i + 3) % ${#palette[@]}))]}
  draw "${code}_1" 100 60 "$a" "$b" "$code"
  draw "${code}_2" 100 60 "$b" "$a" "ON AIR"
  i=$((i + 1))
done
draw event 200 50 0xd62728 0xff7f0e "EVENT"
