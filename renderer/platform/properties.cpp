// Published properties by name: the class registry, value conversion and
// dotted paths; also the published properties of the platform font.

#include "properties.h"

#include <map>
#include <memory>
#include <optional>

#include "font.h"
#include "ini_file.h"

namespace {

// One entry per class. All caches Base's flattened list followed by Own; RegisterProperties clears
// it and AllOf rebuilds it on demand.
struct TClassEntry {
  std::optional<std::type_index> Base;
  TPropList Own;
  std::unique_ptr<TPropList> All;  // Base's list followed by Own, made on first use
};

// Constructed on first call, so registrations made from other files' static initializers, such as
// fontRegistered, find the map ready whatever the initialization order.
std::map<std::type_index, TClassEntry>& Registry() {
  static std::map<std::type_index, TClassEntry> registry;
  return registry;
}

// Copies the base's flattened list, then appends Own, so base properties come first. An
// unregistered class, or a base chain deeper than 64 such as a cycle, gives the empty list. The
// returned reference lives only until the next RegisterProperties frees the caches.
const TPropList& AllOf(std::type_index type, int depth = 0) {
  static const TPropList none;
  auto& registry = Registry();
  const auto it = registry.find(type);
  if (it == registry.end() || depth > 64) return none;
  TClassEntry& entry = it->second;
  if (!entry.All) {
    auto all = std::make_unique<TPropList>();
    if (entry.Base) *all = AllOf(*entry.Base, depth + 1);
    all->insert(all->end(), entry.Own.begin(), entry.Own.end());
    entry.All = std::move(all);
  }
  return *entry.All;
}

// Indices follow TPropValue's alternatives: 1 integer, 2 Boolean, 3 text, 4 object, 0 empty.
const char* KindName(const TPropValue& v) {
  switch (v.index()) {
    case 1: return "a number";
    case 2: return "a Boolean";
    case 3: return "a text";
    case 4: return "an object";
    default: return "nothing";
  }
}

const char* ExpectedName(TPropType type) {
  switch (type) {
    case TPropType::Integer: return "an integer";
    case TPropType::Color: return "a colour number";
    case TPropType::Boolean: return "a Boolean";
    case TPropType::Enumeration: return "an enumeration value name or ordinal";
    case TPropType::Text: return "a text";
    case TPropType::Object: return "an object";
  }
  return "a value";
}

// For a text given to a Boolean property the message ends "expected a Boolean, got a text".
[[noreturn]] void WrongKind(const TPropInfo& p, const TPropValue& v) {
  throw EConvertError("Invalid value for attribute \"" + p.Name + "\": expected " + ExpectedName(p.Type) +
                      ", got " + KindName(v));
}

std::string JoinNames(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += (text.empty() ? "" : ", ") + n;
  return text;
}

// Brings v into the form Set expects for p, or raises EConvertError.
TPropValue Normalize(const TPropInfo& p, const TPropValue& v) {
  // WrongKind never returns, so each case returns or throws without falling into the next.
  switch (p.Type) {
    case TPropType::Integer:
    case TPropType::Color:
      if (const auto* n = std::get_if<std::int64_t>(&v)) return *n;
      if (const auto* b = std::get_if<bool>(&v)) return std::int64_t{*b ? 1 : 0};
      if (const auto* s = std::get_if<std::string>(&v)) {
        // Text is parsed by TryStrToInt into 32 bits, then widened to the variant's integer.
        std::int32_t n = 0;
        if (!TryStrToInt(*s, n))
          throw EConvertError("Invalid value \"" + *s + "\" for attribute \"" + p.Name + "\": expected " +
                              ExpectedName(p.Type));
        return std::int64_t{n};
      }
      WrongKind(p, v);
    case TPropType::Boolean:
      if (const auto* b = std::get_if<bool>(&v)) return *b;
      if (const auto* n = std::get_if<std::int64_t>(&v)) return *n != 0;
      WrongKind(p, v);
    case TPropType::Enumeration: {
      // With three names, ordinals 0 to 2 pass and -1 or 3 raise; a text matches a name ignoring
      // case and becomes its ordinal, so Set always receives a number.
      const auto count = static_cast<std::int64_t>(p.EnumNames.size());
      if (const auto* n = std::get_if<std::int64_t>(&v)) {
        if (*n < 0 || *n >= count)
          throw EConvertError("Invalid value " + std::to_string(*n) + " for attribute \"" + p.Name +
                              "\": expected one of " + JoinNames(p.EnumNames));
        return *n;
      }
      if (const auto* s = std::get_if<std::string>(&v)) {
        for (std::int64_t i = 0; i < count; ++i)
          if (SameText(p.EnumNames[static_cast<size_t>(i)], *s)) return i;
        throw EConvertError("Invalid value \"" + *s + "\" for attribute \"" + p.Name + "\": expected one of " +
                            JoinNames(p.EnumNames));
      }
      WrongKind(p, v);
    }
    // A number given to a Text property is rejected, not turned into text.
    case TPropType::Text:
      if (std::holds_alternative<std::string>(v)) return v;
      WrongKind(p, v);
    case TPropType::Object:
      // Any pointer, null included, passes; the setter ObjectProperty builds does the class check.
      if (std::holds_alternative<TPersistent*>(v)) return v;
      WrongKind(p, v);
  }
  WrongKind(p, v);
}

// Shared by the by-name and path functions, so unknown names raise alike.
const TPropInfo& Require(const TPersistent& object, const std::string& name) {
  const TPropInfo* p = FindProperty(object, name);
  if (!p) throw EPropertyError("Unknown attribute \"" + name + "\"");
  return *p;
}

// --- The platform font ------------------------------------------------------
// Style is published as the comma-separated names of its members, such as
// "fsBold,fsItalic" ("" for none); writing takes the same form, optionally in
// brackets and with blanks.

constexpr const char* kFontStyleNames[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};

// Bit n of Style() names kFontStyleNames[n]; style 5 (bits 0 and 2) gives "fsBold,fsUnderline".
std::string FontStyleText(const TFont& font) {
  std::string text;
  for (int bit = 0; bit < 4; ++bit)
    if (font.Style() & (1 << bit)) text += (text.empty() ? "" : ",") + std::string(kFontStyleNames[bit]);
  return text;
}

// Brackets are dropped anywhere and the rest split at commas; pieces are trimmed of blanks and
// tabs and empty ones skipped, so "" and "[]" clear the style. "[fsItalic, fsBold]" gives bits 1
// and 0, i.e. 3. An unknown name throws before SetStyle, leaving the font unchanged.
void SetFontStyleText(TFont& font, const std::string& text) {
  TFontStyles style = 0;
  std::string name;
  auto take = [&] {
    const size_t first = name.find_first_not_of(" \t"), last = name.find_last_not_of(" \t");
    const std::string n = first == std::string::npos ? "" : name.substr(first, last - first + 1);
    name.clear();
    if (n.empty()) return;
    for (int bit = 0; bit < 4; ++bit)
      if (SameText(n, kFontStyleNames[bit])) {
        style |= static_cast<TFontStyles>(1 << bit);
        return;
      }
    throw EConvertError("Invalid value \"" + text + "\" for attribute \"Style\": expected names among " +
                        "fsBold, fsItalic, fsUnderline, fsStrikeOut");
  };
  for (char c : text) {
    if (c == ',') take();
    else if (c != '[' && c != ']') name += c;
  }
  take();
  font.SetStyle(style);
}

// Registered with no base during static initialization; this order is the published order.
const bool fontRegistered = RegisterProperties<TFont>({
    IntegerProperty<TFont>("Charset", &TFont::Charset, &TFont::SetCharset),
    ColorProperty<TFont>("Color", &TFont::Color, &TFont::SetColor),
    IntegerProperty<TFont>("Height", &TFont::Height, &TFont::SetHeight),
    TextProperty<TFont>("Name", &TFont::Name, &TFont::SetName),
    TextProperty<TFont>("Style", FontStyleText, SetFontStyleText),
});

}  // namespace

// A second registration of a class replaces its base and table. Every cache is cleared, since any
// class may derive from this one; the base may be registered later because lists are built only on
// lookup.
bool RegisterProperties(const std::type_info& Class, const std::type_info* Base, TPropList Own) {
  auto& registry = Registry();
  TClassEntry& entry = registry[std::type_index(Class)];
  entry.Base = Base ? std::optional<std::type_index>(*Base) : std::nullopt;
  entry.Own = std::move(Own);
  for (auto& [type, e] : registry) e.All.reset();  // descendants see the new list
  return true;
}

// typeid of the polymorphic reference gives the dynamic class, so a subclass that registered
// nothing gets an empty list even if its base registered some.
const TPropList& PublishedProperties(const TPersistent& Object) { return AllOf(typeid(Object)); }

// Linear search in published order; among duplicate names the first, a base's, wins.
const TPropInfo* FindProperty(const TPersistent& Object, const std::string& Name) {
  for (const TPropInfo& p : PublishedProperties(Object))
    if (SameText(p.Name, Name)) return &p;
  return nullptr;
}

// Ordinal getters always give an integer, so std::get holds; an ordinal without a name stays a
// number.
TPropValue ReadValue(TPersistent& Object, const TPropInfo& p) {
  TPropValue v = p.Get(Object);
  if (p.Type == TPropType::Enumeration) {
    const std::int64_t ordinal = std::get<std::int64_t>(v);
    if (ordinal >= 0 && ordinal < static_cast<std::int64_t>(p.EnumNames.size()))
      return p.EnumNames[static_cast<size_t>(ordinal)];
  }
  return v;
}

// Checked before Normalize, so a read-only property reports that even for a value of the wrong
// kind.
void WriteValue(TPersistent& Object, const TPropInfo& p, const TPropValue& Value) {
  if (!p.Set) throw EPropertyError("Attribute \"" + p.Name + "\" is read-only");
  p.Set(Object, Normalize(p, Value));
}

TPropValue GetProperty(TPersistent& Object, const std::string& Name) {
  return ReadValue(Object, Require(Object, Name));
}

void SetProperty(TPersistent& Object, const std::string& Name, const TPropValue& Value) {
  WriteValue(Object, Require(Object, Name), Value);
}

// Looks up one dot-separated name at a time, each on the object the previous one held. An empty
// name, as in "A..B" or a trailing dot, is looked up as "" and raises unless a property has that
// name.
TPropRef ResolvePath(TPersistent& Root, const std::string& Path) {
  TPersistent* object = &Root;
  size_t start = 0;
  while (true) {
    const size_t dot = Path.find('.', start);
    const std::string name = Path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    const TPropInfo& p = Require(*object, name);
    if (dot == std::string::npos) return {object, &p};
    if (p.Type != TPropType::Object) throw EPropertyError("Attribute \"" + p.Name + "\" is not an object");
    TPersistent* next = std::get<TPersistent*>(p.Get(*object));
    // A null object mid-path raises instead of being dereferenced.
    if (!next) throw EPropertyError("Attribute \"" + p.Name + "\" holds no object");
    object = next;
    start = dot + 1;
  }
}

TPropValue GetPropertyPath(TPersistent& Root, const std::string& Path) {
  const TPropRef ref = ResolvePath(Root, Path);
  return ReadValue(*ref.Object, *ref.Info);
}

void SetPropertyPath(TPersistent& Root, const std::string& Path, const TPropValue& Value) {
  const TPropRef ref = ResolvePath(Root, Path);
  WriteValue(*ref.Object, *ref.Info, Value);
}

// A null object pointer prints "nil", like the empty alternative.
std::string PropValueText(const TPropValue& Value) {
  switch (Value.index()) {
    case 1: return std::to_string(std::get<std::int64_t>(Value));
    case 2: return std::get<bool>(Value) ? "True" : "False";
    case 3: return std::get<std::string>(Value);
    case 4: {
      const TPersistent* o = std::get<TPersistent*>(Value);
      return o ? o->ClassName() : "nil";
    }
    default: return "nil";
  }
}

// Names both classes, with "nil" for a null side.
void propdetail::AssignMismatch(const TPersistent* Source, const TPersistent* Target) {
  throw EConvertError(std::string("Cannot assign a ") + (Source ? Source->ClassName() : "nil") + " to a " +
                      (Target ? Target->ClassName() : "nil"));
}
