#include "app_icon.h"

// The resource lives in a static library: it is registered on first use.
static void InitIconResource() { Q_INIT_RESOURCE(app_icon); }

QIcon AppIcon() {
  InitIconResource();
  QIcon shipped;
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
    shipped.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
  return QIcon::fromTheme(QString::fromLatin1(kDesktopFileName), shipped);
}
