#pragma once
// The preview pictures of the style gallery, drawn by the program's own
// renderer.

#include <QImage>
#include <string>

// The preview picture of a style: the text in the face, 122 x 90 (the
// gallery's inner rectangle, so it shows unscaled), into `out`; a text of
// several characters is drawn smaller so that it fits side by side. What the
// face lacks is never drawn by a substitute: the picture then shows what the
// face has and names what it lacks, or says that the face is not installed.
// Returns the characters of text drawn in the face.
std::u16string RenderStylePreview(const std::u16string& text, const std::string& face, QImage& out);
