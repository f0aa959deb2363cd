#pragma once
// Published properties: every class that shows its settings by name (to the
// stored form and to the scripts) registers a table of them, in published
// order, after those of its base class. A property is read and written
// through the class's own getter and setter, so writes notify as usual.
//
// A class joins in its own .cpp:
//   static const bool registered = RegisterProperties<TFxShadow, TEnabledClass>({
//       IntegerProperty<TFxShadow>("Blur", &TFxShadow::Blur, &TFxShadow::SetBlur), ...});

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <variant>
#include <vector>

#include "persistent.h"
#include "types.h"

// Unknown property names and other misuse of a path.
class EPropertyError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EPropertyError"; }
};

enum class TPropType { Integer, Boolean, Enumeration, Color, Text, Object };

// A property value: an integer (Integer, Color and the ordinal of an
// Enumeration), a Boolean, a UTF-8 text (or an enumeration value name) or an
// object (not owned).
using TPropValue = std::variant<std::monostate, std::int64_t, bool, std::string, TPersistent*>;

struct TPropInfo {
  std::string Name;
  TPropType Type = TPropType::Integer;
  std::vector<std::string> EnumNames;  // Enumeration: value names by ordinal
  // Get gives std::int64_t (Integer, Color, Enumeration ordinal), bool, a
  // string (Text) or TPersistent* (Object).
  std::function<TPropValue(TPersistent&)> Get;
  // Set receives the value in that same form, already checked; empty for a
  // read-only property.
  std::function<void(TPersistent&, const TPropValue&)> Set;
};

using TPropList = std::vector<TPropInfo>;

// Registers the properties a class publishes itself; Base (or null) is the
// class whose published properties come first. Returns true.
bool RegisterProperties(const std::type_info& Class, const std::type_info* Base, TPropList Own);
template <class T, class Base = void>
bool RegisterProperties(TPropList Own) {
  if constexpr (std::is_void_v<Base>)
    return RegisterProperties(typeid(T), nullptr, std::move(Own));
  else
    return RegisterProperties(typeid(T), &typeid(Base), std::move(Own));
}

// All published properties of Object's class in published order (empty for a
// class that registered none).
const TPropList& PublishedProperties(const TPersistent& Object);
// The property Name of Object (ASCII case ignored), or null.
const TPropInfo* FindProperty(const TPersistent& Object, const std::string& Name);
// Reads property Name: a number, a Boolean, a text, an object, or for an
// enumeration the name of its value (the number when the stored value has no
// name). Raises EPropertyError "Unknown attribute "<Name>"".
TPropValue GetProperty(TPersistent& Object, const std::string& Name);
// Reading and writing a property already found.
TPropValue ReadValue(TPersistent& Object, const TPropInfo& Info);
void WriteValue(TPersistent& Object, const TPropInfo& Info, const TPropValue& Value);
// Writes property Name through its setter. Integer and Color take a number
// (a Boolean counts as 0 or 1, a decimal or "$"/"0x" text is read); Boolean
// takes a Boolean or a number; Enumeration a value name (case ignored) or an
// ordinal in range; Text a string; Object a TPersistent* that is assigned into
// the property's object. Integers are stored in the property's own width.
// Raises EPropertyError for an unknown or read-only property and
// EConvertError for a value of the wrong kind or out of the enumeration.
void SetProperty(TPersistent& Object, const std::string& Name, const TPropValue& Value);

// The owner and property named by a dotted path such as
// "Effect.FontEffect.Shadow.Blur"; every name but the last must be an Object
// property. Raises EPropertyError for an unknown name or a step into a
// non-object.
struct TPropRef {
  TPersistent* Object = nullptr;
  const TPropInfo* Info = nullptr;
};
TPropRef ResolvePath(TPersistent& Root, const std::string& Path);
TPropValue GetPropertyPath(TPersistent& Root, const std::string& Path);
void SetPropertyPath(TPersistent& Root, const std::string& Path, const TPropValue& Value);

// Text of a value for messages and tests: numbers in decimal, Booleans as
// "True"/"False", objects by class name, nothing as "nil".
std::string PropValueText(const TPropValue& Value);

// --- Table helpers: one property from a getter and a setter of class T -----
// Getters and setters are member function pointers or callables taking T&.

namespace propdetail {
template <class T, class G>
using ValueOf = std::remove_cvref_t<std::invoke_result_t<G, T&>>;

template <class T, class G, class S>
TPropInfo Ordinal(std::string Name, TPropType Type, std::vector<std::string> Names, G Get, S Set) {
  TPropInfo p{std::move(Name), Type, std::move(Names), {}, {}};
  p.Get = [Get](TPersistent& o) -> TPropValue {
    return static_cast<std::int64_t>(std::invoke(Get, static_cast<T&>(o)));
  };
  if constexpr (!std::is_null_pointer_v<S>)
    p.Set = [Set](TPersistent& o, const TPropValue& v) {
      std::invoke(Set, static_cast<T&>(o), static_cast<ValueOf<T, G>>(std::get<std::int64_t>(v)));
    };
  return p;
}

template <class T, class V, class G, class S>
TPropInfo Plain(std::string Name, TPropType Type, G Get, S Set) {
  TPropInfo p{std::move(Name), Type, {}, {}, {}};
  p.Get = [Get](TPersistent& o) -> TPropValue { return V(std::invoke(Get, static_cast<T&>(o))); };
  if constexpr (!std::is_null_pointer_v<S>)
    p.Set = [Set](TPersistent& o, const TPropValue& v) { std::invoke(Set, static_cast<T&>(o), std::get<V>(v)); };
  return p;
}

// Raises the assignment error for Source into Target.
[[noreturn]] void AssignMismatch(const TPersistent* Source, const TPersistent* Target);
}  // namespace propdetail

template <class T, class G, class S>
TPropInfo IntegerProperty(std::string Name, G Get, S Set) {
  return propdetail::Ordinal<T>(std::move(Name), TPropType::Integer, {}, Get, Set);
}

template <class T, class G, class S>
TPropInfo ColorProperty(std::string Name, G Get, S Set) {
  return propdetail::Ordinal<T>(std::move(Name), TPropType::Color, {}, Get, Set);
}

template <class T, class G, class S>
TPropInfo EnumProperty(std::string Name, std::span<const char* const> Names, G Get, S Set) {
  return propdetail::Ordinal<T>(std::move(Name), TPropType::Enumeration, {Names.begin(), Names.end()}, Get, Set);
}

template <class T, class G, class S>
TPropInfo BooleanProperty(std::string Name, G Get, S Set) {
  return propdetail::Plain<T, bool>(std::move(Name), TPropType::Boolean, Get, Set);
}

template <class T, class G, class S>
TPropInfo TextProperty(std::string Name, G Get, S Set) {
  return propdetail::Plain<T, std::string>(std::move(Name), TPropType::Text, Get, Set);
}

// Get returns O*. A setter that takes const TPersistent* gets the source as
// it is and decides by Assign what it copies (a related settings object
// gives what the classes share); a setter that takes const O* is reached
// only with an O or null, any other source failing with the assignment error
// before the setter runs.
template <class T, class O, class G, class S>
TPropInfo ObjectProperty(std::string Name, G Get, S Set) {
  TPropInfo p{std::move(Name), TPropType::Object, {}, {}, {}};
  p.Get = [Get](TPersistent& o) -> TPropValue {
    return static_cast<TPersistent*>(std::invoke(Get, static_cast<T&>(o)));
  };
  if constexpr (std::is_invocable_v<S, T&, const TPersistent*>)
    p.Set = [Set](TPersistent& o, const TPropValue& v) {
      std::invoke(Set, static_cast<T&>(o), static_cast<const TPersistent*>(std::get<TPersistent*>(v)));
    };
  else if constexpr (!std::is_null_pointer_v<S>)
    p.Set = [Get, Set](TPersistent& o, const TPropValue& v) {
      TPersistent* source = std::get<TPersistent*>(v);
      const O* typed = dynamic_cast<const O*>(source);
      if (source && !typed) propdetail::AssignMismatch(source, std::invoke(Get, static_cast<T&>(o)));
      std::invoke(Set, static_cast<T&>(o), typed);
    };
  return p;
}
