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

# list_header: a day number less one (two bytes, high first) and a year past 1980 (a byte), then
# a list's first bytes.
seed list_header last-year '\001\154\060;A FidoNet Nodelist for Friday, December 31, 2027 -- Day number 365 : 12345\r\n;S\r\n'
seed list_header this-year '\001\153\060;A FidoNet Nodelist for Friday, December 29, 2028 -- Day number 364 : 03654\r\n'
seed list_header varied '\000\004\057;a fidonet nodelist FOR\t fri ,  DEC  29 , 2026 -- day number 005\n'
seed list_header second-line '\000\004\057nodes\r\n;A FidoNet Nodelist for Friday, December 29, 2026\r\n'
seed list_header no-date '\000\143\057;A FidoNet Nodelist for Friday, Decembr 31, 2027\r\n'

# arc_reader: ARC archives, made by pkpak (crunched, squashed, squeezed, packed, stored) and by
# arc, and the empty archive.
seed arc_reader crunched '\032\010TEXT.TXT\000\000\000\000\000\014\001\000\000!^\350\201k\2352\002\000\000\014,`\260p\362\206L\231/\002\265\324\221\223f\014\032\026S\362\314y\003\007!\013\0321Zd\214\001\003R\001\0269l\300\0208\244I\003\005,n\014,x0\006\013\205\014\035B\224H\361\213K\214\0325\216\2041\303e\310\221,J\236d\021\203\306J\203_d\274\134\330\360a\304\211\025\225\342\334\270\323\206\322\237$M\242\224\341\222 \322\031Kc:\245Y\021\354T\235#s\200\305\032T+\013\0318\216\0364\012\263\351L\250_\214\236\345\010#\206\014\243l\205\242\234QC\356\227\302ue>\255)p\357\310\0305\012\007vKC\251\327\2036\302\332]\134\361\346F\2641pd\236<\224F\016\303*\023\217\305+\3653_\256*I\243\254\221\371\362\227\270\252\357\3264\353z\344\337\270\262Y\330\000k;!S\305d\363^\354\015C\306\215\323\301o\010\264\35527g\213\216yr\004)2\353\320\033*m+\265\236\334sN\27630r\007*\030\032\000'
seed arc_reader squashed '\032\011TEXT.TXT\000\000\000\000\000\005\001\000\000!^\350\201k\2352\002\000\000,`\260p\362\206L\231/\002\265\324\221\223f\014\032\026S\362\314y\003\007!\013\0321Zd\214\001\243cG\0269l|\034\322\244\201\002\0267\006\026<\030\203\205B\206\016!J\244\370\245\045F\215\032=\316h\031rd\311\2231h\2504\370E\206\313\205\015\037F\234X\321\350\315\215\036m\030\355)\220\244I\0262Z\022$:\343(L\2453+v}\232\263c\216\256TYX=)\003\307\320\203B_&\225\311\364\213P\262\034a\304\220!4\355Z\0263j\274\375"Xn\314\2454\005\342\355\030\243\206`\277?/\032\335z\320\206\327\271\210+\332\334X6\006\016\313\220\257\322\31018\245a\260u\235r\316\2335e\350\2235,S\376\342\3664]\232cWw\344\353\3665\013\033]g\047Dz8\254\335\213\272a\310\270A\332\367\015\201\263[\332\316lq1\214\235\002\235\247\234mt\272\361\3158\363\316\300\010Rd\325\237\032\000'
seed arc_reader squeezed '\032\004SKEWED.BIN\000\000\000s\000\000\000!^\350\201,\222,\001\000\000\007\000\001\000\002\000\230\377\213\377\236\377\003\000\004\000\234\377o\377\005\000\006\000\373\377\370\377\377\376\025\207wE\012\321\317\356\374\134\001\257\027Q\364\034A.\321+\336\371\263\340o\026\370\237\375E`\030\336Gy\345\200=\372\237\3577:HO_\257\376\236\342\257\345\223bv\026\317\324\027A\367\241\307\250\360e\202\007g\343/V\374V\307\343\351\306\371\275\134\363&\242\254\032\000'
seed arc_reader runs '\032\003RUNS.BIN\000\000\000\000\000\015\000\000\000!^\350\201\014\204V\001\000\000 \220\377 \220-\220\000\220\000=\220(\032\000'
seed arc_reader stored '\032\002S.TXT\000\000\000\000\000\000\000\000\003\000\000\000!^\350\2018\227\003\000\000\000abc\032\000'
seed arc_reader byarc '\032\010T.TXT\000\000\000\000\000\000\000\000\013\001\000\000!^\350\201k\2352\002\000\000\014,`\260p\362\206L\231/\002\265\324\221\223f\014\032\026S\362\314y\003\007!\013\0321Zd\214\001\003R\001\0269l\300\0208\244I\003\005,n\014,x0\006\013\205\014\035B\224H\361\213K\214\0325v\0340\303e\310\221,J\236d\021\203\306J\203_d\274\134\330\360a\304\211\025\225\342\334\270\323\206\322\237$M\242\224\341\222 \322\031Kc:\245Y\021\354T\235\220\006\344\000\2135\250V\0262p\034=h\024f\323\231P\277\030=\313\021F\014\031F\333\012E9\243\306\334/\206\355\312|ZS \337\2211j\030\026\374\226\206R\257\007m\204\275\313\270\342\315\215:\375\342\320Ly(\215\034\207U*\036\233W*\350\276\134U\226FYC3\346/rW\343\255i\366\365H\300rg\263\260\001\366vB\246\213\311\352\275\350\033\206\214\033\250\205\337\020x\333\245\356\316\026\037\303\350)P\272\312\333J\257+\377\234\263\357\014\214 Ef=\011\032\000'
seed arc_reader empty '\032\000'

# zip_reader: ZIP archives, made by pkzip (deflated, stored) and by zip from standard input (a
# data descriptor after the data).
seed zip_reader deflated 'PK\003\004\024\000\000\000\010\000\350\201!^\357\375\020\316\233\000\000\0002\002\000\000\010\000\000\000TEXT.TXTu\321\253\012\002Q\020\200\341.\370&\2630\267s\313f-6\313\006\0254\255(\006\337\3360\2603\007\366\364\257\374\374\200pZn\367\031\341\362}?\257\0178\377>\313kFP\232h"DD\204\226\021\341p\334\357\240\230\246^\223k\241\240I\215s\317\331y\346\300\231\214K\317\305y\223\310\253q\355\271\256\234X\003\227d<\215J)\245\300\225\215\347Q*\325\034y3^F\251L\045\360\224\215\327Q*k\015<\313\346\045O\345\322\342\045\334\334\344\251B\335\324\262\271\311SE\303\325?PK\003\004\024\000\000\000\010\000\350\201!^*\031\034\354\014\000\000\000V\001\000\000\010\000\000\000RUNS.BINSP\030\005\304\202\011\023l\211\004\000PK\001\002\024\000\024\000\000\000\010\000\350\201!^\357\375\020\316\233\000\000\0002\002\000\000\010\000\000\000\000\000\000\000\000\000 \000\000\000\000\000\000\000TEXT.TXTPK\001\002\024\000\024\000\000\000\010\000\350\201!^*\031\034\354\014\000\000\000V\001\000\000\010\000\000\000\000\000\000\000\000\000 \000\000\000\301\000\000\000RUNS.BINPK\005\006\000\000\000\000\002\000\002\000l\000\000\000\363\000\000\000\000\000'
seed zip_reader stored 'PK\003\004\012\000\000\000\000\000\350\201!^\302A$5\003\000\000\000\003\000\000\000\005\000\000\000S.TXTabcPK\001\002\024\000\012\000\000\000\000\000\350\201!^\302A$5\003\000\000\000\003\000\000\000\005\000\000\000\000\000\000\000\000\000 \000\000\000\000\000\000\000S.TXTPK\005\006\000\000\000\000\001\000\001\0003\000\000\000&\000\000\000\000\000'
seed zip_reader streamed 'PK\003\004-\000\000\000\000\000\350\201!^c\033"\331\377\377\377\377\377\377\377\377\001\000\024\000-\001\000\020\000\010\000\000\000\000\000\000\000\010\000\000\000\000\000\000\000streamedPK\001\002\036\003-\000\000\000\000\000\350\201!^c\033"\331\010\000\000\000\010\000\000\000\001\000\000\000\000\000\000\000\001\000\000\000\200\021\000\000\000\000-PK\006\006,\000\000\000\000\000\000\000\036\003-\000\000\000\000\000\000\000\000\000\001\000\000\000\000\000\000\000\001\000\000\000\000\000\000\000/\000\000\000\000\000\000\000;\000\000\000\000\000\000\000PK\006\007\000\000\000\000j\000\000\000\000\000\000\000\001\000\000\000PK\005\006\000\000\000\000\001\000\001\000/\000\000\000;\000\000\000\000\000'

# archive_layouts: the ZIP and ARC archives above, one ZIP with Ctrl-Z padding behind it.
mkdir -p corpus/archive_layouts
for archive in corpus/zip_reader/* corpus/arc_reader/*; do
  cp "$archive" "corpus/archive_layouts/$(basename "$(dirname "$archive")")-$(basename "$archive")"
done
{ cat corpus/zip_reader/stored; printf '\032\032\032\032'; } >corpus/archive_layouts/zip-padded
