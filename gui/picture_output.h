// Pictures out of the window: rendered off screen into an image (QImage) and saved as JPEG or BMP
// (the core writers), PNG (QImage), SVG (the core's vector canvas) or PDF (QPdfWriter, fonts
// embedded), chosen by the last extension of the name in any case. Every file is written under a
// temporary name and renamed, so a failed save leaves no partial file. Used by the graph window and
// by veltrix-batch, which needs no display: without a running application an off-screen one is made.
#pragma once

#include <QGuiApplication>
#include <QImage>
#include <string>

#include "core/graphics/image_writers.h"
#include "core/graphics/picture.h"

namespace veltrix {

// A QGuiApplication exists afterwards (an off-screen one when there was none).
void EnsureGuiApplication();

// An off-screen QGuiApplication for as long as this lives, when none exists yet: a batch run makes one
// around its drawing so that it is shut down (fonts and all) before the program ends.
class OffscreenGuiSession {
 public:
  OffscreenGuiSession();
  ~OffscreenGuiSession();
  OffscreenGuiSession(const OffscreenGuiSession&) = delete;
  OffscreenGuiSession& operator=(const OffscreenGuiSession&) = delete;

 private:
  QGuiApplication* m_application = nullptr;
};

// The picture rendered at width x height picture units times factor (bitmap device).
QImage RenderPicture(const TPic& pic, int width, int height, int factor, bool monochrome);
RgbImage ToRgbImage(const QImage& image);

enum class SaveOutcome { Saved, UnknownFormat, WriteError };
SaveOutcome SavePicture(const TPic& pic, const std::string& name, int width, int height, int factor,
                        bool monochrome);

}  // namespace veltrix
