/*
 * Turns an emulated screen into VT escape bytes in two stages. A Lay call fixes the geometry and
 * selects the form; Frame then needs only the colour registers and returns the bytes to write.
 * Both forms record what they last returned and compare against it, so the caller has to write
 * every returned string in full and in order. Before anything is laid out, Frame returns an empty
 * string.
 */
#include "hosts/windows_console/vt_picture.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "pc/utf8.h"

namespace ravinelo {
namespace {

// The identity, because this output sends colours at full depth and the symbols can be chosen
// against them unreduced.
Rgb8 Shown(const Rgb8& colour) { return colour; }

// Appends parameters only, such as "38;2;255;0;0" for a red foreground (48 is the background); the
// caller adds the escape and the final m, so both grounds can share one sequence.
void AppendColour(std::string& out, int ground, const Rgb8& c) {
  out += std::to_string(ground) + ";2;" + std::to_string(c.red) + ';' +
         std::to_string(c.green) + ';' + std::to_string(c.blue);
}

}  // namespace

void VtPicture::Lay(const Pc& pc, int columns, int rows) {
  std::vector<char32_t> candidates;
  for (const auto& [first, last] : kBlockSymbolRanges) {
    for (char32_t symbol = first; symbol <= last; ++symbol) {
      candidates.push_back(symbol);
    }
  }
  symbols_ =
      SymbolLayout(pc.frame_buffer, columns, rows,
                   ChoosePaletteSymbols(pc.frame_buffer, pc.colours, columns,
                                        rows, candidates, Shown));
  // An empty drawn_ differs in size from the next cells_, which makes SymbolFrame send every row.
  drawn_.clear();
  form_ = Form::kSymbols;
}

void VtPicture::LaySixels(const Pc& pc, int columns, int rows, int cell_width,
                          int cell_height) {
  int width = 0, height = 0;
  FitSixelPicture(columns * cell_width, (rows - 1) * cell_height, width,
                  height);
  sixel_image_ = SixelImage(pc.frame_buffer, width, height);
  // Rounded up so that a partly covered cell counts: 645 pixels in cells of 10 take 65 columns,
  // and in 80 columns the image starts at column 7.
  const int image_columns = (width + cell_width - 1) / cell_width;
  const int image_rows = (height + cell_height - 1) / cell_height;
  sixel_column_ = (columns - image_columns) / 2;
  sixel_row_ = (rows - 1 - image_rows) / 2;
  drawn_changes_.reset();
  form_ = Form::kSixels;
}

std::string VtPicture::Frame(const ColourRegisters& colours) {
  switch (form_) {
    case Form::kSymbols:
      return SymbolFrame(colours);
    case Form::kSixels:
      return SixelFrame(colours);
    case Form::kNone:
      break;
  }
  return {};
}

std::string VtPicture::SixelFrame(const ColourRegisters& colours) {
  std::string out;
  // An empty drawn_changes_ equals no count, so the first call after LaySixels gets past this
  // test.
  if (drawn_changes_ == colours.changes()) return out;
  // The first time, the whole console black behind the image.
  if (!drawn_changes_) out += "\x1b[48;2;0;0;0m\x1b[2J\x1b[m";
  out += "\x1b[" + std::to_string(sixel_row_ + 1) + ';' +
         std::to_string(sixel_column_ + 1) + 'H';
  // Pixels without a sixel keep what is there (P2 1); the image's raster
  // attributes make its pixels square.
  out += "\x1bP0;1;0q";
  sixel_image_.Append(colours, out);
  out += "\x1b\\";
  drawn_changes_ = colours.changes();
  return out;
}

std::string VtPicture::SymbolFrame(const ColourRegisters& colours) {
  std::string out;
  symbols_.Colours(colours, cells_);
  const bool fresh = drawn_.size() != cells_.size();
  const int columns = symbols_.columns();
  for (int y = 0; y < symbols_.rows(); ++y) {
    const auto row = cells_.begin() + y * columns;
    if (!fresh &&
        std::equal(row, row + columns, drawn_.begin() + y * columns)) {
      continue;
    }
    out += "\x1b[" + std::to_string(y + 1) + ";1H";
    // The colours as the console has them; none known at a row's start.
    std::optional<Rgb8> foreground, background;
    for (int x = 0; x < columns; ++x) {
      const char32_t symbol = symbols_.Symbol(x, y);
      const std::uint64_t shape = SymbolShape(symbol);
      // A shape of 0 shows no foreground and one of all ones no background. The skipped colour is
      // not recorded either, so later cells still compare with what the console really has.
      const bool new_fg = shape != 0 && foreground != row[x].foreground;
      const bool new_bg =
          shape != ~std::uint64_t{0} && background != row[x].background;
      if (new_fg || new_bg) {
        out += "\x1b[";
        if (new_fg) AppendColour(out, 38, row[x].foreground);
        if (new_fg && new_bg) out += ';';
        if (new_bg) AppendColour(out, 48, row[x].background);
        out += 'm';
      }
      if (new_fg) foreground = row[x].foreground;
      if (new_bg) background = row[x].background;
      AppendUtf8(symbol, out);
    }
  }
  drawn_ = cells_;
  return out;
}

}  // namespace ravinelo
