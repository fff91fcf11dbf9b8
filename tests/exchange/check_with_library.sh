#!/bin/sh
# Writes the export samples and reads them with one library:
# check_with_library.sh python|icaljs SAMPLE_DUMP SOURCE_DIR WORK_DIR MODULES
kind=$1 dump=$2 source=$3 work=$4 modules=$5
rm -rf "$work" && mkdir -p "$work" || exit 1
"$dump" "$work" >/dev/null || exit 1
case "$kind" in
  python)
    [ -x /usr/bin/python3 ] || { echo "SKIP: /usr/bin/python3 missing"; exit 77; }
    /usr/bin/python3 "$source/check_icalendar.py" "$work"
    ;;
  icaljs)
    command -v node >/dev/null 2>&1 || { echo "SKIP: node missing"; exit 77; }
    node "$source/check_icaljs.js" "$work" "$modules"
    ;;
esac
status=$?
[ $status -eq 77 ] && echo "SKIP: library could not be installed"
exit $status
