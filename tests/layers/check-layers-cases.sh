#!/usr/bin/env bash
# Runs the folder and interface check on small trees, each with one fault planted, and
# on the same tree without it: every fault must fail the check, the clean tree pass.
set -uo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-layers"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A clean tree: app over stills over core, each including only downward.
clean() {
    rm -rf "$work/t" && mkdir -p "$work/t"/{core,stills/core,app}
    cd "$work/t"
    echo 'struct Pic {};' > core/Pic.h
    printf '#include "core/Pic.h"\n#include <vector>\n' > stills/Still.h
    printf '#include "../Still.h"\n' > stills/core/Doc.h
    printf '#include "stills/Still.h"\n' > app/MainForm.h
    printf 'struct SmallSeams {\n  virtual ~SmallSeams() = default;\n  virtual void a() = 0;\n};\n' > stills/Seams.h
}

twelve_plus_one() {
    for i in $(seq 1 13); do echo "  virtual void call$i() = 0;"; done
}

failures=0
expect() {  # expect pass|fail DESCRIPTION
    local want=$1 what=$2 out rc
    out=$("$check" "$work/t" 2>&1); rc=$?
    if { [ "$want" = pass ] && [ $rc -ne 0 ]; } || { [ "$want" = fail ] && [ $rc -eq 0 ]; }; then
        echo "FAILED: $what: expected $want, check said (rc $rc): $out"
        failures=$((failures + 1))
    fi
}

clean; expect pass "clean tree"
clean; echo '#include "app/MainForm.h"' >> stills/Still.h; expect fail 'quoted upward include'
clean; echo '#include <app/MainForm.h>' >> stills/Still.h; expect fail 'angle upward include'
clean; echo '#include "../app/MainForm.h"' >> stills/Still.h; expect fail 'relative upward include'
clean; echo '#include "../../app/MainForm.h"' >> stills/core/Doc.h; expect fail 'relative upward include from a subfolder'
clean; echo '#  include   <  app/MainForm.h >' >> stills/Still.h; expect fail 'upward include with extra spaces'
clean; echo '#include "app/Missing.h"' >> stills/Still.h; expect fail 'upward include of a file not there'
clean; echo '// #include "app/MainForm.h"' >> stills/Still.h; expect pass 'an include in a comment'
clean; mkdir extra && echo 'int x;' > extra/x.cpp; expect fail 'a folder not placed in the order'
clean; { echo 'class BigSeams'; echo '    : public Base {'; twelve_plus_one; echo '};'; } > stills/Big.h
expect fail 'a seam over 12 calls with its base on a continuation line'
clean; { echo 'struct Listener {'; twelve_plus_one; echo '};'; } > stills/Listener.h
expect fail 'an interface over 12 calls not named a seam'
clean; { echo 'struct Listener {'; for i in $(seq 1 12); do echo "  virtual void c$i() = 0;"; done
         echo '  virtual ~Listener();'; echo '  void helper() { if (x) { y(); } }'; echo '};'; } > stills/Listener.h
expect pass 'an interface of 12 calls with a destructor and an inline body'

[ $failures -eq 0 ] && echo "check-layers: every case as expected"
exit $((failures > 0))
