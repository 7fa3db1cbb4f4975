// vdj-tool picture: the generated PAR, channel and device pictures of the program folder.
#include <filesystem>
#include <iostream>

#include "devices/pictures.h"
#include "pointers.h"
#include "subcommand.h"
#include "tool_args.h"

namespace vdjtool {
namespace {

using namespace vdj;

constexpr const char* kHelp =
    R"(usage: vdj-tool picture par -o FOLDER [--count N] [--size WxH]
       vdj-tool picture channel CODE -o FILE.bmp
       vdj-tool picture device KIND -o FILE.jpg
       vdj-tool picture texture -o FOLDER
       vdj-tool picture pointers -o FOLDER

par      writes the PAR pictures Par_0.bmp .. Par_<N-1>.bmp (default N = 25, at most 256;
         default size 32x32, at most 256x256) as 24-bit .BMP files. Par_0 is "no PAR
         chosen"; Par_n shows a PAR can lit in the colour of colour type n - 1, the
         colour the fader window draws that PAR's level in (ParType n).
channel  writes the 32 x 32 .BMP picture of function code CODE (0..255): 1 horizontal
         arrow (Tilt, X), 2 vertical arrow (Pan, Y), 3/4 their fine channels, 5 dimmer,
         6 strobe, 7 shutter, 8 gobo, 9 fade, 10 colour wheel, 11..34 a colour component
         (red, green, blue or white, with dots counting its colour group); others a fader.
device   writes a 160 x 120 JPEG device picture; KIND is moving-head, scanner, par, bar
         or other.
texture  writes the background tiles 1.bmp .. 6.bmp (64 x 64) of the six colour schemes.
pointers writes the mouse pointers cur-1.xpm .. cur-18.xpm (32 x 32, see-through
         background): arrow, not allowed, hand, the four sizing arrows, text beam, cross,
         hourglass, starting, splits, up arrow, drag and size-all.
Files are written to a temporary file and renamed; a failure exits with status 1.
)";

// Scans from index `from` for the first "-o" that has a value after it and returns that value. A
// trailing "-o" with nothing after it is not matched and ends in "missing -o".
std::string Output(const Args& args, std::size_t from) {
  for (std::size_t i = from; i + 1 < args.size(); ++i)
    if (args[i] == "-o") return args[i + 1];
  throw UsageError{"missing -o (see --help)"};
}

int RunPicture(const Args& args) {
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    std::cout << kHelp;
    return args.empty() ? 2 : 0;
  }
  const std::string& verb = args[0];
  if (verb == "par") {
    int count = 25, w = 32, h = 32;
    std::string out;
    // Options come in pairs: i is advanced onto the value, so args[i - 1] is the option name. A
    // lone trailing option is rejected before anything past the end is read.
    for (std::size_t i = 1; i < args.size(); ++i) {
      if (i + 1 >= args.size()) throw UsageError{"par: " + args[i] + " needs a value (see --help)"};
      const std::string& v = args[++i];
      if (args[i - 1] == "-o") {
        out = v;
      } else if (args[i - 1] == "--count") {
        count = ParseIndex("--count", v, 1, 256);
      } else if (args[i - 1] == "--size") {
        // Splits at the first 'x': "48x32" gives w 48 and h 32. Each side must be 8..256, so "48x"
        // or "x32" fail in ParseIndex on the empty side.
        const auto x = v.find('x');
        if (x == std::string::npos) throw UsageError{"--size expects WxH, not '" + v + "'"};
        w = ParseIndex("--size", v.substr(0, x), 8, 256);
        h = ParseIndex("--size", v.substr(x + 1), 8, 256);
      } else {
        throw UsageError{"par: unknown option " + args[i - 1]};
      }
    }
    // -o is the one required option of par; count and size keep 25 and 32x32 when left out.
    if (out.empty()) throw UsageError{"par: missing -o FOLDER"};
    std::error_code ec;
    // Errors go into ec and are not checked, so an already existing folder is not an error.
    std::filesystem::create_directories(out, ec);
    // Pictures are numbered from 0: with the default count of 25 this writes Par_0.bmp through
    // Par_24.bmp, each from ParPicture(n, w, h).
    for (int n = 0; n < count; ++n)
      WritePictureFile((std::filesystem::path(out) / ("Par_" + std::to_string(n) + ".bmp")).string(),
                       EncodeBmp(ParPicture(n, w, h)));
    return 0;
  }
  if (verb == "texture") {
    const std::string out = Output(args, 1);
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    // Count and size are fixed for textures: six 64x64 tiles named 1.bmp through 6.bmp.
    for (int n = 1; n <= 6; ++n)
      WritePictureFile((std::filesystem::path(out) / (std::to_string(n) + ".bmp")).string(),
                       EncodeBmp(TexturePicture(n, 64, 64)));
    return 0;
  }
  if (verb == "pointers") {
    const std::string out = Output(args, 1);
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    // PointerXpm returns XPM text, which is written unchanged as bytes. The loop runs 1..18 to
    // match the names cur-1.xpm .. cur-18.xpm.
    for (int n = 1; n <= 18; ++n) {
      const std::string xpm = PointerXpm(n);
      WritePictureFile((std::filesystem::path(out) / ("cur-" + std::to_string(n) + ".xpm")).string(),
                       Bytes(xpm.begin(), xpm.end()));
    }
    return 0;
  }
  if (verb == "channel") {
    // Exactly four arguments are required, and Output searches from index 2, so CODE at index 1 is
    // never taken for -o.
    if (args.size() != 4) throw UsageError{"channel expects CODE -o FILE.bmp"};
    WritePictureFile(Output(args, 2), EncodeBmp(ChannelPicture(ParseIndex("CODE", args[1], 0, 255))));
    return 0;
  }
  if (verb == "device") {
    if (args.size() != 4) throw UsageError{"device expects KIND -o FILE.jpg"};
    const std::string& k = args[1];
    // Every branch below either sets kind or throws, so kind is never read without a value.
    DeviceKind kind;
    if (k == "moving-head") kind = DeviceKind::MovingHead;
    else if (k == "scanner") kind = DeviceKind::Scanner;
    else if (k == "par") kind = DeviceKind::Par;
    else if (k == "bar") kind = DeviceKind::Bar;
    else if (k == "other") kind = DeviceKind::Other;
    else throw UsageError{"unknown device kind '" + k + "' (see --help)"};
    WritePictureFile(Output(args, 2), EncodeJpeg(DevicePicture(kind)));
    return 0;
  }
  // Any verb not matched above ends here with a usage error.
  throw UsageError{"unknown verb '" + verb + "' (see --help)"};
}

// Ties the name "picture" and its summary to RunPicture.
const Register reg("picture", "generate PAR, channel, device and background pictures", RunPicture);

}  // namespace
}  // namespace vdjtool
