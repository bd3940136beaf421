#!/bin/sh
# Checks that every program in the staged install tree is ELF 32-bit i386.
stage=$1
bad=0
n=0
for f in "$stage"/*; do
    [ -f "$f" ] && [ -x "$f" ] || continue
    n=$((n + 1))
    # e_ident[EI_CLASS] = 1 (32-bit), e_machine = 3 (Intel 80386)
    class=$(od -An -tu1 -j4 -N1 "$f" | tr -d ' ')
    mach=$(od -An -tu2 -j18 -N2 "$f" | tr -d ' ')
    if [ "$class" != 1 ] || [ "$mach" != 3 ]; then
        echo "not i386: $f (class $class, machine $mach)"
        bad=1
    fi
done
echo "$n staged programs checked"
exit $bad
