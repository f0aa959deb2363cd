/*
 * Exposes Qt objects and renderer objects to Python through one wrapper class whose reads search,
 * for a Qt object, named descendants, the renderer object the hook publishes for it, Qt meta
 * properties, dynamic properties and last the two events; writes skip descendants. Values convert
 * both ways between Python and QVariant or TPropValue, enumerations by key name and colours as
 * 0x00BBGGRR integers. Setting an event replaces the control's ScriptEventHandler child, which
 * calls the script function on each emission of the matching signal. Wrappers own nothing: Qt
 * objects are watched through QPointer, renderer objects through the Qt object they were reached
 * by.
 */
#include "bridge.h"
#include "bridge_p.h"

#include <QColor>
#include <QMetaMethod>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "platform/persistent.h"
#include "platform/properties.h"
#include "script_error.h"
#include "script_host_p.h"

namespace py = pybind11;

namespace {

PublishedObjectHook g_publishedObjectOf;

[[noreturn]] void Destroyed() { throw py::value_error("The object behind this reference has been destroyed"); }

// A Qt object (guarded: it may be destroyed while a script still holds it)
// or a renderer object (owned by the Qt object it was reached through, and
// never touched once that one is gone).
struct BridgeObject {
  bool isQt = false;
  QPointer<QObject> qt;
  // Borrowed: the wrapper never deletes it, and for a Qt wrapper it stays null.
  TPersistent* persistent = nullptr;
  bool owned = false;  // persistent was reached through the Qt object `qt`

  // Every use of a Qt object goes through here, so once the QPointer has been cleared by the
  // object's destruction any access raises the ValueError of Destroyed.
  QObject* Qt() const {
    if (!qt) Destroyed();
    return qt.data();
  }
  // The renderer object: a Qt object's published one, or the wrapped one.
  TPersistent* Published() const {
    if (!isQt) {
      if (owned && !qt) Destroyed();
      return persistent;
    }
    // The hook is asked on each access rather than cached, so the wrapper follows whatever the
    // window publishes at that moment.
    return g_publishedObjectOf ? g_publishedObjectOf(Qt()) : nullptr;
  }
  // The Qt object renderer objects reached from this one belong to.
  QObject* Owner() const { return isQt ? Qt() : owned ? qt.data() : nullptr; }
};

[[noreturn]] void UnknownAttribute(const std::string& name) {
  throw py::attribute_error("Unknown attribute \"" + name + "\"");
}

[[noreturn]] void ReadOnly(const std::string& name) {
  throw py::attribute_error("Property \"" + name + "\" is read-only");
}

std::string TypeName(const py::handle& value) { return Py_TYPE(value.ptr())->tp_name; }

py::object Str(const QString& s) { return py::str(s.toStdString()); }

QString QStr(const py::handle& s) { return QString::fromStdString(s.cast<std::string>()); }

// --- Renderer objects --------------------------------------------------------

py::object FromProp(const TPropValue& value, const TPropInfo& info, QObject* owner) {
  // An Enumeration value within EnumNames reads as its name, so 1 with names a, b reads as 'b';
  // other and out-of-range integers read as int.
  if (auto* i = std::get_if<std::int64_t>(&value)) {
    if (info.Type == TPropType::Enumeration && *i >= 0 && static_cast<std::size_t>(*i) < info.EnumNames.size())
      return py::str(info.EnumNames[static_cast<std::size_t>(*i)]);
    return py::int_(*i);
  }
  if (auto* b = std::get_if<bool>(&value)) return py::bool_(*b);
  if (auto* s = std::get_if<std::string>(&value)) return py::str(*s);
  // A nested renderer object keeps the same owner, so it too is refused once that owner is
  // destroyed; a variant alternative not listed reads as None.
  if (auto* o = std::get_if<TPersistent*>(&value)) return *o ? WrapObject(*o, owner) : py::none();
  return py::none();
}

TPropValue ToProp(const py::handle& value, const std::string& name) {
  // Bool is tested before int because Python's bool is a subclass of int; reversed, True would be
  // stored as 1. Floats and wrappers without a renderer side end in the TypeError.
  if (PyBool_Check(value.ptr())) return value.cast<bool>();
  if (PyLong_Check(value.ptr())) return value.cast<std::int64_t>();
  if (PyUnicode_Check(value.ptr())) return value.cast<std::string>();
  if (value.is_none()) return static_cast<TPersistent*>(nullptr);
  if (py::isinstance<BridgeObject>(value)) {
    TPersistent* source = value.cast<BridgeObject&>().Published();
    if (source) return source;
  }
  throw py::type_error("Cannot assign a " + TypeName(value) + " to property \"" + name + "\"");
}

py::object ReadPublished(TPersistent& object, const TPropInfo& info, QObject* owner) {
  return FromProp(ReadValue(object, info), info, owner);
}

void WritePublished(TPersistent& object, const TPropInfo& info, const py::handle& value) {
  // Read-only is refused before conversion, so a wrong-typed value for a read-only property
  // reports the read-only error.
  if (!info.Set) ReadOnly(info.Name);
  SetProperty(object, info.Name, ToProp(value, info.Name));
}

// --- Qt objects ----------------------------------------------------------------

// 0x00BBGGRR, red in the low byte.
std::int64_t ColorValue(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

// Enumerated properties come first because their QVariant may hold a plain int: a flag set reads
// as its keys joined by '|', a single value as its key, and a value with no key as int.
py::object FromVariant(const QVariant& v, const QMetaProperty* mp) {
  if (mp && mp->isEnumType()) {
    QMetaEnum e = mp->enumerator();
    int value = v.toInt();
    if (e.isFlag()) return Str(QString::fromLatin1(e.valueToKeys(value)));
    if (const char* key = e.valueToKey(value)) return py::str(key);
    return py::int_(value);
  }
  if (!v.isValid()) return py::none();
  switch (v.metaType().id()) {
    case QMetaType::Bool:
      return py::bool_(v.toBool());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::SChar:
    case QMetaType::Char:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
      return py::int_(v.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
      return py::int_(v.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
      return py::float_(v.toDouble());
    case QMetaType::QString:
      return Str(v.toString());
    case QMetaType::QStringList: {
      py::list list;
      for (const QString& s : v.toStringList()) list.append(Str(s));
      return list;
    }
    case QMetaType::QColor:
      // Alpha is dropped: QColor(255, 128, 0) reads as 0x0080FF, that is 33023.
      return py::int_(ColorValue(v.value<QColor>()));
    case QMetaType::QObjectStar:
      return v.value<QObject*>() ? WrapObject(v.value<QObject*>()) : py::none();
    default:
      break;
  }
  // Types not listed fall back to int for enumerations, to str when convertible to text, and
  // otherwise to None.
  if (v.metaType().flags() & QMetaType::IsEnumeration) return py::int_(v.toLongLong());
  if (v.canConvert<QString>()) return Str(v.toString());
  return py::none();
}

QVariant ToVariant(const py::handle& value, QMetaType target, const QMetaProperty* mp, const std::string& name) {
  // Enumerated targets take a key string (keys joined by '|' for flags) or a plain int, and refuse
  // bool and everything else.
  if (mp && mp->isEnumType()) {
    QMetaEnum e = mp->enumerator();
    if (PyUnicode_Check(value.ptr())) {
      bool ok = false;
      std::string key = value.cast<std::string>();
      int v = e.isFlag() ? e.keysToValue(key.c_str(), &ok) : e.keyToValue(key.c_str(), &ok);
      if (!ok) throw py::value_error("'" + key + "' is not a value of " + e.name());
      return QVariant(v);
    }
    if (PyLong_Check(value.ptr()) && !PyBool_Check(value.ptr())) return QVariant(value.cast<int>());
    throw py::type_error("Cannot assign a " + TypeName(value) + " to property \"" + name + "\"");
  }
  if (target.id() == QMetaType::QColor) {
    if (PyLong_Check(value.ptr()) && !PyBool_Check(value.ptr())) {
      std::int64_t c = value.cast<std::int64_t>();
      // Integers are read as 0x00BBGGRR: 0x0080FF gives red 255, green 128, blue 0, and bits above
      // the low 24 are ignored.
      return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
    }
    if (PyUnicode_Check(value.ptr())) {
      // Text goes through QColor::fromString, so colour names and '#RRGGBB' forms are accepted;
      // other types fall through to the general rules below.
      QColor c = QColor::fromString(QStr(value));
      if (!c.isValid()) throw py::value_error("'" + value.cast<std::string>() + "' is not a colour");
      return c;
    }
  }
  // From here the Python type alone chooses the QVariant; QMetaProperty::write converts it to the
  // property's type and returns false when it cannot, which SetAttr reports as a TypeError.
  if (value.is_none()) return QVariant();
  if (PyBool_Check(value.ptr())) return QVariant(value.cast<bool>());
  if (PyLong_Check(value.ptr())) return QVariant(value.cast<qlonglong>());
  if (PyFloat_Check(value.ptr())) return QVariant(value.cast<double>());
  if (PyUnicode_Check(value.ptr())) return QVariant(QStr(value));
  if (PyList_Check(value.ptr()) || PyTuple_Check(value.ptr())) {
    QStringList list;
    // Lists and tuples become a QStringList and must hold only str.
    for (py::handle item : py::reinterpret_borrow<py::sequence>(value)) {
      if (!PyUnicode_Check(item.ptr())) throw py::type_error("Property \"" + name + "\" takes a list of str");
      list << QStr(item);
    }
    return list;
  }
  if (py::isinstance<BridgeObject>(value)) {
    const BridgeObject& b = value.cast<const BridgeObject&>();
    // Only Qt wrappers can fill an object property; a renderer wrapper ends in the TypeError.
    if (b.isQt) return QVariant::fromValue(b.Qt());
  }
  throw py::type_error("Cannot assign a " + TypeName(value) + " to property \"" + name + "\"");
}

// --- Events of Qt objects -------------------------------------------------------

// An event and the signals that stand for it, in the order they are looked
// for (the first one the control has is taken).
struct EventSignals {
  const char* event;
  // Fixed at seven entries; the unused ones are null and end the search.
  std::array<const char*, 7> signalNames;
};
constexpr EventSignals kEvents[] = {
    {"OnClick", {"clicked", "triggered", "itemClicked"}},
    {"OnChange",
     {"valueChanged", "textChanged", "currentIndexChanged", "toggled", "colorChanged", "pictureChanged",
      "currentRowChanged"}},
};

// The signal of `object` that event `name` stands for; an invalid method
// when the name is no event or the object has no such signal.
QMetaMethod EventSignal(const QObject* object, std::string_view name) {
  const QMetaObject* meta = object->metaObject();
  for (const EventSignals& e : kEvents) {
    if (name != e.event) continue;
    for (const char* signal : e.signalNames) {
      if (!signal) break;
      for (int i = 0; i < meta->methodCount(); ++i) {
        QMetaMethod m = meta->method(i);
        // The metaobject's method list includes inherited signals, and the first signal with the
        // name is taken whatever its parameters.
        if (m.methodType() == QMetaMethod::Signal && m.name() == signal) return m;
      }
    }
  }
  return {};
}

}  // namespace

// The script function set as one event of a control: a child of the
// control, called with the wrapped control on each emission of the event's
// signal, after the window's own handlers. An error it raises is printed to
// the console and shown; it does not travel back through Qt.
class ScriptEventHandler : public QObject {
  Q_OBJECT

 public:
  // The slot takes no arguments, so whatever the signal carries is dropped; as a child of the
  // control the handler is destroyed with it.
  ScriptEventHandler(QObject* control, const QByteArray& event, const QMetaMethod& signal, py::object function)
      : QObject(control), event_(event), function_(std::move(function)) {
    const int slot = metaObject()->indexOfSlot("Fire()");
    connect(control, signal, this, metaObject()->method(slot));
  }
  ~ScriptEventHandler() override {
    // Controls outliving the interpreter let go of the function unreleased.
    if (!Py_IsInitialized()) function_.release();
  }

  const QByteArray& Event() const { return event_; }
  const py::object& Function() const { return function_; }
  // No longer called; the object itself goes with the control or later.
  void Detach() {
    // Cuts all this object's connections and empties event_, so FindHandler no longer finds it
    // before deleteLater removes it.
    disconnect();
    function_ = py::object();
    event_.clear();
  }

 public Q_SLOTS:
  void Fire() {
    // Emissions after the interpreter has shut down, or after Detach, do nothing.
    if (!function_ || !Py_IsInitialized()) return;
    // A handler that replaces itself while it runs keeps its function alive.
    py::object function = function_;
    try {
      // The control is wrapped afresh on each call; wrappers compare by the object's address, so
      // it equals any other wrapper of that control.
      function(WrapObject(parent()));
    } catch (py::error_already_set& e) {
      ReportHandlerError(e);
    }
  }

 private:
  QByteArray event_;
  py::object function_;
};

namespace {

ScriptEventHandler* FindHandler(QObject* control, std::string_view event) {
  // Direct children only, so a nested control's handlers are never taken for this control's.
  for (auto* handler : control->findChildren<ScriptEventHandler*>(Qt::FindDirectChildrenOnly))
    if (handler->Event() == QByteArray(event.data(), static_cast<qsizetype>(event.size()))) return handler;
  return nullptr;
}

py::object ReadEvent(QObject* control, const std::string& name) {
  ScriptEventHandler* handler = FindHandler(control, name);
  return handler ? handler->Function() : py::none();
}

// A callable replaces the script function set before; None removes it.
void WriteEvent(QObject* control, const QMetaMethod& signal, const std::string& name, const py::handle& value) {
  // Checked before the old handler goes, so a refused value leaves the current handler in place.
  if (!value.is_none() && !PyCallable_Check(value.ptr()))
    throw py::type_error("Cannot assign a " + TypeName(value) + " to event \"" + name + "\"");
  if (ScriptEventHandler* old = FindHandler(control, name)) {
    old->Detach();
    old->deleteLater();
  }
  if (!value.is_none())
    new ScriptEventHandler(control, QByteArray::fromStdString(name), signal, py::reinterpret_borrow<py::object>(value));
}

QObject* FindChild(QObject* object, const std::string& name) {
  if (name.empty()) return nullptr;
  // Searches all descendants, so a nested control is reachable straight from the window by its
  // objectName, the first match in Qt's search order winning.
  return object->findChild<QObject*>(QString::fromStdString(name));
}

bool IsDynamic(QObject* object, const std::string& name) {
  return object->dynamicPropertyNames().contains(QByteArray::fromStdString(name));
}

py::object GetAttr(const BridgeObject& self, const std::string& name) {
  if (!self.isQt) {
    TPersistent* object = self.Published();
    if (const TPropInfo* info = object ? FindProperty(*object, name) : nullptr)
      return ReadPublished(*object, *info, self.Owner());
    UnknownAttribute(name);
  }
  QObject* object = self.Qt();
  // Descendants come first, so a child named like a property hides that property for reading;
  // SetAttr does not look at children and still writes the property.
  if (QObject* child = FindChild(object, name)) return WrapObject(child);
  if (TPersistent* published = self.Published())
    if (const TPropInfo* info = FindProperty(*published, name)) return ReadPublished(*published, *info, object);
  const QMetaObject* meta = object->metaObject();
  int index = meta->indexOfProperty(name.c_str());
  if (index >= 0) {
    QMetaProperty mp = meta->property(index);
    return FromVariant(mp.read(object), &mp);
  }
  if (IsDynamic(object, name)) return FromVariant(object->property(name.c_str()), nullptr);
  // Events come last, so a Qt or dynamic property of the same name wins.
  if (EventSignal(object, name).isValid()) return ReadEvent(object, name);
  UnknownAttribute(name);
}

void SetAttr(const BridgeObject& self, const std::string& name, const py::handle& value) {
  if (!self.isQt) {
    TPersistent* object = self.Published();
    if (const TPropInfo* info = object ? FindProperty(*object, name) : nullptr)
      return WritePublished(*object, *info, value);
    UnknownAttribute(name);
  }
  QObject* object = self.Qt();
  if (TPersistent* published = self.Published())
    if (const TPropInfo* info = FindProperty(*published, name)) return WritePublished(*published, *info, value);
  const QMetaObject* meta = object->metaObject();
  int index = meta->indexOfProperty(name.c_str());
  if (index >= 0) {
    QMetaProperty mp = meta->property(index);
    if (!mp.isWritable()) ReadOnly(name);
    // A write Qt cannot convert raises a TypeError rather than passing silently.
    if (!mp.write(object, ToVariant(value, mp.metaType(), &mp, name)))
      throw py::type_error("Cannot assign a " + TypeName(value) + " to property \"" + name + "\"");
    return;
  }
  if (IsDynamic(object, name)) {
    // The current value's type is the target, so a dynamic colour property accepts an int or a
    // colour name; a property holding no value takes the Python type as it is.
    QVariant current = object->property(name.c_str());
    object->setProperty(name.c_str(), ToVariant(value, current.metaType(), nullptr, name));
    return;
  }
  if (QMetaMethod signal = EventSignal(object, name); signal.isValid()) return WriteEvent(object, signal, name, value);
  UnknownAttribute(name);
}

py::list Dir(const BridgeObject& self) {
  QStringList names;
  // Names are kept once each and empty names skipped, so an unnamed child or a name shared by a
  // child and a property adds nothing extra.
  auto add = [&](const QString& n) {
    if (!n.isEmpty() && !names.contains(n)) names << n;
  };
  if (self.isQt) {
    QObject* object = self.Qt();
    for (QObject* child : object->findChildren<QObject*>()) add(child->objectName());
    const QMetaObject* meta = object->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) add(QString::fromLatin1(meta->property(i).name()));
    for (const QByteArray& n : object->dynamicPropertyNames()) add(QString::fromUtf8(n));
    for (const EventSignals& e : kEvents)
      if (EventSignal(object, e.event).isValid()) add(QString::fromLatin1(e.event));
  }
  if (TPersistent* published = self.Published())
    for (const TPropInfo& info : PublishedProperties(*published)) add(QString::fromStdString(info.Name));
  names.sort();
  py::list list;
  for (const QString& n : names) list.append(Str(n));
  return list;
}

std::string Repr(const BridgeObject& self) {
  // Tested before the kind, so the ClassName of a renderer object whose owner is gone is never
  // read.
  if (self.owned && !self.qt) return "<destroyed object>";
  if (!self.isQt) return std::string("<") + (self.persistent ? self.persistent->ClassName() : "nil") + ">";
  if (!self.qt) return "<destroyed object>";
  return std::string("<") + self.qt->metaObject()->className() + " \"" + self.qt->objectName().toStdString() + "\">";
}

const void* Identity(const BridgeObject& self) {
  // Two wrappers of the same object are equal and hash alike, since both compare the wrapped
  // object's address.
  return self.isQt ? static_cast<const void*>(self.qt.data()) : static_cast<const void*>(self.persistent);
}

}  // namespace

void SetPublishedObjectHook(PublishedObjectHook hook) { g_publishedObjectOf = std::move(hook); }

// Runs before any WrapObject, since py::cast needs the class registered.
void RegisterBridge(py::module_& module) {
  py::class_<BridgeObject>(module, "BridgeObject")
      .def("__getattr__", &GetAttr)
      .def("__setattr__", &SetAttr)
      .def("__dir__", &Dir)
      .def("__repr__", &Repr)
      .def("__eq__",
           [](const BridgeObject& a, const py::object& b) {
             return py::isinstance<BridgeObject>(b) && Identity(a) == Identity(b.cast<const BridgeObject&>());
           })
      .def("__hash__", [](const BridgeObject& a) { return reinterpret_cast<std::uintptr_t>(Identity(a)); });

  // Errors of the renderer and of nested host calls reach the scripts as
  // Python exceptions with the same text.
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      // The more specific classes are caught before Exception; errors of other types leave the
      // translator uncaught, so pybind11's other translators handle them.
      if (p) std::rethrow_exception(p);
    } catch (const EPropertyError& e) {
      PyErr_SetString(PyExc_AttributeError, e.what());
    } catch (const EScriptTypeError& e) {
      PyErr_SetString(PyExc_TypeError, e.what());
    } catch (const EScriptValueError& e) {
      PyErr_SetString(PyExc_ValueError, e.what());
    } catch (const EConvertError& e) {
      PyErr_SetString(PyExc_ValueError, e.what());
    } catch (const Exception& e) {
      PyErr_SetString(PyExc_RuntimeError, e.what());
    }
  });
}

py::object WrapObject(QObject* object) {
  if (!object) return py::none();
  BridgeObject b;
  b.isQt = true;
  b.qt = object;
  return py::cast(std::move(b));
}

py::object WrapObject(TPersistent* object, QObject* owner) {
  if (!object) return py::none();
  BridgeObject b;
  b.persistent = object;
  // A null owner leaves owned false, so Published returns the pointer without consulting any Qt
  // object.
  b.owned = owner != nullptr;
  b.qt = owner;
  return py::cast(std::move(b));
}

#include "bridge.moc"
