/*
 * Turns a picture into the bytes of an image file and writes them. The raster formats and PDF draw
 * through a QtCanvas on a QPainter, while SVG draws through the core's SvgCanvas. Every path sets
 * up a TPlot with beginBitmap at 96 dots per inch before TPlotB::render draws the picture.
 * SavePicture picks the path from the name, makes sure a QGuiApplication exists, collects the
 * encoded bytes in a string and hands them to WriteImageFile. No bytes at all, from a null image,
 * a failed encoder or a PDF painter that did not start, is reported as a write error, the same as
 * a failed write.
 */
#include "gui/picture_output.h"

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cstdlib>

#include "core/graphics/plot.h"
#include "core/graphics/plot_b.h"
#include "core/graphics/svg_canvas.h"
#include "gui/qt_canvas.h"

namespace veltrix {

namespace {

// Argument count and vector for the QGuiApplication constructor, kept at namespace scope because
// Qt keeps references to both for the application's whole life; the null entry ends the vector.
int g_argc = 1;
char g_name[] = "veltrix";
char* g_argv[] = {g_name, nullptr};

// Copies exactly size() bytes, so zero bytes inside PNG or PDF data do not cut the string short.
std::string bytesOf(const QByteArray& data) {
  return std::string(data.constData(), static_cast<std::size_t>(data.size()));
}

}  // namespace

// Makes an application only when none runs. Otherwise m_application stays null and the
// destructor's delete does nothing, so a session never shuts down an application it did not
// create.
OffscreenGuiSession::OffscreenGuiSession() {
  if (QGuiApplication::instance() != nullptr) return;
  // The platform is chosen when the QGuiApplication is constructed, so the variable must be set
  // first; the final 1 overwrites any value already in the environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  m_application = new QGuiApplication(g_argc, g_argv);
}

OffscreenGuiSession::~OffscreenGuiSession() {
  delete m_application;
}

void EnsureGuiApplication() {
  if (QGuiApplication::instance() != nullptr) return;
  // A batch run draws without a display.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // A function-local static, made once and never deleted, so this application lives until the
  // program ends, unlike one owned by OffscreenGuiSession.
  static QGuiApplication* application = new QGuiApplication(g_argc, g_argv);
  (void)application;
}

QImage RenderPicture(const TPic& pic, int width, int height, int factor, bool monochrome) {
  // Device pixels are picture units times factor: 400 x 300 at factor 2 gives an 800 x 600 image,
  // while the plot is told the unscaled size and the factor separately.
  QImage image(width * factor, height * factor, QImage::Format_RGB32);
  if (image.isNull()) return image;
  // A new RGB32 image holds uninitialised pixels, so the white fill is the background wherever the
  // plot draws nothing.
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  QtCanvas canvas(painter);
  TPlot plot(canvas);
  plot.beginBitmap(width, height, pic.settings, factor, monochrome, 96);
  TPlotB::render(pic, plot);
  // Ends painting before the image is returned, so all drawing has reached it.
  painter.end();
  return image;
}

RgbImage ToRgbImage(const QImage& image) {
  RgbImage rgb;
  // RGB888 stores red, green, blue bytes, but each scan line is padded to four bytes, so rows are
  // copied one at a time rather than as one block.
  const QImage converted = image.convertToFormat(QImage::Format_RGB888);
  rgb.width = converted.width();
  rgb.height = converted.height();
  rgb.pixels.resize(static_cast<std::size_t>(rgb.width) * rgb.height * 3);
  for (int y = 0; y < rgb.height; ++y) {
    const uchar* line = converted.constScanLine(y);
    std::copy(line, line + 3 * rgb.width,
              rgb.pixels.begin() + static_cast<std::ptrdiff_t>(y) * 3 * rgb.width);
  }
  return rgb;
}

SaveOutcome SavePicture(const TPic& pic, const std::string& name, int width, int height, int factor,
                        bool monochrome) {
  // The format depends only on the name, so an unknown extension returns before any application is
  // made or anything is drawn.
  const ImageFormat format = ImageFormatOf(name);
  if (format == ImageFormat::Unknown) return SaveOutcome::UnknownFormat;
  EnsureGuiApplication();
  std::string bytes;
  switch (format) {
    case ImageFormat::Jpeg:
    case ImageFormat::Bmp: {
      const RgbImage rgb = ToRgbImage(RenderPicture(pic, width, height, factor, monochrome));
      bytes = format == ImageFormat::Jpeg ? EncodeJpeg(rgb) : EncodeBmp(rgb);
      break;
    }
    case ImageFormat::Png: {
      const QImage image = RenderPicture(pic, width, height, factor, monochrome);
      QByteArray data;
      QBuffer buffer(&data);
      buffer.open(QIODevice::WriteOnly);
      // bytes stays empty when the image is null or the PNG encoder fails, and the end of the
      // function reports that as a write error.
      if (!image.isNull() && image.save(&buffer, "PNG")) bytes = bytesOf(data);
      break;
    }
    case ImageFormat::Svg: {
      SvgCanvas canvas(width * factor, height * factor);
      TPlot plot(canvas);
      plot.beginBitmap(width, height, pic.settings, factor, monochrome, 96);
      TPlotB::render(pic, plot);
      bytes = canvas.finish();
      break;
    }
    case ImageFormat::Pdf: {
      QByteArray data;
      QBuffer buffer(&data);
      buffer.open(QIODevice::WriteOnly);
      {
        QPdfWriter writer(&buffer);
        writer.setTitle(QStringLiteral("Veltrix"));
        writer.setCreator(QStringLiteral("Veltrix"));
        // One page of the picture's proportions at 96 dots per inch, so the picture fills it.
        writer.setResolution(96);
        // Points at 72 per inch for pixels at 96 per inch: 800 x 600 device pixels become a page
        // of 600 x 450 points.
        const QSizeF points(width * factor * 72.0 / 96.0, height * factor * 72.0 / 96.0);
        writer.setPageSize(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        // This break leaves the whole switch, skipping the copy below, so bytes stays empty and a
        // write error follows.
        if (!painter.isActive()) break;
        QtCanvas canvas(painter);
        TPlot plot(canvas);
        plot.beginBitmap(width, height, pic.settings, factor, monochrome, 96);
        TPlotB::render(pic, plot);
        painter.end();
      }
      bytes = bytesOf(data);
      break;
    }
    case ImageFormat::Unknown:
      break;
  }
  // WriteImageFile is only reached with a non-empty byte string.
  if (bytes.empty() || !WriteImageFile(name, bytes)) return SaveOutcome::WriteError;
  return SaveOutcome::Saved;
}

}  // namespace veltrix
