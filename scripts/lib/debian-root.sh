# Sourced by scripts/try-fresh and scripts/try-package as `. debian-root.sh NAME SUFFIX "$@"`: reads
# [RELEASE [DIR]] from the script's arguments (bookworm or trixie; this machine's own release by default), makes a
# minimal Debian of that release in DIR (default build/fresh-RELEASE$SUFFIX) with debootstrap unless one is there,
# and binds the host's /proc, /sys and /dev into it until the script ends. Sets `root` (this checkout), `release`,
# `target` and `mounted` (what the script may add to, unmounted at its end). Needs root: the script is run again
# through sudo otherwise.
name=$1 suffix=$2
shift 2
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
if [ "$(id -u)" -ne 0 ]; then exec sudo "$0" "$@"; fi
release=${1:-$(. /etc/os-release && echo "$VERSION_CODENAME")}
case $release in
  bookworm|trixie) ;;
  *) echo "usage: scripts/$name [bookworm|trixie [DIR]]" >&2; exit 2 ;;
esac
target=${2:-$root/build/fresh-$release$suffix}
command -v debootstrap >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -q debootstrap >&2

if [ ! -x "$target/usr/bin/apt-get" ]; then
  echo "making a minimal Debian $release in $target" >&2
  debootstrap --variant=minbase "$release" "$target" http://deb.debian.org/debian >&2
fi
mounted=()
unmount_all() {
  for ((i=${#mounted[@]}-1; i>=0; i--)); do umount -l "${mounted[$i]}" 2>/dev/null || true; done
}
trap unmount_all EXIT
for m in proc sys dev dev/pts; do
  mount --bind "/$m" "$target/$m"
  mounted+=("$target/$m")
done
cp /etc/resolv.conf "$target/etc/resolv.conf"
