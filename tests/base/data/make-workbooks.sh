#!/usr/bin/env bash
# Remakes the shipped language workbook and the small test workbooks with LibreOffice's headless
# conversion (a developer tool: the build and CI only read the committed ".xls" files).
#   tests/base/data/make-workbooks.sh <build folder>
# The build folder holds the generated language files (bin/Lang/ENGLISH.txt and OTHER.txt).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
build="${1:-$root/build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
command -v soffice >/dev/null || { echo "make-workbooks: soffice (LibreOffice) is needed" >&2; exit 1; }

to_xls() {  # to_xls <input> <output.xls> [input filter]
    local input="$1" output="$2" filter="${3:-}"
    local args=(--headless --norestore "-env:UserInstallation=file://$work/profile")
    [[ -n "$filter" ]] && args+=("--infilter=$filter")
    soffice "${args[@]}" --convert-to 'xls:MS Excel 97' --outdir "$work/out" "$input" >/dev/null
    mv "$work/out/$(basename "${input%.*}").xls" "$output"
}

# The shipped workbook: row r holds text r - 1, English in column 1, the second language in column 2;
# both columns are imported as text so that "1" or "%d" stay texts.
paste "$build/bin/Lang/ENGLISH.txt" "$build/bin/Lang/OTHER.txt" > "$work/KRVesource.tsv"
to_xls "$work/KRVesource.tsv" "$root/data/Lang/KRVesource.xls" 'CSV:9,0,76,1,1/2/2/2'

for fods in "$here"/*.fods "$root"/tests/platform/excel/data/*.fods; do
    to_xls "$fods" "${fods%.fods}.xls"
done
