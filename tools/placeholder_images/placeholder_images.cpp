// peltrix-placeholder-images DIR: writes a placeholder PNG for every picture the application
// names into DIR. Sheets of the cell-size table get cells of the table's size, each filled in
// its state's colour and showing its index; the other named pictures get the sizes of
// kNamedPictures. The output depends on nothing but this program, so every run writes the same
// bytes.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "app/viewkit/resources/image_cell_table.h"
#include "tools/placeholder_images/png_writer.h"

namespace {

using placeholder::Picture;
using placeholder::Rgba;

// Sheets of controls hold five states side by side: normal, over, down, checked, disabled.
constexpr int kStateColumns = 5;
// The position matters: a sheet takes the colour of its column number, the other pictures take the
// colour of their running index modulo five. Reordering the entries recolours every picture that
// isn't a one-cell sheet.
constexpr Rgba kStateColours[kStateColumns] = {
    {0x4A, 0x90, 0xD9, 0xFF},  // normal
    {0x5F, 0xB8, 0x5F, 0xFF},  // over
    {0xD9, 0x8A, 0x3D, 0xFF},  // down
    {0x9B, 0x59, 0xB6, 0xFF},  // checked
    {0xA0, 0xA0, 0xA0, 0xFF},  // disabled
};
// Sheets of one whole picture (size 0 in the table) and large backgrounds get one cell.
constexpr int kWholeWidth = 320;
// Width and height are replaced separately, so a table row with only its height at 0 keeps its own
// width and becomes 240 high.
constexpr int kWholeHeight = 240;
// The limit itself still counts as small: a cell 200 wide gets five columns, a sheet of 1000
// pixels, while 201 in either direction leaves a single cell.
constexpr int kLargeCell = 200;

// The name carries no extension, as the writers append it. An entry's place in its table decides
// the colour and the number drawn, so a new entry in the middle changes all the pictures after it.
struct NamedPicture {
  const char* name;
  int width;
  int height;
};

// The pictures named outside the table, at plausible sizes (pixels, double resolution).
constexpr NamedPicture kNamedPictures[] = {
    {"Document-popup-Triangle@2x", 28, 16},
    {"SettingPanel-icon-ShadowTop@2x", 40, 12},
    {"SettingPanel-icon-ShadowLeft@2x", 12, 40},
    {"SettingPanel-icon-ShadowRight@2x", 12, 40},
    {"SettingPanel-icon-ShadowBottom@2x", 40, 12},
    {"Participants-icon-search-ex@2x", 32, 32},
    {"Participants-icon-搜索框-叉子-正常@2x", 28, 28},
    {"Participants-icon-搜索框-叉子-滑动@2x", 28, 28},
    {"Participants-icon-搜索框-叉子-点击@2x", 28, 28},
    {"LeftToolBar-icon-Logo@2x", 120, 40},
    {"SettingPanel-icon-提示框-叉子-正常2@2x", 28, 28},
    {"Meeting-login-background@2x", 1440, 1000},
    {"Meeting-login-logo@2x", 1024, 280},
    {"Meeting-login-Group@2x", 32, 64},
    {"login-icon-信息-大图", 64, 64},
    {"Settings-更多-录制-开始录制@2x", 72, 72},
    {"Settings-更多-录制-暂停@2x", 28, 28},
    {"Settings-更多-录制-停止可用@2x", 28, 28},
    {"Settings-更多-录制-停止不可用@2x", 28, 28},
    // The left tool bar: 84 x 84 items, the 28 x 84 triangle, the network-state bars.
    {"LeftToolBar-btn-浮动小-取消静音@2x", 168, 168},
    {"LeftToolBar-btn-浮动小-静音@2x", 168, 168},
    {"LeftToolBar-btn-浮动小-电话取消静音@2x", 168, 168},
    {"LeftToolBar-btn-浮动小-电话静音@2x", 168, 168},
    {"LeftToolBar-btn-浮动小-打开视频@2x", 168, 168},
    {"LeftToolBar-btn-浮动小-停止视频@2x", 168, 168},
    {"LeftToolBar-btn-浮动小-数据@2x", 168, 168},
    {"LeftToolBar-btn-浮动小-聊天@2x", 168, 168},
    {"LeftToolBar-btn-浮动小-有新消息@2x", 168, 168},
    {"LeftToolBar-btn-浮动小-举手@2x", 168, 168},
    {"LeftToolBar-btn-浮动小-取消举手@2x", 168, 168},
    {"LeftToolBar-btn-浮动小-更多@2x", 168, 168},
    {"LeftToolBar-btn-浮动小-三角更多@2x", 56, 168},
    {"LeftToolBar-btn-浮动大-取消静音@2x", 168, 168},
    {"LeftToolBar-btn-浮动大-静音@2x", 168, 168},
    {"LeftToolBar-btn-浮动大-电话取消静音@2x", 168, 168},
    {"LeftToolBar-btn-浮动大-电话静音@2x", 168, 168},
    {"LeftToolBar-btn-浮动大-打开视频@2x", 168, 168},
    {"LeftToolBar-btn-浮动大-停止视频@2x", 168, 168},
    {"LeftToolBar-btn-浮动大-数据@2x", 168, 168},
    {"LeftToolBar-btn-浮动大-聊天@2x", 168, 168},
    {"LeftToolBar-btn-浮动大-有新消息@2x", 168, 168},
    {"LeftToolBar-btn-浮动大-举手@2x", 168, 168},
    {"LeftToolBar-btn-浮动大-取消举手@2x", 168, 168},
    {"LeftToolBar-btn-浮动大-更多@2x", 168, 168},
    {"LeftToolBar-btn-浮动大-三角更多@2x", 56, 168},
    {"LeftToolBar-btn-选中-取消静音@2x", 168, 168},
    {"LeftToolBar-btn-选中-静音@2x", 168, 168},
    {"LeftToolBar-btn-选中-电话取消静音@2x", 168, 168},
    {"LeftToolBar-btn-选中-电话静音@2x", 168, 168},
    {"LeftToolBar-btn-选中-打开视频@2x", 168, 168},
    {"LeftToolBar-btn-选中-停止视频@2x", 168, 168},
    {"LeftToolBar-btn-选中-数据@2x", 168, 168},
    {"LeftToolBar-btn-选中-聊天@2x", 168, 168},
    {"LeftToolBar-btn-选中-有新消息@2x", 168, 168},
    {"LeftToolBar-btn-选中-举手@2x", 168, 168},
    {"LeftToolBar-btn-选中-取消举手@2x", 168, 168},
    {"LeftToolBar-btn-选中-更多@2x", 168, 168},
    {"LeftToolBar-btn-选中-三角更多@2x", 56, 168},
    {"LeftToolBar-btn-正常-取消静音@2x", 168, 168},
    {"LeftToolBar-btn-正常-静音@2x", 168, 168},
    {"LeftToolBar-btn-正常-电话取消静音@2x", 168, 168},
    {"LeftToolBar-btn-正常-电话静音@2x", 168, 168},
    {"LeftToolBar-btn-正常-打开视频@2x", 168, 168},
    {"LeftToolBar-btn-正常-停止视频@2x", 168, 168},
    {"LeftToolBar-btn-正常-数据@2x", 168, 168},
    {"LeftToolBar-btn-正常-聊天@2x", 168, 168},
    {"LeftToolBar-btn-正常-有新消息@2x", 168, 168},
    {"LeftToolBar-btn-正常-举手@2x", 168, 168},
    {"LeftToolBar-btn-正常-取消举手@2x", 168, 168},
    {"LeftToolBar-btn-正常-更多@2x", 168, 168},
    {"LeftToolBar-btn-正常-三角更多@2x", 56, 168},
    {"LeftToolBar-btn-停用-打开视频@2x", 168, 168},
    {"LeftToolBar-btn-停用-停止视频@2x", 168, 168},
    {"LeftToolBar-btn-停用-数据@2x", 168, 168},
    {"LeftToolBar-icon-网络状态-full@2x", 168, 168},
    {"LeftToolBar-icon-网络状态-缺1@2x", 168, 168},
    {"LeftToolBar-icon-网络状态-缺2@2x", 168, 168},
    {"LeftToolBar-icon-网络状态-缺3@2x", 168, 168},
    {"LeftToolBar-icon-网络状态-缺4@2x", 168, 168},
    {"LeftToolBar-icon-网络状态-无@2x", 168, 168},
    {"Settings-更多-设置-优选网络-未选中@2x", 48, 48},
    {"Settings-更多-设置-优选网络-选中@2x", 48, 48},
    {"SettingPanel-icon-扬声器@2x", 208, 208},
    {"SettingPanel-icon-麦克风@2x", 208, 208},
    {"Meeting-about_logo@2x", 264, 72},
};

// Pictures the application asks for under another type; PNG bytes serve, the loader reads the
// content, not the name.
struct TypedPicture {
  NamedPicture picture;
  // The extension without its dot. It affects only the file name, never the encoding.
  const char* type;
};
constexpr TypedPicture kTypedPictures[] = {
    {{"Meeting-about_background", 500, 320}, "tiff"},
};

// Digits 0-9, 3 x 5 pixels, rows top first, bit 2 the left column.
constexpr unsigned char kDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

// Paints the w x h rectangle whose top left corner is (x0, y0). Nothing is clipped here, so the
// caller must size the picture to hold the whole rectangle. The index must not be negative,
// because each character of its decimal text selects a row of kDigits.
void fillCell(Picture* picture, int x0, int y0, int w, int h, const Rgba& colour, int index) {
  // The edge is the fill at three quarters, rounded down and opaque: the normal colour 74, 144,
  // 217 gives 55, 108, 162. The products are computed as int, so they don't overflow a byte before
  // the division.
  const Rgba edge{static_cast<unsigned char>(colour.r * 3 / 4), static_cast<unsigned char>(colour.g * 3 / 4),
                  static_cast<unsigned char>(colour.b * 3 / 4), 0xFF};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // The one-pixel border marks where neighbouring cells of a sheet meet. Cells of 4 pixels or
      // less in either direction go without it, since it would cover most of the fill.
      const bool border = w > 4 && h > 4 && (x == 0 || y == 0 || x == w - 1 || y == h - 1);
      picture->at(x0 + x, y0 + y) = border ? edge : colour;
    }
  }
  // The index, white, at the top left when the cell has room for it.
  const std::string digits = std::to_string(index);
  // Each digit takes 3 columns and a gap of 1; the other 3 columns are two on the left and the
  // border on the right. One digit thus needs a width of 7, two digits 11. The height of 9 is two
  // rows above, five of glyph and two below, which keeps the text clear of the border.
  const int needed = static_cast<int>(digits.size()) * 4 + 3;
  if (w < needed || h < 9) {
    return;
  }
  for (std::size_t d = 0; d < digits.size(); ++d) {
    const unsigned char* glyph = kDigits[digits[d] - '0'];
    for (int row = 0; row < 5; ++row) {
      for (int column = 0; column < 3; ++column) {
        // Shifting by 2 - column reads the left pixel from the highest of the three bits: a row
        // value of 6 (binary 110) lights the left and middle columns. Unset bits leave the fill as
        // it is.
        if ((glyph[row] >> (2 - column)) & 1) {
          picture->at(x0 + 2 + static_cast<int>(d) * 4 + column, y0 + 2 + row) = Rgba{0xFF, 0xFF, 0xFF, 0xFF};
        }
      }
    }
  }
}

// Writes one table row as a horizontal strip, each cell numbered with its column from 0. A sheet
// reduced to one cell therefore has the normal colour and shows 0.
bool writeSheet(const std::string& folder, const QVImageCellRow& row) {
  const bool whole = row.cellWidth == 0 || row.cellHeight == 0;
  const int cell_w = row.cellWidth == 0 ? kWholeWidth : row.cellWidth;
  const int cell_h = row.cellHeight == 0 ? kWholeHeight : row.cellHeight;
  // The conditional covers the whole || chain. A 60 x 40 row gives five cells, 300 x 40; a 0 x 0
  // row gives one cell of 320 x 240.
  const int columns = whole || cell_w > kLargeCell || cell_h > kLargeCell ? 1 : kStateColumns;
  Picture picture(cell_w * columns, cell_h);
  for (int column = 0; column < columns; ++column) {
    fillCell(&picture, column * cell_w, 0, cell_w, cell_h, kStateColours[column], column);
  }
  return placeholder::writePng(picture, folder + "/" + row.name + ".png");
}

// The whole picture is one cell. The index is drawn in full but wrapped for the colour, so index 7
// shows a 7 in the down colour; pictures that share a colour are told apart by number, where it
// fits.
bool writeNamed(const std::string& folder, const NamedPicture& named, int index) {
  Picture picture(named.width, named.height);
  fillCell(&picture, 0, 0, named.width, named.height, kStateColours[index % kStateColumns], index);
  return placeholder::writePng(picture, folder + "/" + named.name + ".png");
}

// Differs from writeNamed only in the extension; the bytes still come from writePng.
bool writeTyped(const std::string& folder, const TypedPicture& typed, int index) {
  Picture picture(typed.picture.width, typed.picture.height);
  fillCell(&picture, 0, 0, typed.picture.width, typed.picture.height, kStateColours[index % kStateColumns], index);
  return placeholder::writePng(picture, folder + "/" + typed.picture.name + "." + typed.type);
}

// Creates the folder with its missing parents, since mkdir makes only one level. An empty path
// fails, because mkdir rejects the empty name.
bool makeFolder(const std::string& path) {
  std::string partial;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    // Each slash ends a prefix to create, and the end of the path gives the last one: "out/a"
    // makes "out", then "out/a". The test i > 0 skips the leading slash of an absolute path, whose
    // prefix would be empty.
    if (i == path.size() || (path[i] == '/' && i > 0)) {
      partial = path.substr(0, i);
      // An existing folder is no error, so that a second run into the same place works.
      if (mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

// Exits with 2 on wrong usage, 1 on the first folder or picture that fails, and 0 when all are
// written. Pictures written before a failure stay on disk.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: peltrix-placeholder-images DIR\n");
    return 2;
  }
  const std::string folder = argv[1];
  if (!makeFolder(folder)) {
    std::fprintf(stderr, "peltrix-placeholder-images: cannot make %s\n", folder.c_str());
    return 1;
  }
  for (std::size_t i = 0; i < kQVImageCellTableSize; ++i) {
    if (!writeSheet(folder, kQVImageCellTable[i])) {
      std::fprintf(stderr, "peltrix-placeholder-images: cannot write %s\n", kQVImageCellTable[i].name);
      return 1;
    }
  }
  // One count runs through both of the following loops, so typed pictures continue the numbering
  // of the named ones.
  int index = 0;
  for (const NamedPicture& named : kNamedPictures) {
    if (!writeNamed(folder, named, index++)) {
      std::fprintf(stderr, "peltrix-placeholder-images: cannot write %s\n", named.name);
      return 1;
    }
  }
  for (const TypedPicture& typed : kTypedPictures) {
    if (!writeTyped(folder, typed, index++)) {
      std::fprintf(stderr, "peltrix-placeholder-images: cannot write %s\n", typed.picture.name);
      return 1;
    }
  }
  return 0;
}
