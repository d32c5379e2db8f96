/*
 * Encodes an RgbImage as a JPEG in memory through libjpeg's memory destination or as an
 * uncompressed 24-bit BMP built byte by byte, maps a file name to an image format by its
 * extension, and writes bytes through ReplaceFileSafely with the temporary extension "im$". Both
 * encoders first reject images whose pixel buffer does not hold width * height * 3 bytes. libjpeg
 * errors jump back into compress with longjmp and come out as an empty result.
 */
#include "core/graphics/image_writers.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
// clang-format off
#include <jpeglib.h>
// clang-format on

#include "core/datafile/file_names.h"

namespace veltrix {

namespace {

struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// The default error_exit would end the program; manager is the struct's first member, so the err
// pointer libjpeg holds leads back to the jump buffer.
[[noreturn]] void onJpegError(j_common_ptr info) {
  auto* error = reinterpret_cast<JpegError*>(info->err);
  std::longjmp(error->jump, 1);
}

// Keeps libjpeg's warnings and messages off the output.
void quiet(j_common_ptr) {}

// Only plain data lives in this frame, so the jump back from an error leaves nothing behind but the
// library's own buffers, which jpeg_destroy_compress and free release.
bool compress(const std::uint8_t* pixels, int width, int height, unsigned char** out, unsigned long* size) {
  jpeg_compress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = onJpegError;
  error.manager.output_message = quiet;
  *out = nullptr;
  *size = 0;
  if (setjmp(error.jump) != 0) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, out, size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // The rows are passed from the top, one scanline of 3 * width bytes at a time.
    JSAMPROW row = const_cast<JSAMPROW>(pixels + static_cast<std::size_t>(info.next_scanline) * 3 * width);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

void put16(std::string& s, unsigned v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}

void put32(std::string& s, unsigned v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

bool usable(const RgbImage& image) {
  return image.width > 0 && image.height > 0 &&
         image.pixels.size() == static_cast<std::size_t>(image.width) * image.height * 3;
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string EncodeJpeg(const RgbImage& image) {
  if (!usable(image)) return {};
  unsigned char* out = nullptr;
  unsigned long size = 0;
  const bool ok = compress(image.pixels.data(), image.width, image.height, &out, &size);
  std::string bytes;
  if (ok && out != nullptr) bytes.assign(reinterpret_cast<const char*>(out), size);
  // Freed whether or not compression succeeded, since the memory destination may have allocated a
  // buffer before an error; free does nothing on nullptr.
  std::free(out);
  return bytes;
}

std::string EncodeBmp(const RgbImage& image) {
  if (!usable(image)) return {};
  // Rows are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes, padded to 16.
  const unsigned rowBytes = (static_cast<unsigned>(image.width) * 3 + 3) & ~3u;
  const unsigned dataBytes = rowBytes * static_cast<unsigned>(image.height);
  std::string s;
  s.reserve(54 + dataBytes);
  s += "BM";
  // 54 header bytes (a 14-byte file header and a 40-byte info header) precede the pixel data.
  put32(s, 54 + dataBytes);
  put32(s, 0);
  put32(s, 54);
  put32(s, 40);
  put32(s, static_cast<unsigned>(image.width));
  put32(s, static_cast<unsigned>(image.height));  // positive: rows from the bottom
  // One plane, 24 bits per pixel, no compression.
  put16(s, 1);
  put16(s, 24);
  put32(s, 0);
  put32(s, dataBytes);
  put32(s, 2835);  // 72 dots per inch
  put32(s, 2835);
  // No palette entries used or required.
  put32(s, 0);
  put32(s, 0);
  // The rows are written bottom row first, each pixel in blue, green, red order, then the zero
  // padding.
  for (int y = image.height - 1; y >= 0; --y) {
    const std::uint8_t* row = image.pixels.data() + static_cast<std::size_t>(y) * 3 * image.width;
    for (int x = 0; x < image.width; ++x) {
      s += static_cast<char>(row[3 * x + 2]);
      s += static_cast<char>(row[3 * x + 1]);
      s += static_cast<char>(row[3 * x]);
    }
    s.append(rowBytes - 3 * static_cast<unsigned>(image.width), '\0');
  }
  return s;
}

ImageFormat ImageFormatOf(std::string_view name) {
  // Only the part after the last slash counts, so "a.b/c" has no extension and is Unknown.
  const std::size_t slash = name.find_last_of('/');
  const std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
  const std::size_t dot = base.find_last_of('.');
  if (dot == std::string_view::npos) return ImageFormat::Unknown;
  std::string ext;
  // The extension is compared in lower case: "X.JPEG" is a JPEG.
  for (const char c : base.substr(dot + 1)) ext += lower(c);
  if (ext == "jpg" || ext == "jpeg") return ImageFormat::Jpeg;
  if (ext == "bmp") return ImageFormat::Bmp;
  if (ext == "png") return ImageFormat::Png;
  if (ext == "svg") return ImageFormat::Svg;
  if (ext == "pdf") return ImageFormat::Pdf;
  return ImageFormat::Unknown;
}

bool WriteImageFile(std::string_view name, std::string_view bytes) {
  ReplaceOptions options;
  options.temporaryExtension = "im$";
  return ReplaceFileSafely(name, bytes, options);
}

}  // namespace veltrix
