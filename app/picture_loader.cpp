#include "app/picture_loader.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "landscape/input_file.h"
#include "landscape/jpeg_loader.h"

namespace app {
namespace {

[[noreturn]] void Fail(const QString& message) { throw std::runtime_error(message.toLocal8Bit().toStdString()); }

// Refuses a picture of more than the largest texture image's side.
void RefuseIfTooLarge(const QString& fileName, QSize size) {
  if (size.width() <= landscape::kMaxJpegSide && size.height() <= landscape::kMaxJpegSide) return;
  Fail(QStringLiteral("The picture %1 is too large: %2 x %3 pixels, more than %4 pixels a side")
           .arg(fileName)
           .arg(size.width())
           .arg(size.height())
           .arg(landscape::kMaxJpegSide));
}

// Qt refuses to decode pictures above an allocation limit (256 MB unless
// raised), which a 9000 x 9000 photograph already passes. While one of ours is
// read, the limit admits the largest picture accepted here at 32 bits a pixel,
// the widest form Qt decodes photographs into.
class AllocationLimitForLargestPicture {
 public:
  AllocationLimitForLargestPicture() : previous_(QImageReader::allocationLimit()) {
    constexpr long long kBytes = 4LL * landscape::kMaxJpegSide * landscape::kMaxJpegSide;
    QImageReader::setAllocationLimit(static_cast<int>(kBytes >> 20));
  }
  ~AllocationLimitForLargestPicture() { QImageReader::setAllocationLimit(previous_); }
  AllocationLimitForLargestPicture(const AllocationLimitForLargestPicture&) = delete;
  AllocationLimitForLargestPicture& operator=(const AllocationLimitForLargestPicture&) = delete;

 private:
  int previous_;
};

}  // namespace

platform::TBitmap24 LoadPictureBitmap(const QString& fileName) {
  const QString cannotOpen = QStringLiteral("Could not open file: ") + fileName;
  // Qt opens files in blocking mode, so a named pipe would stop the program
  // here for good: Qt reads from our own descriptor, checked first.
  landscape::InputFile input(QFile::encodeName(fileName).toStdString());
  if (input.Missing()) Fail(cannotOpen);
  if (!input.Opened()) Fail(cannotOpen + QStringLiteral(" (") + QString::fromStdString(input.Problem()) + ')');
  QFile file;
  if (!file.open(input.Descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) Fail(cannotOpen);

  // The suffix names the format for the formats that cannot be told by their
  // content; the content decides otherwise.
  QImageReader reader(&file, QFileInfo(fileName).suffix().toLower().toLatin1());
  RefuseIfTooLarge(fileName, reader.size());  // a size the header gives; unknown ones are negative
  QImage image;
  {
    const AllocationLimitForLargestPicture limit;
    image = reader.read();
  }
  if (image.isNull()) Fail(cannotOpen);
  RefuseIfTooLarge(fileName, image.size());
  platform::TBitmap24 bitmap(image.width(), image.height());
  if (image.format() == QImage::Format_RGB32) {
    // What photographs decode into: packed straight into the bitmap, without a
    // converted copy of the whole picture.
    for (int y = 0; y < image.height(); ++y) {
      const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      std::uint8_t* out = bitmap.ScanLine(y);
      for (int x = 0; x < image.width(); ++x) {
        out[3 * x + 0] = static_cast<std::uint8_t>(qBlue(in[x]));
        out[3 * x + 1] = static_cast<std::uint8_t>(qGreen(in[x]));
        out[3 * x + 2] = static_cast<std::uint8_t>(qRed(in[x]));
      }
    }
    return bitmap;
  }
  // Bitmap rows hold blue, green, red; BGR888 is exactly that.
  image = image.convertToFormat(QImage::Format_BGR888);
  for (int y = 0; y < image.height(); ++y)
    std::memcpy(bitmap.ScanLine(y), image.constScanLine(y), bitmap.RowBytes());
  return bitmap;
}

}  // namespace app
