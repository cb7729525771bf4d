#!/usr/bin/env bash
# The Spanish catalogue against the code: every message marked with Tr or
# TrMark has its translation in po/es.po, and the catalogue holds no message
# the code no longer says. Then the programs themselves: a refused option
# and --help in Spanish under a Spanish locale, in English under C, and the
# window's reason for not opening where no display answers, the report's
# warnings, a relative HOME.
# Usage: messages_catalogue.sh SOURCE_DIR BIN_DIR
set -u
source=$1 bin=$2
# Under the sanitizer build: libdbus's own leak where the window cannot open is not ours.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$source/tests/e2e/lsan_dbus.supp"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

command -v xgettext >/dev/null && command -v msgcmp >/dev/null ||
  { echo "FAIL: xgettext or msgcmp missing (gettext; scripts/install-deps.sh test installs it)"; exit 1; }
(cd "$source" && find pc navhint tutor record server -name '*.cpp' -o -name '*.h' | sort) >"$work/files"
(cd "$source" && xgettext --keyword=Tr --keyword=TrMark --from-code=UTF-8 --language=C++ \
  --files-from="$work/files" -o "$work/messages.pot") || fail "xgettext failed"
out=$(msgcmp "$source/po/es.po" "$work/messages.pot" 2>&1) || fail "messages without a translation: $out"
grep -q 'not used' <<<"$out" && fail "messages of the catalogue the code does not say: $out"

# A display number with no server, for the window that cannot open.
n=99
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
# program | arguments | locale | status | output wanted
cases=(
  "tutor|--bogus|es_ES.UTF-8|64|tutor: opción desconocida «--bogus»"
  "tutor|--bogus|C.UTF-8|64|tutor: unknown option '--bogus'"
  "grafolin-server|--bogus|es_ES.UTF-8|2|grafolin-server: opción desconocida «--bogus»"
  "grafolin-server|--bogus|es_ES.UTF-8|2|Uso: grafolin-server --data=CARPETA"
  "grafolin-server|--bogus|C.UTF-8|2|grafolin-server: unknown option '--bogus'"
  "grafolin-server|teacher add Ana|es_ES.UTF-8|1|grafolin-server: hace falta --data=CARPETA"
  "tutor|--exercise=13|es_MX.UTF-8|64|no «13»"
  "tutor|--help|es_ES.UTF-8|0|mostrar esta ayuda y salir"
  "tutor|--help|C.UTF-8|0|show this help and exit"
  "tutor|--display=window|es_ES.UTF-8|69|tutor: no se puede abrir una ventana: ninguna pantalla gráfica responde: no se llega a \":$n\" (DISPLAY)"
  "tutor|--display=window|C.UTF-8|69|tutor: cannot open a window: no display answers: \":$n\" (DISPLAY) cannot be reached"
  "navhint|extra|es_ES.UTF-8|64|navhint: no admite argumentos"
  "navhint|--help|es_ES.UTF-8|0|Inicia su intérprete de órdenes"
)
for c in "${cases[@]}"; do
  IFS='|' read -r program arguments locale status want <<<"$c"
  [ -x "$bin/$program" ] || continue
  out=$(env -u LC_ALL -u LC_MESSAGES -u LANGUAGE -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER LANG="$locale" DISPLAY=":$n" \
    XDG_RUNTIME_DIR= timeout 10 "$bin/$program" $arguments 2>&1 </dev/null)
  got=$?
  [ "$got" = "$status" ] || fail "$program $arguments under $locale: status $got, want $status: $out"
  grep -qF -- "$want" <<<"$out" || fail "$program $arguments under $locale: no \"$want\" in: $out"
done
# The report's warnings: a path that is not there, a broken line, a line cut
# short, and the count of the lines past the first five.
if [ -x "$bin/tutor" ]; then
  mkdir -p "$work/class/Ana"
  { printf 'broken\n%.0s' 1 2 3 4 5 6 7; printf '2026-12-01T10:00:00,1,9'; } >"$work/class/Ana/Grades.csv"
  for c in "es_ES.UTF-8|línea 1: no es una línea de calificación, no se tiene en cuenta|3 líneas más no se tienen en cuenta|nowhere: no existe el archivo ni la carpeta" \
           "C.UTF-8|line 1: not a grade line, skipped|3 more lines skipped|nowhere: no such file or folder, skipped"; do
    IFS='|' read -r locale broken more missing <<<"$c"
    out=$(cd "$work/class" && env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG="$locale" "$bin/tutor" --report Ana nowhere 2>&1 >/dev/null)
    for want in "tutor: Ana/Grades.csv $broken" "tutor: Ana/Grades.csv: $more" "tutor: $missing"; do
      grep -qF -- "$want" <<<"$out" || fail "the report's warnings under $locale: no \"$want\" in: $out"
    done
  done
fi

# A relative HOME, refused before any folder is made.
if [ -x "$bin/tutor" ]; then
  out=$(cd "$work" && env -u LC_ALL -u LC_MESSAGES -u LANGUAGE -u XDG_STATE_HOME LANG=es_ES.UTF-8 HOME=rel \
    "$bin/tutor" --learner=Ana --display=headless --script=/dev/null 2>&1 </dev/null)
  got=$?
  want="tutor: HOME debe ser una carpeta absoluta, no «rel»"
  [ "$got" = 73 ] && grep -qF -- "$want" <<<"$out" || fail "a relative HOME under es_ES.UTF-8: status $got: $out"
  [ ! -e "$work/rel" ] || fail "a relative HOME made $work/rel"
  # A learner's folder that cannot be made: the state folder is a file.
  touch "$work/state"
  for c in "es_ES.UTF-8|no es una carpeta" "C.UTF-8|is not a folder"; do
    IFS='|' read -r locale want <<<"$c"
    out=$(env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG="$locale" XDG_STATE_HOME="$work/state" \
      "$bin/tutor" --learner=Ana --display=headless --script=/dev/null 2>&1 </dev/null)
    got=$?
    [ "$got" = 73 ] && grep -qF -- "tutor: $work/state $want" <<<"$out" ||
      fail "a state folder that is a file under $locale: status $got: $out"
  done
fi
[ $failures -eq 0 ] && echo "the catalogue matches the code; the programs speak the locale's language"
exit $((failures > 0))
