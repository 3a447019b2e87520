// Sets a program-wide value directly, whoever owns it, for a test that starts from a
// state the user would reach by other steps.
#pragma once

#include "common/core/Globalvar.h"

struct GlobalsTestAccess {
    template <class Owner, class T, class V>
    static void set(Owned<Owner, T>& field, V value) {
        field = T(value);
    }
};

template <class Owner, class T, class V>
void setGlobal(Owned<Owner, T>& field, V value) {
    GlobalsTestAccess::set(field, value);
}
