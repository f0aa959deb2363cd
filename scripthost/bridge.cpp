#include "bridge.h"

#include <QColor>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <cmath>
#include <string>

#include "platform/persistent.h"
#include "platform/properties.h"
#include "script_error.h"

namespace py = pybind11;

namespace {

PublishedObjectHook g_publishedObjectOf;

// A Qt object (guarded: it may be destroyed while a script still holds it)
// or a renderer object (owned by the Qt object that publishes it).
struct BridgeObject {
  bool isQt = false;
  QPointer<QObject> qt;
  TPersistent* persistent = nullptr;

  QObject* Qt() const {
    if (!qt) throw py::value_error("The object behind this reference has been destroyed");
    return qt.data();
  }
  TPersistent* Published() const {
    if (!isQt) return persistent;
    return g_publishedObjectOf ? g_publishedObjectOf(Qt()) : nullptr;
  }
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

py::object FromProp(const TPropValue& value, const TPropInfo& info) {
  if (auto* i = std::get_if<std::int64_t>(&value)) {
    if (info.Type == TPropType::Enumeration && *i >= 0 && static_cast<std::size_t>(*i) < info.EnumNames.size())
      return py::str(info.EnumNames[static_cast<std::size_t>(*i)]);
    return py::int_(*i);
  }
  if (auto* b = std::get_if<bool>(&value)) return py::bool_(*b);
  if (auto* s = std::get_if<std::string>(&value)) return py::str(*s);
  if (auto* o = std::get_if<TPersistent*>(&value)) return *o ? WrapObject(*o) : py::none();
  return py::none();
}

TPropValue ToProp(const py::handle& value, const std::string& name) {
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

py::object ReadPublished(TPersistent& object, const TPropInfo& info) {
  return FromProp(ReadValue(object, info), info);
}

void WritePublished(TPersistent& object, const TPropInfo& info, const py::handle& value) {
  if (!info.Set) ReadOnly(info.Name);
  SetProperty(object, info.Name, ToProp(value, info.Name));
}

// --- Qt objects ----------------------------------------------------------------

// 0x00BBGGRR, red in the low byte.
std::int64_t ColorValue(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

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
      return py::int_(ColorValue(v.value<QColor>()));
    case QMetaType::QObjectStar:
      return v.value<QObject*>() ? WrapObject(v.value<QObject*>()) : py::none();
    default:
      break;
  }
  if (v.metaType().flags() & QMetaType::IsEnumeration) return py::int_(v.toLongLong());
  if (v.canConvert<QString>()) return Str(v.toString());
  return py::none();
}

QVariant ToVariant(const py::handle& value, QMetaType target, const QMetaProperty* mp, const std::string& name) {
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
      return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
    }
    if (PyUnicode_Check(value.ptr())) {
      QColor c = QColor::fromString(QStr(value));
      if (!c.isValid()) throw py::value_error("'" + value.cast<std::string>() + "' is not a colour");
      return c;
    }
  }
  if (value.is_none()) return QVariant();
  if (PyBool_Check(value.ptr())) return QVariant(value.cast<bool>());
  if (PyLong_Check(value.ptr())) return QVariant(value.cast<qlonglong>());
  if (PyFloat_Check(value.ptr())) return QVariant(value.cast<double>());
  if (PyUnicode_Check(value.ptr())) return QVariant(QStr(value));
  if (PyList_Check(value.ptr()) || PyTuple_Check(value.ptr())) {
    QStringList list;
    for (py::handle item : py::reinterpret_borrow<py::sequence>(value)) {
      if (!PyUnicode_Check(item.ptr())) throw py::type_error("Property \"" + name + "\" takes a list of str");
      list << QStr(item);
    }
    return list;
  }
  if (py::isinstance<BridgeObject>(value)) {
    const BridgeObject& b = value.cast<const BridgeObject&>();
    if (b.isQt) return QVariant::fromValue(b.Qt());
  }
  throw py::type_error("Cannot assign a " + TypeName(value) + " to property \"" + name + "\"");
}

QObject* FindChild(QObject* object, const std::string& name) {
  if (name.empty()) return nullptr;
  return object->findChild<QObject*>(QString::fromStdString(name));
}

bool IsDynamic(QObject* object, const std::string& name) {
  return object->dynamicPropertyNames().contains(QByteArray::fromStdString(name));
}

py::object GetAttr(const BridgeObject& self, const std::string& name) {
  if (!self.isQt) {
    if (const TPropInfo* info = self.persistent ? FindProperty(*self.persistent, name) : nullptr)
      return ReadPublished(*self.persistent, *info);
    UnknownAttribute(name);
  }
  QObject* object = self.Qt();
  if (QObject* child = FindChild(object, name)) return WrapObject(child);
  if (TPersistent* published = self.Published())
    if (const TPropInfo* info = FindProperty(*published, name)) return ReadPublished(*published, *info);
  const QMetaObject* meta = object->metaObject();
  int index = meta->indexOfProperty(name.c_str());
  if (index >= 0) {
    QMetaProperty mp = meta->property(index);
    return FromVariant(mp.read(object), &mp);
  }
  if (IsDynamic(object, name)) return FromVariant(object->property(name.c_str()), nullptr);
  UnknownAttribute(name);
}

void SetAttr(const BridgeObject& self, const std::string& name, const py::handle& value) {
  if (!self.isQt) {
    if (const TPropInfo* info = self.persistent ? FindProperty(*self.persistent, name) : nullptr)
      return WritePublished(*self.persistent, *info, value);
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
    if (!mp.write(object, ToVariant(value, mp.metaType(), &mp, name)))
      throw py::type_error("Cannot assign a " + TypeName(value) + " to property \"" + name + "\"");
    return;
  }
  if (IsDynamic(object, name)) {
    QVariant current = object->property(name.c_str());
    object->setProperty(name.c_str(), ToVariant(value, current.metaType(), nullptr, name));
    return;
  }
  UnknownAttribute(name);
}

py::list Dir(const BridgeObject& self) {
  QStringList names;
  auto add = [&](const QString& n) {
    if (!n.isEmpty() && !names.contains(n)) names << n;
  };
  if (self.isQt) {
    QObject* object = self.Qt();
    for (QObject* child : object->findChildren<QObject*>()) add(child->objectName());
    const QMetaObject* meta = object->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) add(QString::fromLatin1(meta->property(i).name()));
    for (const QByteArray& n : object->dynamicPropertyNames()) add(QString::fromUtf8(n));
  }
  if (TPersistent* published = self.Published())
    for (const TPropInfo& info : PublishedProperties(*published)) add(QString::fromStdString(info.Name));
  names.sort();
  py::list list;
  for (const QString& n : names) list.append(Str(n));
  return list;
}

std::string Repr(const BridgeObject& self) {
  if (!self.isQt) return std::string("<") + (self.persistent ? self.persistent->ClassName() : "nil") + ">";
  if (!self.qt) return "<destroyed object>";
  return std::string("<") + self.qt->metaObject()->className() + " \"" + self.qt->objectName().toStdString() + "\">";
}

const void* Identity(const BridgeObject& self) {
  return self.isQt ? static_cast<const void*>(self.qt.data()) : static_cast<const void*>(self.persistent);
}

}  // namespace

void SetPublishedObjectHook(PublishedObjectHook hook) { g_publishedObjectOf = std::move(hook); }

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
      if (p) std::rethrow_exception(p);
    } catch (const EPropertyError& e) {
      PyErr_SetString(PyExc_AttributeError, e.what());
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

py::object WrapObject(TPersistent* object) {
  if (!object) return py::none();
  BridgeObject b;
  b.persistent = object;
  return py::cast(std::move(b));
}
