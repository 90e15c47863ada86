#!/bin/bash
# The layer check run on a small tree with known faults: it must fail, name each upward include, and pass
# over the includes that go down.
check=$1; tree=$2
out=$(bash "$check" "$tree"); rc=$?
echo "$out"
[ $rc -ne 0 ] || { echo "the check passed a tree with upward includes"; exit 1; }
for want in "engine/core/Up.h:2: includes game/level/GameManager.h" \
            "framework/ui/Up.cpp:1: includes app/Runner.h" \
            "engine/core/Sideways.h:2: includes engine/object/GameObject.h"; do
    grep -qF "$want" <<<"$out" || { echo "missing: $want"; exit 1; }
done
if grep -qE "Fine.cpp|Up.cpp:2" <<<"$out"; then echo "a downward include was reported"; exit 1; fi
echo "the check names every upward include and nothing else"
