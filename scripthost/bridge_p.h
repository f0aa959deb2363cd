#pragma once
// The bridge's Python side, for the script host's own files.

#include "python.h"

class QObject;
class TPersistent;

// Registers the bridge class in `module` (once, at interpreter start), and
// the translation of the host's errors into Python exceptions.
void RegisterBridge(pybind11::module_& module);

// A Python object standing for `object` (None for null), without ownership.
pybind11::object WrapObject(QObject* object);
// The same for a renderer object; `owner` is the Qt object it was reached
// through (null: none), after whose destruction it is no longer touched.
pybind11::object WrapObject(TPersistent* object, QObject* owner = nullptr);
