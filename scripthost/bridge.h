#pragma once
// The object bridge: Python objects standing for Qt objects (children by
// objectName, Qt properties, the controls' events) and renderer objects
// (published properties). Non-owning; an object whose Qt object has been
// destroyed raises a ValueError when touched, also a renderer object
// reached through it. No Python here: the bridge itself is bridge_p.h.

#include <functional>

class QObject;
class TPersistent;

// The renderer object a Qt object stands for (e.g. the effect label's
// TFxLabel), whose published properties the scripts then see; nullptr for
// none. Set by the window.
using PublishedObjectHook = std::function<TPersistent*(QObject*)>;
void SetPublishedObjectHook(PublishedObjectHook hook);
