#pragma once
// The label's picture at any size: its settings rendered at a render scale
// k (TFxFontEx::SetScale: every length times k), band by band, so that
// memory follows the picture's own size and not its supersampled one. At
// k = 1 the picture is pixel for pixel the label's Bitmap (or its
// TransparentPicture) as its last rendering made it; at other scales it is
// that picture enlarged or reduced, sharp. The label is not changed.

#include <cstdint>
#include <memory>

#include "label.h"
#include "render_progress.h"

class TBitmap;

// Largest picture rendered, in pixels; a larger one is refused.
constexpr std::int64_t MaxPicturePixels = std::int64_t{1} << 28;

struct TLabelPictureOptions {
  double Scale = 1;            // k, above 0
  bool Transparent = false;    // the back colour becomes transparency (32-bit, as TransparentPicture)
  TRenderProgressFunction Progress = {};  // may be empty; see render_progress.h
  std::int64_t BandBytes = std::int64_t{4} << 20;  // size of one band (at least one row)
};

// The label's size at scale 1 as its layout makes it (measured, as
// DrawToBitmap would, without rendering or changing the label): the text's
// size plus twice Border where AutoSize sizes the label, its client size
// elsewhere.
TSize LabelBaseSize(const TFxLabel& Label);
// A size at Scale: each side times Scale, rounded half to even (and at
// least 1 unless the side is 0).
TSize ScaledPictureSize(TSize Base, double Scale);
// The picture's size at Scale: ScaledPictureSize(LabelBaseSize, Scale).
TSize LabelPictureSize(const TFxLabel& Label, double Scale);

// Renders the label's picture: 24-bit blue, green, red, or with Transparent
// 32-bit blue, green, red, alpha (colours not premultiplied). The text lies
// where the label's alignment and layout put a text of its size at the
// scale, with Border times the scale; background colour and picture as the
// label has them (pictures magnified smoothly). Noise and spray are drawn
// from the random state of the label's last rendering, so they are the ones
// the label shows, enlarged; the random generator is left as it was.
// Raises an Exception for a picture above MaxPicturePixels (before drawing
// anything) or one that cannot be allocated, and ERenderCancelled when
// Progress asks to stop.
std::unique_ptr<TBitmap> RenderLabelPicture(const TFxLabel& Label, const TLabelPictureOptions& Options);
