// make-picture: turns a text pixel map into a Windows icon or bitmap, or a PNG.
//
//   make-picture ico MAP.txt OUT.ico   one 32 x 32 image, 16 colours, with an AND mask
//   make-picture bmp MAP.txt OUT.bmp   any size up to 1024 x 1024, 16 colours, no transparency
//   make-picture png MAP.txt OUT.png   the map as a paletted PNG, transparency kept; png2x,
//                                      png4x and png8x scale each pixel to a square of 2, 4
//                                      or 8 pixels a side (icon themes' larger sizes)
//
// Pixel-map format (plain ASCII text):
//
//   # a line starting with '#' is a comment; blank lines are ignored
//   K = black          legend: one character, '=', a colour name
//   . = transparent    (icons only: the pixel goes to the AND mask)
//   ..KKKK..           then the pixel rows, top row first, all of one length
//
//   Colour names are the 16 entries of the standard Windows palette, in palette order:
//   black maroon green olive navy purple teal silver
//   gray red lime yellow blue fuchsia aqua white
//
//   A legend character is any printable ASCII character except space and '#'.
//   All legend lines come before the first row. Trailing spaces and CRs are ignored.
//
// The output depends only on the map, so regenerated pictures are byte-for-byte identical to
// the committed ones. A malformed map is reported on stderr with exit status 2 and no output
// is written; a file that cannot be read or written gives exit status 1.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kExitIo = 1;
constexpr int kExitBadInput = 2;
constexpr int kTransparent = -1;
constexpr int kIconSize = 32;
constexpr int kMaxBitmapSide = 1024;

struct Colour {
  std::string_view name;
  std::uint8_t r, g, b;
};

// Index in this table is the palette index written to the file.
constexpr std::array<Colour, 16> kPalette{{
    {"black", 0x00, 0x00, 0x00},
    {"maroon", 0x80, 0x00, 0x00},
    {"green", 0x00, 0x80, 0x00},
    {"olive", 0x80, 0x80, 0x00},
    {"navy", 0x00, 0x00, 0x80},
    {"purple", 0x80, 0x00, 0x80},
    {"teal", 0x00, 0x80, 0x80},
    {"silver", 0xC0, 0xC0, 0xC0},
    {"gray", 0x80, 0x80, 0x80},
    {"red", 0xFF, 0x00, 0x00},
    {"lime", 0x00, 0xFF, 0x00},
    {"yellow", 0xFF, 0xFF, 0x00},
    {"blue", 0x00, 0x00, 0xFF},
    {"fuchsia", 0xFF, 0x00, 0xFF},
    {"aqua", 0x00, 0xFF, 0xFF},
    {"white", 0xFF, 0xFF, 0xFF},
}};

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<int> pixels;  // row-major, top row first; palette index or kTransparent
  bool has_transparent = false;

  int at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

struct BadMap {
  std::string message;
};

std::optional<int> colour_index(std::string_view name) {
  if (name == "transparent")
    return kTransparent;
  for (std::size_t i = 0; i < kPalette.size(); ++i) {
    if (kPalette[i].name == name)
      return static_cast<int>(i);
  }
  return std::nullopt;
}

bool is_legend_char(char c) {
  return c > ' ' && c <= '~' && c != '#';
}

std::string_view trim_right(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

// "K = black" -> ('K', "black"); anything else that contains a space is not a legend line.
std::optional<std::pair<char, std::string_view>> split_legend(std::string_view line) {
  if (line.size() < 5 || (line[1] != ' ' && line[1] != '\t'))
    return std::nullopt;
  std::size_t pos = line.find_first_not_of(" \t", 1);
  if (pos == std::string_view::npos || line[pos] != '=')
    return std::nullopt;
  pos = line.find_first_not_of(" \t", pos + 1);
  if (pos == std::string_view::npos)
    return std::nullopt;
  return std::pair{line[0], line.substr(pos)};
}

Picture parse_map(std::istream& in) {
  std::map<char, int> legend;
  Picture pic;
  std::string raw;
  int line_no = 0;
  auto fail = [&line_no](const std::string& what) {
    return BadMap{"line " + std::to_string(line_no) + ": " + what};
  };

  while (std::getline(in, raw)) {
    ++line_no;
    const std::string_view line = trim_right(raw);
    if (line.empty() || line.front() == '#')
      continue;

    if (line.find_first_of(" \t") != std::string_view::npos) {
      const auto entry = split_legend(line);
      if (!entry)
        throw fail("expected a legend line 'C = colour' or a row without spaces");
      if (pic.height > 0)
        throw fail("legend line after the first pixel row");
      const auto [c, name] = *entry;
      if (!is_legend_char(c))
        throw fail(std::string("cannot use '") + c + "' as a pixel character");
      const auto index = colour_index(name);
      if (!index)
        throw fail("unknown colour '" + std::string(name) + "'");
      if (!legend.emplace(c, *index).second) {
        throw fail(std::string("'") + c + "' is already in the legend");
      }
      continue;
    }

    if (legend.empty())
      throw fail("pixel row before any legend line");
    if (pic.height == 0) {
      pic.width = static_cast<int>(line.size());
    } else if (static_cast<int>(line.size()) != pic.width) {
      throw fail("row is " + std::to_string(line.size()) + " pixels wide, earlier rows are " +
                 std::to_string(pic.width));
    }
    for (std::size_t x = 0; x < line.size(); ++x) {
      const auto it = legend.find(line[x]);
      if (it == legend.end()) {
        throw fail(std::string("'") + line[x] + "' in column " + std::to_string(x + 1) +
                   " is not in the legend");
      }
      pic.pixels.push_back(it->second);
      pic.has_transparent = pic.has_transparent || it->second == kTransparent;
    }
    ++pic.height;
    if (pic.height > kMaxBitmapSide || pic.width > kMaxBitmapSide) {
      throw fail("picture is larger than " + std::to_string(kMaxBitmapSide) + " pixels a side");
    }
  }
  if (pic.height == 0)
    throw BadMap{"no pixel rows"};
  return pic;
}

class Writer {
 public:
  void u8(std::uint8_t v) { bytes_.push_back(v); }
  void u16(std::uint16_t v) {
    u8(static_cast<std::uint8_t>(v));
    u8(static_cast<std::uint8_t>(v >> 8));
  }
  void u32(std::uint32_t v) {
    u16(static_cast<std::uint16_t>(v));
    u16(static_cast<std::uint16_t>(v >> 16));
  }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// DIB rows are padded to whole 32-bit words.
std::uint32_t row_stride(int width, int bits_per_pixel) {
  return static_cast<std::uint32_t>((width * bits_per_pixel + 31) / 32 * 4);
}

void write_info_header(Writer& w, int width, int dib_height, std::uint32_t image_size) {
  w.u32(40);  // BITMAPINFOHEADER size
  w.u32(static_cast<std::uint32_t>(width));
  w.u32(static_cast<std::uint32_t>(dib_height));
  w.u16(1);  // planes
  w.u16(4);  // bits per pixel
  w.u32(0);  // BI_RGB
  w.u32(image_size);
  w.u32(0);  // pixels per metre, x and y: unspecified
  w.u32(0);
  w.u32(16);  // colours used
  w.u32(0);   // all colours important
  for (const Colour& c : kPalette) {
    w.u8(c.b);
    w.u8(c.g);
    w.u8(c.r);
    w.u8(0);
  }
}

// 4-bit colour rows, bottom row first. Transparent pixels are black so that the AND mask
// leaves the screen unchanged underneath them.
void write_colour_rows(Writer& w, const Picture& pic) {
  const std::uint32_t stride = row_stride(pic.width, 4);
  for (int y = pic.height - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(stride, 0);
    for (int x = 0; x < pic.width; ++x) {
      const int index = pic.at(x, y);
      const auto nibble = static_cast<std::uint8_t>(index == kTransparent ? 0 : index);
      row[static_cast<std::size_t>(x / 2)] |= (x % 2 == 0) ? nibble << 4 : nibble;
    }
    for (std::uint8_t b : row)
      w.u8(b);
  }
}

// 1-bit AND mask rows, bottom row first; a set bit marks a transparent pixel.
void write_mask_rows(Writer& w, const Picture& pic) {
  const std::uint32_t stride = row_stride(pic.width, 1);
  for (int y = pic.height - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(stride, 0);
    for (int x = 0; x < pic.width; ++x) {
      if (pic.at(x, y) == kTransparent) {
        row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      }
    }
    for (std::uint8_t b : row)
      w.u8(b);
  }
}

std::vector<std::uint8_t> make_ico(const Picture& pic) {
  if (pic.width != kIconSize || pic.height != kIconSize) {
    throw BadMap{"an icon must be 32 x 32 pixels, the map is " + std::to_string(pic.width) + " x " +
                 std::to_string(pic.height)};
  }
  const std::uint32_t colour_size = row_stride(pic.width, 4) * pic.height;
  const std::uint32_t mask_size = row_stride(pic.width, 1) * pic.height;
  const std::uint32_t image_size = 40 + 16 * 4 + colour_size + mask_size;
  constexpr std::uint32_t kImageOffset = 6 + 16;

  Writer w;
  w.u16(0);  // reserved
  w.u16(1);  // icon
  w.u16(1);  // one image
  w.u8(static_cast<std::uint8_t>(pic.width));
  w.u8(static_cast<std::uint8_t>(pic.height));
  w.u8(16);  // colours
  w.u8(0);   // reserved
  w.u16(1);  // planes
  w.u16(4);  // bits per pixel
  w.u32(image_size);
  w.u32(kImageOffset);
  // An icon's DIB height counts the colour rows and the mask rows.
  write_info_header(w, pic.width, pic.height * 2, colour_size + mask_size);
  write_colour_rows(w, pic);
  write_mask_rows(w, pic);
  return w.bytes();
}

std::vector<std::uint8_t> make_bmp(const Picture& pic) {
  if (pic.has_transparent)
    throw BadMap{"a bitmap cannot have transparent pixels"};
  const std::uint32_t colour_size = row_stride(pic.width, 4) * pic.height;
  constexpr std::uint32_t kPixelOffset = 14 + 40 + 16 * 4;

  Writer w;
  w.u8('B');
  w.u8('M');
  w.u32(kPixelOffset + colour_size);
  w.u16(0);  // reserved
  w.u16(0);
  w.u32(kPixelOffset);
  write_info_header(w, pic.width, pic.height, colour_size);
  write_colour_rows(w, pic);
  return w.bytes();
}

// PNG is big-endian, in chunks that each carry a CRC-32 of their type and data.
class PngWriter {
 public:
  void chunk(const char (&type)[5], const std::vector<std::uint8_t>& data) {
    be32(static_cast<std::uint32_t>(data.size()));
    const std::size_t start = bytes_.size();
    bytes_.insert(bytes_.end(), type, type + 4);
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    be32(crc32(bytes_.data() + start, bytes_.size() - start));
  }
  void raw(std::initializer_list<std::uint8_t> bytes) { bytes_.insert(bytes_.end(), bytes); }
  void be32(std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
      bytes_.push_back(static_cast<std::uint8_t>(v >> shift));
  }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

  static std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
      crc ^= data[i];
      for (int bit = 0; bit < 8; ++bit)
        crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
  }

 private:
  std::vector<std::uint8_t> bytes_;
};

void append_be32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// A zlib stream of stored (uncompressed) deflate blocks: byte-for-byte the
// same wherever it is made, with no compression library.
std::vector<std::uint8_t> zlib_stored(const std::vector<std::uint8_t>& data) {
  constexpr std::size_t kBlock = 65535;
  std::vector<std::uint8_t> out{0x78, 0x01};
  std::size_t pos = 0;
  do {
    const std::size_t size = std::min(kBlock, data.size() - pos);
    const bool last = pos + size == data.size();
    out.push_back(last ? 1 : 0);
    out.push_back(static_cast<std::uint8_t>(size));
    out.push_back(static_cast<std::uint8_t>(size >> 8));
    out.push_back(static_cast<std::uint8_t>(~size));
    out.push_back(static_cast<std::uint8_t>(~size >> 8));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(pos),
               data.begin() + static_cast<std::ptrdiff_t>(pos + size));
    pos += size;
  } while (pos < data.size());
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (std::uint8_t byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  append_be32(out, (b << 16) | a);
  return out;
}

// 8-bit indices into the 16-colour palette; a transparent pixel takes a 17th
// entry that tRNS makes fully transparent.
std::vector<std::uint8_t> make_png(const Picture& pic, int scale) {
  constexpr std::uint8_t kTransparentIndex = 16;
  const int width = pic.width * scale;
  const int height = pic.height * scale;
  PngWriter w;
  w.raw({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
  std::vector<std::uint8_t> header;
  append_be32(header, static_cast<std::uint32_t>(width));
  append_be32(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(),
                {8, 3, 0, 0, 0});  // depth 8, palette, deflate, no filter, no interlace
  w.chunk("IHDR", header);
  std::vector<std::uint8_t> palette;
  for (const Colour& c : kPalette)
    palette.insert(palette.end(), {c.r, c.g, c.b});
  if (pic.has_transparent)
    palette.insert(palette.end(), {0, 0, 0});
  w.chunk("PLTE", palette);
  if (pic.has_transparent) {
    std::vector<std::uint8_t> alpha(kPalette.size(), 0xFF);
    alpha.push_back(0);
    w.chunk("tRNS", alpha);
  }
  std::vector<std::uint8_t> rows;
  for (int y = 0; y < height; ++y) {
    rows.push_back(0);  // filter: none
    for (int x = 0; x < width; ++x) {
      const int index = pic.at(x / scale, y / scale);
      rows.push_back(index == kTransparent ? kTransparentIndex : static_cast<std::uint8_t>(index));
    }
  }
  w.chunk("IDAT", zlib_stored(rows));
  w.chunk("IEND", {});
  return w.bytes();
}

// "png" 1, "png2x" 2, "png4x" 4, "png8x" 8; 0 for any other kind.
int png_scale(std::string_view kind) {
  if (kind == "png")
    return 1;
  if (kind == "png2x")
    return 2;
  if (kind == "png4x")
    return 4;
  if (kind == "png8x")
    return 8;
  return 0;
}

int usage() {
  std::cerr << "usage: make-picture ico MAP.txt OUT.ico\n"
               "       make-picture bmp MAP.txt OUT.bmp\n"
               "       make-picture png|png2x|png4x|png8x MAP.txt OUT.png\n";
  return kExitBadInput;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4)
    return usage();
  const std::string_view kind = argv[1];
  if (kind != "ico" && kind != "bmp" && png_scale(kind) == 0)
    return usage();
  const char* map_path = argv[2];
  const char* out_path = argv[3];

  std::ifstream in(map_path, std::ios::binary);
  if (!in) {
    std::cerr << "make-picture: cannot read " << map_path << "\n";
    return kExitIo;
  }

  std::vector<std::uint8_t> bytes;
  try {
    const Picture pic = parse_map(in);
    if (in.bad()) {
      std::cerr << "make-picture: error reading " << map_path << "\n";
      return kExitIo;
    }
    if (kind == "ico") {
      bytes = make_ico(pic);
    } else if (kind == "bmp") {
      bytes = make_bmp(pic);
    } else {
      bytes = make_png(pic, png_scale(kind));
    }
  } catch (const BadMap& e) {
    std::cerr << map_path << ": " << e.message << "\n";
    return kExitBadInput;
  }

  std::ofstream out(out_path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::cerr << "make-picture: cannot write " << out_path << "\n";
    std::remove(out_path);
    return kExitIo;
  }
  return 0;
}
