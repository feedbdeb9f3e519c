#!/usr/bin/env bash
# Checks the built LV2 bundle as hosts see it: the LV2 validator finds no
# error in its description, lv2info lists every port as expected (one line
# per port: index, symbol, name, types, range and default, properties,
# scale points, designation), the cabinet file is a writable atom:Path
# parameter whose messages both atom ports carry (read back with sordi), and
# the binary exports the plug-in and editor descriptors alone. With PRESETS_DIR, lv2info also lists every factory
# preset of PRESETS_DIR/library.txt by its program name, and no other.
#
#   check_bundle.sh BUNDLE LV2_VALIDATE LV2INFO EXPECTED_PORTS [PRESETS_DIR]
# LV2_PATH must lead lv2info to the bundle and to the installed LV2 vocabularies (/usr/lib/lv2).
set -uo pipefail

bundle=${1:?usage: check_bundle.sh BUNDLE LV2_VALIDATE LV2INFO EXPECTED_PORTS}
validate=${2:?} lv2info=${3:?} expected=${4:?} presets=${5:-}
failures=0

fail() {
    echo "check_bundle: $*" >&2
    failures=$((failures + 1))
}

report=$("$validate" "$bundle"/*.ttl 2>&1)
if ! grep -q '^Found 0 errors' <<<"$report"; then
    fail "the validator found errors:"
    echo "$report" >&2
fi

# lv2info's listing, one line per port, types and properties sorted.
ports=$("$lv2info" urn:brumhold:preamp 2>/dev/null | awk '
    function short(uri) { sub(/.*#/, "", uri); return uri }
    function sorted(list,    n, items, i, j, t, out) {
        n = split(list, items, " ")
        for (i = 2; i <= n; i++)
            for (j = i; j > 1 && items[j - 1] > items[j]; j--) { t = items[j]; items[j] = items[j - 1]; items[j - 1] = t }
        out = ""
        for (i = 1; i <= n; i++) out = out (i > 1 ? " " : "") items[i]
        return out
    }
    function flush() {
        if (index_ == "") return
        line = index_ " " symbol " \"" name "\" " sorted(types)
        if (minimum != "") line = line " " minimum " " maximum
        if (default_ != "") line = line " " default_
        if (props != "") line = line " " sorted(props)
        if (points != "") line = line " " sorted(points)
        if (designation != "") line = line " " designation
        print line
        index_ = ""
    }
    /^\tPort [0-9]+:/ { flush(); index_ = $2; sub(/:/, "", index_)
                        symbol = name = types = minimum = maximum = default_ = props = points = designation = ""
                        field = ""; next }
    index_ == "" { next }
    /^\t\tType:/ { field = "type"; types = short($2); next }
    /^\t\tProperties:/ { field = "props"; props = short($2); next }
    /^\t\tScale Points:/ { field = "points"; next }
    /^\t\tSymbol:/ { field = ""; symbol = $2; next }
    /^\t\tName:/ { field = ""; sub(/^\t\tName: */, ""); name = $0; next }
    /^\t\tMinimum:/ { field = ""; minimum = sprintf("%g", $2); next }
    /^\t\tMaximum:/ { field = ""; maximum = sprintf("%g", $2); next }
    /^\t\tDefault:/ { field = ""; default_ = sprintf("%g", $2); next }
    /^\t\tDesignation:/ { field = ""; designation = short($2); next }
    /^\t\t\t[-0-9.]+ = / && field == "points" { v = sprintf("%g", $1); label = $0
                                               sub(/^[^"]*"/, "", label); sub(/"$/, "", label)
                                               points = points (points == "" ? "" : " ") v "=" label; next }
    /^\t\t +[a-z]+:/ && field == "type" { types = types " " short($1); next }
    /^\t\t +[a-z]+:/ && field == "props" { props = props " " short($1); next }
    /^$/ { field = ""; next }
    END { flush() }')
if ! difference=$(diff <(cat "$expected") <(echo "$ports")); then
    fail "lv2info lists the ports differently (< expected, > listed):"
    echo "$difference" >&2
fi

# The cabinet file as hosts with a file chooser for patch parameters find it.
triples=$(sordi "$bundle/brumhold.ttl" 2>/dev/null)
parameter='<urn:brumhold:preamp:cabinet_file>'
for wanted in "<urn:brumhold:preamp> <http://lv2plug.in/ns/ext/patch#writable> $parameter ." \
              "$parameter <http://www.w3.org/1999/02/22-rdf-syntax-ns#type> <http://lv2plug.in/ns/lv2core#Parameter> ." \
              "$parameter <http://www.w3.org/2000/01/rdf-schema#range> <http://lv2plug.in/ns/ext/atom#Path> ." \
              "$parameter <http://www.w3.org/2000/01/rdf-schema#label> \"Cabinet File\" ."; do
    grep -qxF "$wanted" <<<"$triples" || fail "the description lacks: $wanted"
done
supports=$(grep -c ' <http://lv2plug.in/ns/ext/atom#supports> <http://lv2plug.in/ns/ext/patch#Message> .$' <<<"$triples")
[[ $supports == 2 ]] || fail "$supports atom ports carry patch messages, not the two"

if [[ -n $presets ]]; then
    # The program name: the 28-byte field at offset 28 of each program file.
    wanted=$(while read -r stem; do
        [[ -n $stem ]] && dd if="$presets/$stem.fxp" bs=1 skip=28 count=28 status=none | tr -d '\0'; echo
    done <"$presets/library.txt" | grep . | sort)
    listed=$("$lv2info" urn:brumhold:preamp 2>/dev/null |
        awk '/^\tPresets:/ { on = 1; next } on && /^\t +[^ \t]/ { sub(/^[ \t]+/, ""); print; next } on { exit }' | sort)
    if ! difference=$(diff <(echo "$wanted") <(echo "$listed")); then
        fail "lv2info lists other presets than the factory library (< library, > listed):"
        echo "$difference" >&2
    fi
fi

binary="$bundle/brumhold.so"
defined=$(nm -D --defined-only "$binary" | awk '{ print $NF }')
[[ $(echo $defined) == "lv2_descriptor lv2ui_descriptor" ]] ||
    fail "the binary exports more or other than lv2_descriptor and lv2ui_descriptor: $defined"

if ((failures > 0)); then
    echo "check_bundle: $failures failure(s)" >&2
    exit 1
fi
echo "check_bundle: the bundle validates, lists its ports${presets:+ and the factory presets} as expected and exports the two descriptors alone"
