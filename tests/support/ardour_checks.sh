# Sourced by the Ardour session tests: runs a session script under
# ardour7-lua and compares the "check NAME VALUE" lines it prints with a
# file of the expected ones, saying what differs.
#
#   ardour_checks LUA SCRIPT SESSION_FOLDER EXPECTED
ardour_checks() {
    local lua=$1 script=$2 folder=$3 expected=$4 output status checks
    output=$(timeout 300 "$lua" "$script" "$folder" 2>&1)
    status=$?
    checks=$(grep '^check ' <<<"$output")
    if ((status != 0)) || [[ $checks != "$(cat "$expected")" ]]; then
        echo "$(basename "$script"): the session did not go as expected (status $status):" >&2
        diff <(cat "$expected") <(echo "$checks") >&2
        echo "$output" | tail -n 20 >&2
        return 1
    fi
}
