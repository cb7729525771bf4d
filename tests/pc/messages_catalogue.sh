#!/usr/bin/env bash
# The Spanish catalogue against the code: every message marked with Tr or
# TrMark has its translation in po/es.po, and the catalogue holds no message
# the code no longer says. Then the programs themselves: a refused option,
# --help, a learner's folder that cannot be made and the report's warnings
# in Spanish under a Spanish locale, in English under C.
# Usage: messages_catalogue.sh SOURCE_DIR BIN_DIR
set -u
source=$1 bin=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

command -v xgettext >/dev/null && command -v msgcmp >/dev/null ||
  { echo "FAIL: xgettext or msgcmp missing (gettext; scripts/install-deps.sh test installs it)"; exit 1; }
(cd "$source" && find pc navhint tutor record -name '*.cpp' -o -name '*.h' | sort) >"$work/files"
(cd "$source" && xgettext --keyword=Tr --keyword=TrMark --from-code=UTF-8 --language=C++ \
  --files-from="$work/files" -o "$work/messages.pot") || fail "xgettext failed"
out=$(msgcmp "$source/po/es.po" "$work/messages.pot" 2>&1) || fail "messages without a translation: $out"
grep -q 'not used' <<<"$out" && fail "messages of the catalogue the code does not say: $out"

# The report's warnings: a learner with seven broken lines (five said, then
# how many more), one with a line cut short and a broken review, a folder
# of no learner and a path that is not there.
mkdir -p "$work/aula/Ana" "$work/aula/Bea" "$work/empty"
printf 'x\nx\nx\nx\nx\nx\nx\n' >"$work/aula/Ana/Grades.csv"
printf '2026-12-20T14:52:07,1,98,1,80,312,19e\n2026-12-21T1' >"$work/aula/Bea/Grades.csv"
printf 'x\n' >"$work/aula/Bea/Reviews.csv"
report="--report $work/aula $work/empty $work/none"
# A learner's folder that cannot be made: the state folder is a file.
touch "$work/state"
learner="--learner=Ana --display=headless"

# program | arguments | locale | status | output wanted | environment
cases=(
  "tutor|$learner|es_ES.UTF-8|73|tutor: $work/state no es una carpeta|XDG_STATE_HOME=$work/state"
  "tutor|$learner|es_ES.UTF-8|73|tutor: HOME debe ser una carpeta absoluta, no «rel»|HOME=rel"
  "tutor|$learner|C.UTF-8|73|tutor: $work/state is not a folder|XDG_STATE_HOME=$work/state"
  "tutor|$report|es_ES.UTF-8|66|tutor: $work/none: no existe el archivo o la carpeta, se omite"
  "tutor|$report|es_ES.UTF-8|66|tutor: $work/empty: no contiene el registro de ningún alumno, se omite"
  "tutor|$report|es_ES.UTF-8|66|tutor: $work/aula/Ana/Grades.csv línea 5: no es una línea de calificación, se omite"
  "tutor|$report|es_ES.UTF-8|66|tutor: $work/aula/Ana/Grades.csv: se omiten 2 líneas más"
  "tutor|$report|es_ES.UTF-8|66|tutor: $work/aula/Bea/Grades.csv línea 2: cortada, se omite"
  "tutor|$report|es_ES.UTF-8|66|tutor: $work/aula/Bea/Reviews.csv línea 1: no es una línea de repaso, se omite"
  "tutor|$report|C.UTF-8|66|tutor: $work/aula/Bea/Grades.csv line 2: cut short, skipped"
  "tutor|$report|C.UTF-8|66|tutor: $work/aula/Ana/Grades.csv: 2 more lines skipped"
  "tutor|--bogus|es_ES.UTF-8|64|tutor: opción desconocida «--bogus»"
  "tutor|--bogus|C.UTF-8|64|tutor: unknown option '--bogus'"
  "tutor|--exercise=13|es_MX.UTF-8|64|no «13»"
  "tutor|--help|es_ES.UTF-8|0|mostrar esta ayuda y salir"
  "tutor|--help|C.UTF-8|0|show this help and exit"
  "navhint|extra|es_ES.UTF-8|64|navhint: no admite argumentos"
  "navhint|--help|es_ES.UTF-8|0|Inicia su intérprete de órdenes"
)
for c in "${cases[@]}"; do
  IFS='|' read -r program arguments locale status want environment <<<"$c"
  [ -x "$bin/$program" ] || continue
  out=$(env -u LC_ALL -u LC_MESSAGES -u LANGUAGE -u XDG_STATE_HOME LANG="$locale" $environment \
    "$bin/$program" $arguments 2>&1 </dev/null)
  got=$?
  [ "$got" = "$status" ] || fail "$program $arguments under $locale: status $got, want $status: $out"
  grep -qF -- "$want" <<<"$out" || fail "$program $arguments under $locale: no \"$want\" in: $out"
done
[ $failures -eq 0 ] && echo "the catalogue matches the code; the programs speak the locale's language"
exit $((failures > 0))
