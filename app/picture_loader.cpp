#include "app/picture_loader.h"

#include <QImage>
#include <cstring>
#include <stdexcept>

namespace app {

platform::TBitmap24 LoadPictureBitmap(const QString& fileName) {
  QImage image(fileName);
  if (image.isNull())
    throw std::runtime_error(("Could not open file: " + fileName).toLocal8Bit().toStdString());
  // Bitmap rows hold blue, green, red; BGR888 is exactly that.
  image = image.convertToFormat(QImage::Format_BGR888);
  platform::TBitmap24 bitmap(image.width(), image.height());
  for (int y = 0; y < image.height(); ++y)
    std::memcpy(bitmap.ScanLine(y), image.constScanLine(y), bitmap.RowBytes());
  return bitmap;
}

}  // namespace app
