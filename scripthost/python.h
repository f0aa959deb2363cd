#pragma once
// pybind11, safe to include after Qt headers: Qt's `slots` macro would
// otherwise break a member name in Python's own headers.

#pragma push_macro("slots")
#undef slots
#include <pybind11/pybind11.h>
#pragma pop_macro("slots")
