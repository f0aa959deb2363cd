#pragma once
// The functions the program adds to the scripts' module `spam` once the
// scripts have run: the symbol tree's AddNode, AddSubNode and NodeMoveUp,
// the texture's LoadTexture, and the style gallery's RenderPreview,
// FontHasCharacters and FontInstalled. Every function the program offers
// the scripts is defined here.

class ScriptHost;
class TFxLabelWidget;
class TSymbolTreeModel;

// Adds the functions to the running host. The tree functions fill `tree`,
// LoadTexture sets the texture picture of `label`'s effect; once either is
// destroyed, its functions raise a ValueError.
void AddScriptFunctions(ScriptHost& host, TSymbolTreeModel& tree, TFxLabelWidget& label);
