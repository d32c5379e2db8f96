// image_probe FILE X,Y... | --count R,G,B,TOLERANCE: reads a JPEG (libjpeg) or a 24-bit BMP and prints
// its width and height, then the red, green and blue values of each pixel asked for, a line each, or
// the number of pixels within the tolerance of a colour (in each of the three values). For the end-to-end
// tests of the saved graphs; it decodes on its own, without the program's writers.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
// clang-format off
#include <jpeglib.h>
// clang-format on
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Reads the file named first into memory and decodes it as JPEG when it is more than two bytes
// long and starts with 0xFF, as a 24-bit BMP otherwise. Both decoders fill an Image whose rgb
// holds rows top to bottom, three bytes per pixel in red, green, blue order. main prints the width
// and height, then either a count of pixels near one colour or the values of each asked pixel.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
};

struct Error {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// The cast works only because manager is Error's first member, so info->err points at the whole
// Error; jumping back lets a broken JPEG end as a false return instead of libjpeg's default exit.
[[noreturn]] void onError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<Error*>(info->err)->jump, 1);
}

bool decodeJpeg(const std::vector<unsigned char>& bytes, Image& image) {
  jpeg_decompress_struct info;
  Error error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = onError;
  // setjmp returns nonzero only after onError jumped here; destroying releases whatever libjpeg
  // had allocated so far.
  if (setjmp(error.jump) != 0) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), bytes.size());
  jpeg_read_header(&info, TRUE);
  // Set after the header is read, so grayscale input is also delivered as three samples per pixel,
  // matching rgb's layout.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  image.width = static_cast<int>(info.output_width);
  image.height = static_cast<int>(info.output_height);
  image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  while (info.output_scanline < info.output_height) {
    // Each pass points libjpeg at the output row for the current scanline, 3 * width bytes from
    // the previous one.
    JSAMPROW row = image.rgb.data() + static_cast<std::size_t>(info.output_scanline) * 3 * image.width;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

unsigned read32(const std::vector<unsigned char>& b, std::size_t at) {
  // Little-endian; the top byte is made unsigned before shifting by 24, so the shift cannot
  // overflow a promoted int.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<unsigned>(b[at + 3]) << 24);
}

bool decodeBmp(const std::vector<unsigned char>& b, Image& image) {
  // 54 bytes covers the 14-byte file header and the 40-byte info header; bytes 28 and 29 hold the
  // bits per pixel.
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || (b[28] | (b[29] << 8)) != 24) return false;
  const unsigned offset = read32(b, 10);
  image.width = static_cast<int>(read32(b, 18));
  image.height = static_cast<int>(read32(b, 22));
  // File rows are padded to a multiple of four bytes: a width of 5 gives 15 bytes, rounded up to
  // 16.
  const std::size_t row = (static_cast<std::size_t>(image.width) * 3 + 3) & ~std::size_t{3};
  if (b.size() < offset + row * image.height) return false;
  image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      // BMP stores rows bottom-up and pixels as blue, green, red, hence the flipped row and the
      // swapped bytes below.
      const unsigned char* p = b.data() + offset + row * (image.height - 1 - y) + 3 * x;
      unsigned char* q = image.rgb.data() + (static_cast<std::size_t>(y) * image.width + x) * 3;
      q[0] = p[2];
      q[1] = p[1];
      q[2] = p[0];
    }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "image_probe FILE X,Y...\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
  Image image;
  const bool ok = bytes.size() > 2 && bytes[0] == 0xFF ? decodeJpeg(bytes, image) : decodeBmp(bytes, image);
  if (!ok) {
    std::cerr << "image_probe: unreadable image\n";
    return 1;
  }
  std::cout << image.width << ' ' << image.height << '\n';
  // Counting applies only with exactly two arguments after the file; otherwise every further
  // argument is read as a coordinate.
  if (argc == 4 && std::string(argv[2]) == "--count") {
    int r = 0, g = 0, b = 0, tolerance = 0;
    if (std::sscanf(argv[3], "%d,%d,%d,%d", &r, &g, &b, &tolerance) != 4) return 2;
    long count = 0;
    // With 255,0,0,10 a pixel 250,8,0 counts, but 240,0,0 does not.
    for (std::size_t i = 0; i + 2 < image.rgb.size(); i += 3)
      if (std::abs(image.rgb[i] - r) <= tolerance && std::abs(image.rgb[i + 1] - g) <= tolerance &&
          std::abs(image.rgb[i + 2] - b) <= tolerance)
        ++count;
    std::cout << count << '\n';
    return 0;
  }
  for (int i = 2; i < argc; ++i) {
    int x = 0, y = 0;
    // A malformed or out-of-range coordinate still prints a line, so the output lines stay in
    // argument order.
    if (std::sscanf(argv[i], "%d,%d", &x, &y) != 2 || x < 0 || y < 0 || x >= image.width ||
        y >= image.height) {
      std::cout << "outside\n";
      continue;
    }
    const unsigned char* p = image.rgb.data() + (static_cast<std::size_t>(y) * image.width + x) * 3;
    std::cout << int(p[0]) << ' ' << int(p[1]) << ' ' << int(p[2]) << '\n';
  }
  return 0;
}
