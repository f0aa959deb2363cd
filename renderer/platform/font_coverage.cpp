/*
 * Reports which characters the fonts of an installed family cover, asking fontconfig once per face
 * name. A process-wide cache, created on first use as a function-local static, maps each face name
 * to the merged character set of every font listing that family, or to null when none does. The
 * null is cached too, so a missing face is never searched again. Both public functions read
 * through that cache, and its sets are freed only when it is destroyed at exit.
 */
#include "font_coverage.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <memory>
#include <mutex>

namespace {

// The union of the character sets of every font of one family. Kept per
// face name for the life of the process (installed fonts do not change
// while the program runs, and a preview asks for the same faces again).
class CoverageCache {
 public:
  ~CoverageCache() {
    for (auto& [name, set] : sets_)
      if (set) FcCharSetDestroy(set);
  }

  // Null when the face is not installed.
  const FcCharSet* Find(const std::string& face_name) {
    // The lock is held through the load as well, so two threads asking for a new face build its
    // set only once.
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = sets_.find(face_name);
    if (found != sets_.end()) return found->second;
    FcCharSet* set = Load(face_name);
    sets_.emplace(face_name, set);
    return set;
  }

 private:
  static FcCharSet* Load(const std::string& face_name) {
    // An empty name or a failed fontconfig start yields null, which Find then caches like a face
    // that is not installed.
    if (face_name.empty() || !FcInit()) return nullptr;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return nullptr;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face_name.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_CHARSET, static_cast<char*>(nullptr));
    // Lists only fonts whose family matches the pattern, fetching just their character sets.
    FcFontSet* fonts = objects ? FcFontList(nullptr, pattern, objects) : nullptr;
    FcCharSet* all = nullptr;
    if (fonts && fonts->nfont > 0) {
      all = FcCharSetCreate();
      // Each font's set is merged into one, so a character counts as covered when any font of the
      // family has it.
      for (int i = 0; all && i < fonts->nfont; ++i) {
        FcCharSet* set = nullptr;
        if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &set) == FcResultMatch && set) FcCharSetMerge(all, set, nullptr);
      }
    }
    if (fonts) FcFontSetDestroy(fonts);
    if (objects) FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return all;
  }

  std::mutex mutex_;
  std::map<std::string, FcCharSet*> sets_;
};

CoverageCache& Cache() {
  static CoverageCache cache;
  return cache;
}

}  // namespace

bool FontFaceInstalled(const std::string& face_name) { return Cache().Find(face_name) != nullptr; }

std::u16string FontHasCharacters(const std::string& face_name, const std::u16string& text) {
  const FcCharSet* set = Cache().Find(face_name);
  std::u16string covered;
  if (!set) return covered;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    std::size_t units = 1;
    // A high surrogate followed by a low one forms one code point and is copied or skipped as a
    // unit: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      units = 2;
    }
    const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
    // A lone surrogate is never reported as covered.
    if (!control && !(c >= 0xD800 && c <= 0xDFFF) && FcCharSetHasChar(set, static_cast<FcChar32>(c)))
      covered.append(text, i, units);
    // Steps past the low surrogate already consumed.
    i += units - 1;
  }
  return covered;
}
