#!/usr/bin/env bash
# The Windows build, cross-compiled on Debian 12: installs the MinGW-w64 toolchain, Wine and the
# MSI tools, fetches MariaDB Connector/C's source from Debian's mariadb source package into the
# build tree, builds it for Windows with SChannel, then builds MonitorPedidoCozimar.exe (static,
# 64-bit), the Windows unit tests and the MSI into build-windows/. Safe to run again: each step
# that is done already is skipped.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/build-windows"
deps="$out/deps"
mkdir -p "$deps"

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

# 1. The toolchain, Wine and the MSI tools (about 1.4 GB on disk).
packages=(g++-mingw-w64-x86-64 wine64 wine wixl msitools googletest cmake ninja-build dpkg-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# 2. Connector/C's source: the libmariadb/ folder of Debian's mariadb source package. A source
# list is added for the time of the download only, derived from the machine's own lists.
connector="$deps/libmariadb"
if [ ! -f "$connector/CMakeLists.txt" ]; then
  work=$(mktemp -d "$deps/source.XXXXXX")
  srclist=/etc/apt/sources.list.d/monitor-windows-src.sources
  cleanup_source() { $sudo rm -f "$srclist"; rm -rf "$work"; }
  trap cleanup_source EXIT
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | $sudo tee "$srclist" >/dev/null
  else
    grep -h '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | $sudo tee "${srclist%.sources}.list" >/dev/null
    srclist="${srclist%.sources}.list"
  fi
  $sudo apt-get update -qq
  # The newest version may be listed without its source in the pool: try each, newest first.
  fetched=""
  for version in $(apt-cache showsrc mariadb | sed -n 's/^Version: //p' | sort -rV | uniq); do
    if (cd "$work" && apt-get source --download-only -qq "mariadb=$version" >/dev/null 2>&1); then
      fetched=$version
      break
    fi
  done
  [ -n "$fetched" ] || { echo "no source of mariadb could be downloaded" >&2; exit 1; }
  echo "Connector/C from mariadb $fetched"
  tarball=$(ls "$work"/mariadb_*.orig.tar.* | head -1)
  tar -xf "$tarball" -C "$work" --wildcards '*/libmariadb/*'
  rm -rf "$connector"
  mv "$work"/*/libmariadb "$connector"
  cleanup_source
  trap - EXIT
  $sudo apt-get update -qq
fi

# 3. The CA check: Wine's chain engine refuses the configuration's structure size of the newer
# Windows versions (the last field, dwExclusiveFlags, came later); the size without it is valid
# on every Windows since 7 and carries hExclusiveRoot, the one field the check sets.
certs="$connector/libmariadb/secure/schannel_certs.c"
if grep -q 'EngineConfig.cbSize = sizeof(EngineConfig);' "$certs"; then
  sed -i 's/EngineConfig.cbSize = sizeof(EngineConfig);/EngineConfig.cbSize = FIELD_OFFSET(CERT_CHAIN_ENGINE_CONFIG, dwExclusiveFlags);/' "$certs"
fi
grep -q 'FIELD_OFFSET(CERT_CHAIN_ENGINE_CONFIG, dwExclusiveFlags)' "$certs"

# 4. Connector/C for Windows: a static library with TLS through SChannel and the login plugins
# the connection allows built in (a static executable loads no plugin at run time).
mariadb="$out/mariadb"
if [ ! -f "$mariadb/install/lib/mariadb/libmariadbclient.a" ]; then
  cmake -S "$connector" -B "$mariadb/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$mariadb/install" \
    -DWITH_SSL=SCHANNEL -DWITH_UNIT_TESTS=OFF -DWITH_CURL=OFF -DWITH_EXTERNAL_ZLIB=OFF \
    -DCLIENT_PLUGIN_CACHING_SHA2_PASSWORD=STATIC -DCLIENT_PLUGIN_CLIENT_ED25519=STATIC \
    -DCLIENT_PLUGIN_SHA256_PASSWORD=STATIC -DCLIENT_PLUGIN_DIALOG=OFF \
    -DCLIENT_PLUGIN_MYSQL_CLEAR_PASSWORD=OFF -DCLIENT_PLUGIN_AUTH_GSSAPI_CLIENT=OFF \
    -DCLIENT_PLUGIN_PVIO_NPIPE=STATIC -DCLIENT_PLUGIN_PVIO_SHMEM=STATIC >/dev/null
  # Its own warnings are not the project's: kept in a log, shown when the build fails.
  nice cmake --build "$mariadb/build" --target mariadbclient >"$mariadb/build.log" 2>&1 ||
    { tail -50 "$mariadb/build.log"; exit 1; }
  cmake --install "$mariadb/build" --component Development >/dev/null
fi

# 5. The executable and the Windows unit tests; ctest runs the tests under Wine.
version=$(sed -n 's/^project(MonitorPedidoCozimar VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
# The tests are listed at build time by running them under Wine, in a prefix of the project's
# own made here once (about 700 MB, headless; Wine's .NET and HTML engines are not wanted).
export WINEPREFIX="$out/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
unset DISPLAY WAYLAND_DISPLAY
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1
  /usr/lib/wine/wineserver -w
fi
cmake -S "$root" -B "$out/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DMONITOR_MARIADB_DIR="$mariadb/install" \
  -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/lib/wine/wine64 \
  -DMONITOR_MSI="$out/MonitorPedidoCozimar-$version.msi" >/dev/null
nice cmake --build "$out/build" -j "$(nproc)"

# 6. The MSI. MONITOR.INI is the Linux package's commented file with the Windows commands and
# line ends. wixl ignores Permanent and NeverOverwrite: the Component table is set afterwards
# (256 64-bit, 16 permanent, 128 never overwritten).
msi="$out/msi"
mkdir -p "$msi"
cp "$out/build/MonitorPedidoCozimar.exe" "$msi/"
sed -e 's|^;   sudo /opt/velmora/MonitorPedidoCozimar /CHECK|;   "C:\\Program Files\\VELMORA\\MonitorPedidoCozimar.exe" /CHECK|' \
    -e 's|^;   sudo systemctl start cadMonitorCozimar|;   net start cadMonitorCozimar|' \
    -e 's|An empty HOST means the local server.s socket\.|An empty HOST means this machine.|' \
    -e 's/$/\r/' "$root/packaging/MONITOR.INI" >"$msi/MONITOR.INI"
(cd "$msi" && wixl -a x64 -D Version="$version" -o "$out/MonitorPedidoCozimar-$version.msi" \
  "$root/packaging/windows/MonitorPedidoCozimar.wxs" 2>&1 | grep -v "NeverOverwrite\|Permanent" || true)
msibuild "$out/MonitorPedidoCozimar-$version.msi" -q "UPDATE Component SET Attributes = 400 WHERE Component = 'Ini'"
echo "Built $out/build/MonitorPedidoCozimar.exe and $out/MonitorPedidoCozimar-$version.msi"
