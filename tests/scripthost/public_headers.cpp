// Built with Qt and the renderer's include folders only (see
// tests/CMakeLists.txt): the script host's public headers need neither
// pybind11 nor Python's headers, and may come after Qt's in any order.

#include <QObject>

#include "bridge.h"
#include "console.h"
#include "scrambler.h"
#include "script_error.h"
#include "script_host.h"
#include "script_value.h"

#if __has_include(<Python.h>)
#error "Python's headers are on the include path of this check"
#endif
#if defined(PYBIND11_VERSION_MAJOR) || defined(Py_PYTHON_H)
#error "a public header of the script host includes pybind11 or Python"
#endif
#ifndef slots
#error "Qt's keywords must stay usable beside the script host's headers"
#endif

// Every public type is complete here.
[[maybe_unused]] static ScriptHost* host = nullptr;
[[maybe_unused]] static const ScriptArgs args{};
[[maybe_unused]] static const ScriptHostCallbacks callbacks{};
