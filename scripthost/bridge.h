#pragma once
// The object bridge: Python objects standing for Qt objects (children by
// objectName, Qt properties) and renderer objects (published properties).
// Non-owning; a destroyed Qt object raises a RuntimeError when touched.

#include <functional>

#include "python.h"

class QObject;
class TPersistent;

// The renderer object a Qt object stands for (e.g. the effect label's
// TFxLabel), whose published properties the scripts then see; nullptr for
// none. Set by the window.
using PublishedObjectHook = std::function<TPersistent*(QObject*)>;
void SetPublishedObjectHook(PublishedObjectHook hook);

// Registers the bridge class in `module` (once, at interpreter start).
void RegisterBridge(pybind11::module_& module);

pybind11::object WrapObject(QObject* object);
pybind11::object WrapObject(TPersistent* object);
