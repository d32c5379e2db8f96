// Writers of a rendered picture: JPEG (libjpeg, its default settings) and 24-bit BMP from an RGB
// buffer. Each file is written under a temporary name beside the target and renamed over it, so a
// failure never leaves a partial file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace veltrix {

// Rows from the top, three bytes (red, green, blue) per pixel, no padding.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// The image as a JPEG or BMP file in memory; empty when the image is empty or the library fails
// (a library error never ends the program).
std::string EncodeJpeg(const RgbImage& image);
std::string EncodeBmp(const RgbImage& image);

// The image format a saved picture gets by the last extension of its name, in any case.
enum class ImageFormat { Unknown, Jpeg, Bmp, Png, Svg, Pdf };
ImageFormat ImageFormatOf(std::string_view name);

// Writes bytes as the file name through a temporary file; false (errno set) on failure.
bool WriteImageFile(std::string_view name, std::string_view bytes);

}  // namespace veltrix
