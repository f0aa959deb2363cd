#include "script_functions.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <array>
#include <string>

#include "label.h"
#include "platform/font_coverage.h"
#include "platform/graphic.h"
#include "script_host.h"
#include "style_preview.h"
#include "widgets/fx_label_widget.h"
#include "widgets/symbol_tree.h"

namespace {

const char* KindName(const ScriptArgument& a) { return a.typeName.c_str(); }

// Exactly `count` arguments, or a TypeError with the function's usage.
void ExpectCount(const ScriptArgs& args, std::size_t count, const char* usage) {
  if (args.size() != count) throw EScriptTypeError(usage);
}

// Argument i as UTF-8 text: a str, or where `bytes_too` also bytes (their
// 8-bit text); anything else is a TypeError naming the function.
std::string TextArgument(const ScriptArgs& args, std::size_t i, const char* function, bool bytes_too = false) {
  const ScriptArgument& a = args[i];
  if (a.kind != ScriptArgument::Kind::Text && !(bytes_too && a.kind == ScriptArgument::Kind::Bytes))
    throw EScriptTypeError(std::string(function) + ": argument " + std::to_string(i + 1) + " must be str, not " +
                           KindName(a));
  return ToString8(a.value);
}

template <typename T>
T& Alive(const QPointer<T>& object, const char* what) {
  if (!object) throw EScriptValueError(std::string("The ") + what + " is gone");
  return *object;
}

// AddNode, AddSubNode, NodeMoveUp. Arguments other than four str add
// nothing; all three return None. NodeMoveUp does not look at its arguments.
void AddTreeFunctions(ScriptHost& host, TSymbolTreeModel& model) {
  QPointer<TSymbolTreeModel> tree(&model);
  host.AddModuleFunction("AddNode", "add tree node", [tree](const ScriptArgs& args) {
    std::array<std::u16string, 4> node;
    if (ScriptHost::ParseFourStrings(args, node)) Alive(tree, "symbol tree").AddNode(node[0], node[1], node[2], node[3]);
    return ScriptValue{};
  });
  host.AddModuleFunction("AddSubNode", "add sub node", [tree](const ScriptArgs& args) {
    std::array<std::u16string, 4> node;
    if (ScriptHost::ParseFourStrings(args, node))
      Alive(tree, "symbol tree").AddSubNode(node[0], node[1], node[2], node[3]);
    return ScriptValue{};
  });
  host.AddModuleFunction("NodeMoveUp", "move node up", [tree](const ScriptArgs&) {
    Alive(tree, "symbol tree").NodeMoveUp();
    return ScriptValue{};
  });
}

// LoadTexture(path): the texture picture of the label's effect from a BMP,
// PNG, JPEG or GIF file; "" or None clears it. An unreadable file raises and leaves the
// texture as it was.
void AddTextureFunction(ScriptHost& host, TFxLabelWidget& widget) {
  QPointer<TFxLabelWidget> label(&widget);
  host.AddModuleFunction("LoadTexture", "load the texture picture", [label](const ScriptArgs& args) {
    ExpectCount(args, 1, "LoadTexture takes one path");
    TPicture* picture = Alive(label, "label").Label().Effect()->FontEffect()->Texture()->Picture();
    const std::string path =
        args[0].kind == ScriptArgument::Kind::None ? std::string() : TextArgument(args, 0, "LoadTexture", true);
    if (path.empty())
      picture->Clear();
    else
      picture->LoadFromFile(path);
    return ScriptValue{};
  });
}

// RenderPreview(text, face, path): writes the text's preview in the face as
// a BMP file and returns the characters drawn in the face itself.
// FontHasCharacters(face, text): the characters of text the face has.
// FontInstalled(face): whether the face is installed.
void AddStyleFunctions(ScriptHost& host) {
  host.AddModuleFunction("RenderPreview", "render style preview", [](const ScriptArgs& args) {
    ExpectCount(args, 3, "RenderPreview(text, face, path) takes 3 arguments");
    const std::u16string text = Utf8ToUtf16(TextArgument(args, 0, "RenderPreview"));
    const std::string face = TextArgument(args, 1, "RenderPreview", true);
    const std::string path = TextArgument(args, 2, "RenderPreview", true);
    QImage picture;
    const std::u16string covered = RenderStylePreview(text, face, picture);
    if (!picture.save(QString::fromStdString(path), "BMP"))
      throw EScriptValueError("cannot write the preview file " + path);
    return ScriptValue{Utf16ToUtf8(covered)};
  });
  host.AddModuleFunction("FontHasCharacters", "characters a face has", [](const ScriptArgs& args) {
    ExpectCount(args, 2, "FontHasCharacters(face, text) takes 2 arguments");
    const std::string face = TextArgument(args, 0, "FontHasCharacters", true);
    const std::u16string text = Utf8ToUtf16(TextArgument(args, 1, "FontHasCharacters"));
    return ScriptValue{Utf16ToUtf8(FontHasCharacters(face, text))};
  });
  host.AddModuleFunction("FontInstalled", "whether a face is installed", [](const ScriptArgs& args) {
    ExpectCount(args, 1, "FontInstalled(face) takes 1 argument");
    return ScriptValue{FontFaceInstalled(TextArgument(args, 0, "FontInstalled", true))};
  });
}

}  // namespace

void AddScriptFunctions(ScriptHost& host, TSymbolTreeModel& tree, TFxLabelWidget& label) {
  AddTreeFunctions(host, tree);
  AddTextureFunction(host, label);
  AddStyleFunctions(host);
}
