#!/bin/sh
# Writes the seed inputs of every fuzz target into fuzz/corpus/<target>/. The formats are those
# described at the top of each fuzz/<target>_fuzz.cpp; printf's octal escapes give the raw bytes.
# DOS names end in backslashes inside single quotes:
# shellcheck disable=SC1003
set -eu
cd "$(dirname "$0")"
rm -rf corpus
seed() {  # seed <target> <name> <printf format>
  mkdir -p "corpus/$1"
  # shellcheck disable=SC2059
  printf -- "$3" >"corpus/$1/$2"
}
pad() {  # the text padded with blanks to the width, then CR LF
  printf '%-*s\r\n' "$2" "$1"
}

# config_reader: the bytes of a configuration file.
mkdir -p corpus/config_reader
{ pad 'D:\NL\' 40; pad 'D:\ARC\' 40; pad NODELIST 8; pad ZIP 3; pad '' 30; } \
  >corpus/config_reader/saved
{ pad 'C:\FIDO\NODELIST\' 40; pad 'C:\FIDO\ARC\' 40; pad NODEDIFF 8; pad ARC 3; pad '-a -x' 30; } \
  >corpus/config_reader/arc-options
seed config_reader quoted '"D:\\NL\\" , "D:\\ARC\\",NODELIST,"ZIP"\r\n"-ex, -9"\r\n'
seed config_reader line-feeds 'D:\\NL\\\nD:\\ARC\\\nNODELIST\nZIP\n\n'
seed config_reader too-short 'D:\\NL\\\r\nD:\\ARC\\\r\nNODELIST\r\n'
seed config_reader ctrl-z 'D:\\NL\\\r\nD:\\ARC\\\r\n\032NODELIST\r\nZIP\r\n\r\n'
seed config_reader blanks-and-tabs '  \tD:\\NL\\ \t ,\000 x \r\r\n"unclosed, item\r\n'
seed config_reader empty ''

# command_tail and run_options: a command line.
for target in command_tail run_options; do
  seed $target run '-Log -ZapNL -ZapOld'
  seed $target other-config '-config:arc -nodelist:nodediff -log -zapnl'
  seed $target setup '-Setup'
  seed $target usage '?'
  seed $target option-help '-Help -ZapOld'
  seed $target planned '-WhatsToCome -Log'
  seed $target long-value '-Config:TOOLONGNAME -Log'
  seed $target dotted-value '-NodeList:NODE.LST -Log'
  seed $target missing-value '-Log -NodeList:   '
  seed $target missing-config '-Config:NOSUCH -Log'
  seed $target line-end '  -log\r-zapnl\000-zapold'
done

# dos_names: a pattern and a name split at a NUL.
seed dos_names zip-archives 'NODELIST.Z*\000NODELIST.Z23'
seed dos_names all '*.*\000README'
seed dos_names cut-pattern 'NODELISTS.*\000nodelist.123'
seed dos_names question-marks 'A?C.D*\000abc.def'
seed dos_names full-name 'D:\\NL\\NODELIST.123\000d:/nl/nodelist.123'
seed dos_names double-separator 'C:/a//b\000\\\\'
seed dos_names roots 'x:\\\000X:'
seed dos_names bad-characters 'bad|name\000NODE;LST.ZIP'

# posix_files: records of an operation letter and a name, each ended by a NUL.
seed posix_files lookups 'FD:\\NL\\NODELIST.123\000Hd:\\nl\\nodelist.123\000OD:\\NL\\nodelist.123\000'
seed posix_files wildcards 'DD:\\NL\\NODELIST.Z*\000fD:\\NL\\*.*\000FD:\\NL\\MIXED.*\000'
seed posix_files create-rename 'CD:\\ARC\\NEW.TXT\000AD:\\ARC\\new.txt\000RD:\\ARC\\NEW.TXT\000HD:\\ARC\\RENAMED.TXT\000'
seed posix_files directories 'MD:\\ARC\\SUB\000MD:\\ARC\\SUB\000XD:\\ARC\\SUB\000XC:\\\000X\\\000'
seed posix_files temporaries 'TD:\\NL\\\000TD:\000Tarc\000'
seed posix_files read-only 'CD:\\NL\\READONLY.TXT\000DD:\\NL\\READONLY.TXT\000DD:\\NL\\SUB.DIR\000RD:\\NL\\NODELIST.123\000 D:\\NL\\READONLY.TXT\000'
seed posix_files drives 'SD\000Fnl\\NODELIST.123\000SZ\000F\\\000Fnl\\..\\NL\000HQ:\\X\000'
seed posix_files odd-names 'ED:\\NL\\A B.TXT\000OD:\\NL\\\303\244.TXT\000FD:\\NL\\bad|name\000FD:\\NL\\\\x\000'

# key_decoder: pairs of milliseconds since the pair before and the byte that arrived.
seed key_decoder typed-slowly '\120a\120b\120c\120\015'
seed key_decoder arrows '\000\033\000[\000A\120\033\000O\000B'
seed key_decoder modifiers '\000\033\000[\0001\000;\0005\000D\120\033\000[\0003\000~'
seed key_decoder lone-esc '\000\033\144[\000A'
seed key_decoder function-keys '\000\033\000[\000[\000A\120\033\000[\0001\0005\000~\120\033\000O\000P'
seed key_decoder utf-8 '\000\303\000\244\120\342\000\226\000\221\120\303\120\244'
seed key_decoder cut-short '\000\033\000[\0001\000;'
seed key_decoder keypad '\000\033\000[\000Z\120\033\000O\000M\120\177\120\000'

# sinput: a header (width-1, length, row, column, page, mask, flags, fill, cursor lines,
# attribute), the field's text, then the keys.
seed sinput setup-field '\047\006\013\031\000\377\007\000\006\007\060D:\\NL\\                                  abc\000\113\000\122X\000\107\024\000\117\010\015'
seed sinput full-field '\007\010\017\031\000\377\007\000\006\007\060NODELISTzz\021Y\021D\000\123\033'
seed sinput end-of-memory '\002\003\030\117\007\377\001\000\006\007\060ZIP\000\115\000\115\000\115\000\115ZZZ\026A\001\006\015'
seed sinput monochrome '\035\000\004\000\013\001\001\000\006\007\160                              a1b2\000\111'
seed sinput one-cell '\000\373\000\000\000\377\040\000\013\014\007 \000\115\000\115x\010\010\033'
seed sinput words '\045\036\005\012\001\377\020\000\006\007\060one two  three    four  five six seven\001\001\006\024\024\021S\021Y\015'

# transcript: operations (value mod 10) with their lengths, texts, positions and colours.
seed transcript rewrite '\000\005Hello\002\001\001\000\005World\011'
seed transcript scroll '\010\036\000\003end\010\005\001\002one'
seed transcript program-output '\003\016\001\006\025adding: X\r\n\tdone\a\b!\004\007'
seed transcript full-row '\001\120xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\000\001y'
seed transcript clear-and-end '\000\004gone\005\011\000\005after'
seed transcript code-page '\000\010\311\315\273 \376 \020\204\000\003\000\001\177'
seed transcript corner '\002\031\120\001\002ab\002\031\001\006\003\n\n\n'
