/*
 * Converts a 320 x 200 title picture of 256 colours between its palette file, its picture file and
 * PNG, and scales a part of it into an icon. A PNG goes through a signature check and libpng to
 * raw samples, which are taken over as indices or reduced by libimagequant; either way the result
 * is an IndexedPicture, the form that the palette PNG writer and the icon code take. The libpng
 * functions return false and leave their text in a PngError, which their callers turn into a
 * ToolError. Written files are closed explicitly, because the last bytes may fail only then.
 */
#include "tools/picture_io.h"

#include <libimagequant.h>
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

#include "pc/picture.h"
#include "runtime/field_reader.h"
#include "runtime/stops.h"
#include "sys/messages.h"

namespace ravinelo {

namespace {

constexpr int kPixels = kPictureWidth * kPictureHeight;
// The last two bytes are the data length, low byte first: 0xFA00 is 64000, the same as kPixels, so
// the two must change together.
constexpr std::uint8_t kPictureHeader[7] = {0xFD, 0x00, 0xA0, 0x00,
                                            0x00, 0x00, 0xFA};

// Reads errno, so call it right after the failed call, before another library call can change it.
std::string SystemError(const std::string& path) {
  return path + ": " + std::strerror(errno);
}

// Drops the result of fclose, which is enough for files that are read and for error paths. Files
// that were written go through Close instead.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File Open(const std::string& path, const char* mode) {
  File file(std::fopen(path.c_str(), mode));
  if (!file) throw ToolError(SystemError(path));
  return file;
}

// Takes the file over and releases it before fclose, so it is closed once even when this throws.
// Buffered bytes may be written only here, so a full disk can show up at this point.
void Close(File file, const std::string& path) {
  if (std::fclose(file.release()) != 0) throw ToolError(SystemError(path));
}

// libpng reports errors through a callback and longjmp; the message is kept
// here. Only trivially destructible locals live in the frames that setjmp
// returns to.
struct PngError {
  char message[256] = "";
};

// libpng must not get control back from its error callback. The text is saved first, then the jump
// goes to the setjmp of the function that is using `png`.
void OnPngError(png_structp png, png_const_charp message) {
  auto* error = static_cast<PngError*>(png_get_error_ptr(png));
  // A longer text is cut to 255 characters and the terminator.
  std::snprintf(error->message, sizeof error->message, "%s", message);
  png_longjmp(png, 1);
}

// Drops warnings; with no callback given, libpng would print them itself.
void OnPngWarning(png_structp, png_const_charp) {}

// What DecodePng fills in: the picture with its size and row pointers.
struct Decoding {
  png_uint_32 width = 0, height = 0;
  DecodedPng picture;
  // Kept with the caller and not as a local of DecodePng, where a longjmp would skip its
  // destructor.
  std::vector<png_bytep> rows;
};

// Expects `file` to stand just after the 8 signature bytes, where OpenPng leaves it. True does not
// yet mean that there are pixels: for a picture of another size only width and height are set, and
// DecodePngFile must check them.
bool DecodePng(std::FILE* file, Decoding* out, PngError* error) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, error,
                                           OnPngError, OnPngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // A libpng error further down arrives here as a second return from setjmp. The destroy call
  // accepts a null `info`.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  // The signature has been read already, so libpng has to start at the first chunk.
  png_set_sig_bytes(png, 8);
  png_read_info(png, info);
  out->width = png_get_image_width(png, info);
  out->height = png_get_image_height(png, info);
  if (out->width != kPictureWidth || out->height != kPictureHeight) {
    png_destroy_read_struct(&png, &info, nullptr);
    return true;  // the caller reports the size
  }
  const int colour_type = png_get_color_type(png, info);
  const int bit_depth = png_get_bit_depth(png, info);
  int channels = 4;
  // A palette picture keeps one index byte per pixel. Its transparency, if it has any, is not
  // applied, since that would turn the indices into colours.
  if (colour_type == PNG_COLOR_TYPE_PALETTE) {
    out->picture.paletted = true;
    channels = 1;
    png_colorp entries = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &entries, &count);
    for (int i = 0; i < count && i < 256; ++i) {
      out->picture.palette[i] = {Component6(entries[i].red),
                                 Component6(entries[i].green),
                                 Component6(entries[i].blue)};
    }
    // Spreads indices of 1, 2 or 4 bits to one byte each without changing their values.
    if (bit_depth < 8) png_set_packing(png);
  } else {
    // From here on the transformations bring each remaining kind of PNG to four 8-bit samples per
    // pixel: red, green, blue, alpha.
    if (bit_depth == 16) png_set_strip_16(png);
    if (!(colour_type & PNG_COLOR_MASK_COLOR)) {
      // Scales as well as widens: a 1-bit sample of 1 becomes 255.
      if (bit_depth < 8) png_set_expand_gray_1_2_4_to_8(png);
      png_set_gray_to_rgb(png);
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    // Pictures without an alpha channel get an opaque 0xFF after each pixel. Where the tRNS step
    // above has already made alpha, libpng adds no filler.
    if (!(colour_type & PNG_COLOR_MASK_ALPHA)) {
      png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
  }
  png_set_interlace_handling(png);
  // Applies the transformations chosen above to `info`, so the row size asked for next is that of
  // the decoded rows and not of the stored ones.
  png_read_update_info(png, info);
  const std::size_t row_bytes = png_get_rowbytes(png, info);
  // A row must be 320 bytes for a palette picture and 1280 for the others. The buffers below are
  // laid out on that, and the users of the samples count on it.
  if (row_bytes != static_cast<std::size_t>(kPictureWidth * channels)) {
    std::snprintf(error->message, sizeof error->message, "%s",
                  Message("unexpected decoded row size").c_str());
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  out->picture.samples.resize(row_bytes * kPictureHeight);
  out->rows.resize(kPictureHeight);
  for (int y = 0; y < kPictureHeight; ++y) {
    // The rows point into `samples`, which must not be resized before the picture is read.
    out->rows[y] = out->picture.samples.data() + y * row_bytes;
  }
  png_read_image(png, out->rows.data());
  // Reads on to the end chunk, so a file cut off after its pixels is an error too.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// `colours` must hold 256 entries and `rows` 200 pointers to 320 index bytes each. They stay with
// the caller, out of reach of the longjmp.
bool EncodePalettePng(std::FILE* file, const png_color* colours,
                      png_bytep* rows, PngError* error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, error,
                                            OnPngError, OnPngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, kPictureWidth, kPictureHeight, 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, colours, 256);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// libpng calls this for each piece of output; the io pointer is the string that EncodeRgbaPng gave
// to png_set_write_fn.
void AppendToString(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))
      ->append(reinterpret_cast<const char*>(data), length);
}

// Needed although it does nothing: given a null flush function, libpng would use its own, which
// takes the io pointer for a FILE.
void FlushNothing(png_structp) {}

bool EncodeRgbaPng(std::string* out, int width, int height, png_bytep* rows,
                   PngError* error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, error,
                                            OnPngError, OnPngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, AppendToString, FlushNothing);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Each 3 bytes make a 24-bit number that is cut into four 6-bit digits. A short last group is
// filled up with zero bits, and n bytes give n + 1 digits, the rest being '='. The single byte "M"
// (0x4D) gives the digits 19 and 16, so "TQ==".
std::string Base64(std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      v = v << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    }
    for (std::size_t k = 0; k < 4; ++k) {
      text += k <= n ? kDigits[(v >> (18 - 6 * k)) & 63] : '=';
    }
  }
  return text;
}

// The part of the title picture an icon shows, and the side of the square
// it is centred on.
constexpr int kIconLeft = 70, kIconTop = 64, kIconWidth = 176,
              kIconHeight = 136, kIconSide = 176;

// The share of the source pixels [0, count) that output pixel `out` of
// `size` covers when `side` source pixels (from `first`, the rest
// transparent) are scaled to `size`: one weight per source pixel.
std::vector<double> Coverage(int out, int size, int side, int first,
                             int count) {
  std::vector<double> weights(count, 0.0);
  // Source pixels per output pixel. At size 16 and side 176 this is 11, so output pixel 2 covers
  // 22 to 33. With `first` 20, source pixels 2 to 12 lie in that range and weigh 1/11 each; output
  // pixel 1 covers 11 to 22 and gets only pixels 0 and 1, a sum of 2/11.
  const double scale = static_cast<double>(side) / size;
  const double begin = out * scale, end = (out + 1) * scale;
  for (int i = 0; i < count; ++i) {
    const double lo = std::max(begin, static_cast<double>(first + i));
    const double hi = std::min(end, static_cast<double>(first + i + 1));
    // Dividing by the scale makes the weights add up to 1 where the output pixel lies wholly on
    // source pixels, and to less at the transparent border. This also holds for a scale below 1,
    // when the icon is larger than the source.
    if (hi > lo) weights[i] = (hi - lo) / scale;
  }
  return weights;
}

// Reduces 8-bit RGBA to 256 colours with libimagequant.
void Quantise(DecodedPng& decoded, IndexedPicture& picture,
              const std::string& path) {
  liq_attr* attr = liq_attr_create();
  liq_set_max_colors(attr, 256);
  // The image refers to the samples without copying them, so they must stay unchanged until it is
  // destroyed. The last argument, 0, selects the library's default gamma.
  liq_image* image = liq_image_create_rgba(attr, decoded.samples.data(),
                                           kPictureWidth, kPictureHeight, 0);
  liq_result* result = nullptr;
  const bool ok =
      image != nullptr && liq_image_quantize(image, attr, &result) == LIQ_OK;
  if (ok) {
    liq_set_dithering_level(result, 1.0f);
    liq_write_remapped_image(result, image, picture.pixels.data(),
                             picture.pixels.size());
    // Fetched after the remapping, which may still refine the colours. Entries past `count` stay
    // black, and alpha is dropped because a colour register has none.
    const liq_palette* colours = liq_get_palette(result);
    for (unsigned i = 0; i < colours->count && i < 256; ++i) {
      picture.palette[i] = {Component6(colours->entries[i].r),
                            Component6(colours->entries[i].g),
                            Component6(colours->entries[i].b)};
    }
    liq_result_destroy(result);
  }
  if (image != nullptr) liq_image_destroy(image);
  liq_attr_destroy(attr);
  // Thrown only now, because nothing would free the library's objects if an exception passed them.
  if (!ok) {
    throw ToolError(path + ": " +
                    Message("cannot reduce the picture to 256 colours"));
  }
}

}  // namespace

// The reader reports failure by throwing a Stop with an error number. It is turned into a
// ToolError with the path here, since the tool's main catches nothing else.
Palette ReadPaletteFile(const std::string& path) {
  Palette palette{};
  try {
    FieldReader reader(path);
    palette = ReadPalette(reader);
    reader.Close();
  } catch (const Stop& stop) {
    throw ToolError(path + ": " + std::string(ErrorMessage(stop.error_number)));
  }
  return palette;
}

void WritePaletteFile(const std::string& path, const Palette& palette) {
  std::string text;
  for (const Rgb6& c : palette) {
    text += std::to_string(c.red) + "," + std::to_string(c.green) + "," +
            std::to_string(c.blue) + "\r\n";
  }
  // Binary mode matters: in text mode Windows would write the CR LF as CR CR LF.
  File file = Open(path, "wb");
  if (std::fwrite(text.data(), 1, text.size(), file.get()) != text.size()) {
    throw ToolError(SystemError(path));
  }
  Close(std::move(file), path);
}

std::vector<std::uint8_t> ReadPictureFile(const std::string& path) {
  File file = Open(path, "rb");
  // The header and the most data it can name; anything after is not read.
  std::vector<std::uint8_t> bytes(kPictureHeaderSize + 0xFFFF);
  // Shrinks the buffer to what was read, so that its size tells how much data the file holds. A
  // short count is also normal at the end of the file, hence the ferror test.
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
  if (std::ferror(file.get())) throw ToolError(SystemError(path));
  FrameBuffer frame_buffer{};  // cleared, as by the mode switch
  const PictureFault fault = PlacePicture(bytes, frame_buffer);
  // Must be handled before the header is parsed, because first<kPictureHeaderSize>() needs that
  // many bytes to be there.
  if (fault == PictureFault::kShortHeader) {
    throw ToolError(path + ": " +
                    Message("shorter than the 7-byte picture file header"));
  }
  const PictureHeader header =
      ParsePictureHeader(std::span(bytes).first<kPictureHeaderSize>());
  switch (fault) {
    case PictureFault::kWrongSegment: {
      char segment[8];
      std::snprintf(segment, sizeof segment, "%04X", header.segment);
      throw ToolError(path + ": " +
                      Message("names segment {1}, not A000", {segment}));
    }
    case PictureFault::kPastWindow:
      throw ToolError(
          path + ": " +
          Message("its data run past the end of the graphics window"));
    // A file of 1007 bytes whose header names 64000 is reported as holding 1000.
    case PictureFault::kShortData:
      throw ToolError(
          path + ": " +
          Message("holds {1} data bytes, its header says {2}",
                  {std::to_string(bytes.size() - kPictureHeaderSize),
                   std::to_string(header.length)}));
    default:
      break;
  }
  // Only the part on the screen is returned; data that the file places after the first 64000 bytes
  // are dropped.
  return std::vector<std::uint8_t>(frame_buffer.begin(),
                                   frame_buffer.begin() + kPixels);
}

// `pixels` must hold at least 64000 bytes, as its size is not checked here; bytes beyond that are
// not written.
void WritePictureFile(const std::string& path,
                      const std::vector<std::uint8_t>& pixels) {
  File file = Open(path, "wb");
  if (std::fwrite(kPictureHeader, 1, 7, file.get()) != 7 ||
      std::fwrite(pixels.data(), 1, kPixels, file.get()) != kPixels) {
    throw ToolError(SystemError(path));
  }
  Close(std::move(file), path);
}

void WritePalettePng(const std::string& path, const IndexedPicture& picture) {
  png_color colours[256];
  for (int k = 0; k < 256; ++k) {
    colours[k] = {Component8(picture.palette[k].red),
                  Component8(picture.palette[k].green),
                  Component8(picture.palette[k].blue)};
  }
  // libpng's row pointers are not const, so the rows point into a copy.
  std::vector<std::uint8_t> pixels = picture.pixels;
  std::vector<png_bytep> rows(kPictureHeight);
  for (int y = 0; y < kPictureHeight; ++y) {
    rows[y] = pixels.data() + y * kPictureWidth;
  }
  File file = Open(path, "wb");
  PngError error;
  if (!EncodePalettePng(file.get(), colours, rows.data(), &error)) {
    throw ToolError(path + ": " + error.message);
  }
  Close(std::move(file), path);
}

// Each output pixel is the weighted mean of the source pixels under it, where the weight is the
// row's share times the column's share. Needs a `size` above 0.
std::vector<std::uint8_t> DrawIcon(const IndexedPicture& picture, int size) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4);
  // The part is as wide as the square, so pad_x is 0; pad_y is (176 - 136) / 2 = 20 transparent
  // rows above and below.
  const int pad_x = (kIconSide - kIconWidth) / 2;
  const int pad_y = (kIconSide - kIconHeight) / 2;
  for (int oy = 0; oy < size; ++oy) {
    const std::vector<double> wy =
        Coverage(oy, size, kIconSide, pad_y, kIconHeight);
    for (int ox = 0; ox < size; ++ox) {
      const std::vector<double> wx =
          Coverage(ox, size, kIconSide, pad_x, kIconWidth);
      double sum[4] = {0, 0, 0, 0};  // red, green, blue weighted; coverage
      for (int y = 0; y < kIconHeight; ++y) {
        if (wy[y] == 0) continue;
        for (int x = 0; x < kIconWidth; ++x) {
          const double w = wx[x] * wy[y];
          if (w == 0) continue;
          const Rgb6 c =
              picture.palette[picture.pixels[(kIconTop + y) * kPictureWidth +
                                             kIconLeft + x]];
          sum[0] += w * Component8(c.red);
          sum[1] += w * Component8(c.green);
          sum[2] += w * Component8(c.blue);
          sum[3] += w;
        }
      }
      std::uint8_t* out = &rgba[(static_cast<std::size_t>(oy) * size + ox) * 4];
      for (int k = 0; k < 3; ++k) {
        // Dividing by the coverage keeps border pixels at their full colour, since PNG alpha is
        // not premultiplied. Without any coverage the pixel is transparent black, which also
        // avoids a division by 0.
        out[k] = sum[3] > 0
                     ? static_cast<std::uint8_t>(std::lround(sum[k] / sum[3]))
                     : 0;
      }
      // A coverage of 2/11 gives 255 * 2 / 11 = 46.4, so an alpha of 46.
      out[3] = static_cast<std::uint8_t>(std::lround(255 * sum[3]));
    }
  }
  return rgba;
}

// Encodes in memory, for a file or for embedding in the SVG. `rgba` must hold width * height * 4
// bytes.
std::string RgbaPng(int width, int height,
                    const std::vector<std::uint8_t>& rgba) {
  std::vector<std::uint8_t> pixels = rgba;
  std::vector<png_bytep> rows(height);
  for (int y = 0; y < height; ++y) {
    rows[y] = pixels.data() + static_cast<std::size_t>(y) * width * 4;
  }
  std::string png;
  PngError error;
  if (!EncodeRgbaPng(&png, width, height, rows.data(), &error)) {
    throw ToolError(Message("cannot make a PNG: {1}", {error.message}));
  }
  return png;
}

// The PNG is complete before the file is opened, so a failed encoding leaves an existing file as
// it was.
void WriteRgbaPng(const std::string& path, int width, int height,
                  const std::vector<std::uint8_t>& rgba) {
  WriteFile(path, RgbaPng(width, height, rgba));
}

// Drawn at 176 pixels the scale is 1, so each source pixel becomes one icon pixel and no colours
// are mixed. The PNG is embedded as a data URI, so the SVG needs no second file.
std::string IconSvg(const IndexedPicture& picture) {
  const std::string png =
      RgbaPng(kIconSide, kIconSide, DrawIcon(picture, kIconSide));
  const std::string side = std::to_string(kIconSide);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" "
         "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" +
         side + "\" height=\"" + side + "\" viewBox=\"0 0 " + side + " " +
         side +
         "\">\n"
         "  <image width=\"" +
         side + "\" height=\"" + side +
         "\" style=\"image-rendering:pixelated\"\n"
         "         xlink:href=\"data:image/png;base64," +
         Base64(png) + "\"/>\n</svg>\n";
}

// Replaces a file that already exists at `path`.
void WriteFile(const std::string& path, std::string_view bytes) {
  File file = Open(path, "wb");
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
    throw ToolError(SystemError(path));
  }
  Close(std::move(file), path);
}

namespace {

// Returns the file positioned after the signature, which DecodePng relies on. A file of fewer than
// 8 bytes gets the same error as one with another signature.
File OpenPng(const std::string& path) {
  File file = Open(path, "rb");
  png_byte signature[8];
  if (std::fread(signature, 1, 8, file.get()) != 8 ||
      png_sig_cmp(signature, 0, 8) != 0) {
    throw ToolError(path + ": " + Message("not a PNG file"));
  }
  return file;
}

}  // namespace

// The returned file is a temporary, so it is closed again at once.
void RequirePng(const std::string& path) { OpenPng(path); }

DecodedPng DecodePngFile(const std::string& path) {
  File file = OpenPng(path);
  Decoding decoded;
  PngError error;
  if (!DecodePng(file.get(), &decoded, &error)) {
    throw ToolError(path + ": " + error.message);
  }
  if (decoded.width != kPictureWidth || decoded.height != kPictureHeight) {
    throw ToolError(
        path + ": " +
        Message(
            "the picture is {1} x {2} pixels; a title picture must be "
            "320 x 200",
            {std::to_string(decoded.width), std::to_string(decoded.height)}));
  }
  // The move is spelled out because a member of a local is not moved by a plain return.
  return std::move(decoded.picture);
}

IndexedPicture ReadPng(const std::string& path) {
  DecodedPng decoded = DecodePngFile(path);
  IndexedPicture picture;
  if (decoded.paletted) {
    picture.palette = decoded.palette;
    picture.pixels = std::move(decoded.samples);
  } else {
    // Quantise writes into picture.pixels, which IndexedPicture has already sized to 64000 bytes.
    Quantise(decoded, picture, path);
  }
  return picture;
}

}  // namespace ravinelo
