#!/usr/bin/env bash
# Builds the Debian package velmora-monitor_<version>_<arch>.deb from a release build of its own
# (build-release/, apart from the test build) and checks it with lintian. Prints the package's
# path. Safe to run again.
#
#   MONITOR_PACKAGE_EXECUTABLE  package this executable instead of building one (the tests do)
#   MONITOR_PACKAGE_OUT         folder for the .deb (default build-release/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install.sh"

out=${MONITOR_PACKAGE_OUT:-$root/build-release}
exe=${MONITOR_PACKAGE_EXECUTABLE:-}
if [ -z "$exe" ]; then
  cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DMONITOR_TESTS=OFF >/dev/null
  cmake --build "$root/build-release" -j "$(nproc)" --target MonitorPedidoCozimar >&2
  exe="$root/build-release/MonitorPedidoCozimar"
fi

package=velmora-monitor
version=$("$exe" --version | awk '{print $2}')
arch=$(dpkg --print-architecture)
mkdir -p "$out"
deb="$out/${package}_${version}_${arch}.deb"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage="$work/root"
umask 022
install -d "$stage/DEBIAN" "$stage/opt/velmora" "$stage/lib/systemd/system" \
  "$stage/usr/share/man/man8" "$stage/usr/share/doc/$package" "$stage/usr/share/lintian/overrides"

install -m 0755 "$exe" "$stage/opt/velmora/MonitorPedidoCozimar"
strip --strip-unneeded --remove-section=.comment --remove-section=.note \
  "$stage/opt/velmora/MonitorPedidoCozimar"
install -m 0600 "$root/packaging/MONITOR.INI" "$stage/opt/velmora/MONITOR.INI"

# The unit is exactly what /INSTALL writes: the staged executable writes it (with no systemctl
# on its PATH it only writes the file), then every mention of the staging folder becomes the
# folder the package installs to.
env -i PATH=/nonexistent MONITOR_UNIT_DIR="$stage/lib/systemd/system" \
  "$stage/opt/velmora/MonitorPedidoCozimar" /INSTALL /SILENT
sed -i "s|$stage/opt/velmora|/opt/velmora|g" "$stage/lib/systemd/system/cadMonitorCozimar.service"
chmod 0644 "$stage/lib/systemd/system/cadMonitorCozimar.service"

gzip -9n <"$root/packaging/MonitorPedidoCozimar.8" >"$stage/usr/share/man/man8/MonitorPedidoCozimar.8.gz"
gzip -9n <"$root/packaging/changelog" >"$stage/usr/share/doc/$package/changelog.gz"
install -m 0644 "$root/packaging/copyright" "$stage/usr/share/doc/$package/copyright"
install -m 0644 "$root/packaging/lintian-overrides" "$stage/usr/share/lintian/overrides/$package"

for script in postinst prerm postrm; do
  install -m 0755 "$root/packaging/$script" "$stage/DEBIAN/$script"
done
echo /opt/velmora/MONITOR.INI >"$stage/DEBIAN/conffiles"

# The runtime libraries with the versions the executable needs, as the archive's own packages do.
mkdir -p "$work/shlibs/debian"
printf 'Source: %s\n\nPackage: %s\nArchitecture: any\n' "$package" "$package" \
  >"$work/shlibs/debian/control"
depends=$(cd "$work/shlibs" && dpkg-shlibdeps -O "$stage/opt/velmora/MonitorPedidoCozimar" 2>/dev/null |
  sed -n 's/^shlibs:Depends=//p')

cat >"$stage/DEBIAN/control" <<CONTROL
Package: $package
Version: $version
Architecture: $arch
Maintainer: VELMORA <monitor@velmora.example>
Installed-Size: $(du -sk --exclude=DEBIAN "$stage" | cut -f1)
Depends: $depends, init-system-helpers (>= 1.54~)
Section: database
Priority: optional
Description: keeps a restaurant's ERP and online-ordering databases in step
 MonitorPedidoCozimar runs as the systemd service cadMonitorCozimar. Every cycle
 it publishes the store's settings, delivery fees, products and photos online,
 imports online sign-ups and orders into the ERP database, numbers and settles
 the imported orders, and sends customer states and order statuses back online.
 .
 Installing enables the service without starting it: edit
 /opt/velmora/MONITOR.INI, run "/opt/velmora/MonitorPedidoCozimar /CHECK",
 then "systemctl start cadMonitorCozimar".
CONTROL

(cd "$stage" && find . -type f ! -path './DEBIAN/*' -printf '%P\0' | sort -z |
  xargs -0 md5sum) >"$stage/DEBIAN/md5sums"
chmod 0644 "$stage/DEBIAN/control" "$stage/DEBIAN/conffiles" "$stage/DEBIAN/md5sums"

dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
lintian --fail-on error "$deb" >&2
echo "$deb"
