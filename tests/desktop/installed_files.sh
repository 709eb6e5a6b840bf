#!/usr/bin/env bash
# Installs the build into a staging root, as a package build does, and checks
# what a desktop needs of it: every file lands under the prefix, the desktop
# entry and the metainfo validate, and both name the icon that is installed.
set -euo pipefail

build=$1
id=$2
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

DESTDIR="$stage" "${CMAKE:-cmake}" --install "$build" --prefix /usr >/dev/null

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

outside=$(cd "$stage" && find . -mindepth 1 -not -path './usr' -not -path './usr/*')
[ -z "$outside" ] || fail "installed outside the prefix: $outside"

usr=$stage/usr
for f in bin/tintorama \
         "share/applications/$id.desktop" \
         "share/metainfo/$id.metainfo.xml" \
         "share/icons/hicolor/32x32/apps/$id.png" \
         "share/icons/hicolor/scalable/apps/$id.svg"; do
    [ -f "$usr/$f" ] || fail "not installed: $f"
done
[ -x "$usr/bin/tintorama" ] || fail "bin/tintorama is not executable"

desktop-file-validate "$usr/share/applications/$id.desktop" || fail "desktop entry does not validate"
appstreamcli validate --no-net --explain "$usr/share/metainfo/$id.metainfo.xml" ||
    fail "metainfo does not validate"

entry=$usr/share/applications/$id.desktop
grep -qx "Icon=$id" "$entry" || fail "the desktop entry names another icon"
grep -qx "Exec=tintorama" "$entry" || fail "the desktop entry starts another program"
grep -qx "GenericName=Color Mixer" "$entry" || fail "generic name"
grep -qx "Categories=Graphics;Qt;" "$entry" || fail "categories"
meta=$usr/share/metainfo/$id.metainfo.xml
grep -q "<id>$id</id>" "$meta" || fail "the metainfo bears another id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$meta" || fail "the metainfo launches another entry"
grep -q '<release version="1.02"' "$meta" || fail "the metainfo lacks release 1.02"
grep -q '<binary>tintorama</binary>' "$meta" || fail "the metainfo does not provide the binary"

file "$usr/share/icons/hicolor/32x32/apps/$id.png" | grep -q 'PNG image data, 32 x 32' ||
    fail "the 32x32 icon is not a 32 x 32 PNG"
grep -q '<svg' "$usr/share/icons/hicolor/scalable/apps/$id.svg" || fail "the scalable icon is not SVG"
echo "installed files are complete and valid"
