// vdj-tool device: dump, copy and build device files.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include <nlohmann/json.hpp>

#include "devices/device_builder.h"
#include "storage/device_file.h"
#include "storage/safe_file.h"
#include "storage/text_1252.h"
#include "cmd_device_qxf.h"
#include "json_fields.h"
#include "devices/pictures.h"
#include "subcommand.h"

namespace vdjtool {
namespace {

using nlohmann::json;
using namespace vdj;

// Help text for the device subcommand; RunDevice prints it on --help or -h and when no verb is
// given.
constexpr const char* kHelp =
    R"(usage: vdj-tool device dump FILE
       vdj-tool device copy IN OUT
       vdj-tool device new DESC.json -o OUT.VTDJ
       vdj-tool device import-qxf FIXTURE.qxf [--mode NAME] -o OUT.VTDJ

dump  prints the device file as JSON:
        {"DeviceName", "DeviceType", "ChannelCount", "InfoValue", "InfoText1", "InfoText2",
         "InfoInts": [4], "Picture": {"bytes", "width", "height"}, "ChannelPictures": count,
         "Channels": [for channels 1..ChannelCount: {"Channel", "Name", "Function", "Active",
           "Picture", "RangeCount", "Ranges": [{"Name", "Picture", "From", "To", "Value",
           "IsDefault"}]}],
         "Programs": [for programs 0..999 with StepCount > 0: {"Program", "StepCount",
           "Steps": [[32 channel values] for steps 1..StepCount]}]}
      Texts are converted from Windows-1252 to UTF-8. "width"/"height" come from the
      JPEG frame header (0 when there is no picture). A RangeCount above 255 lists 255
      ranges, a StepCount above 999 lists 999 steps.
copy  loads IN and saves it as OUT (written to a temporary file, then renamed).
new   builds a device file from a JSON description (UTF-8 texts):
        {"DeviceName": "Mover",             (at most 64 characters)
         "DeviceType": "Mover 575",         (at most 64; becomes the slot's name)
         "InfoValue": 0, "InfoText1": "", "InfoText2": "", "InfoInts": [0, 0, 0, 0],
         "Picture": "mover.jpg",            (optional JPEG file)
         "ChannelPictures": ["tilt.bmp"],   (optional 32 x 32 .BMP files, list order)
         "GeneratePictures": false,         (true: instead of the two above, generate a
                                             32 x 32 picture per function used, given to
                                             the channels and their ranges, and a device
                                             picture that suits the functions)
         "Channels": [                      (at most 32, channel 1 first)
           {"Name": "Tilt",                 (at most 35 characters)
            "Function": 1,                  (function code, see below)
            "Active": 1,                    (1 = the channel glides to each new value while
                                             the slot's "Blend Time" is on, 0 = it jumps;
                                             a code-5 channel with 1 is also the device's
                                             dimmer. Movement, dimmer and colour mixing
                                             usually glide; wheels, shutter and strobe jump)
            "Picture": 0,                   (index into ChannelPictures)
            "Ranges": [                     (at most 255)
              {"Name": "open", "From": 0, "To": 255, "Value": 0 (default From),
               "Picture": 0, "Default": true}]}],
         "Programs": [                      (programs 0..999; the editor offers 1..999)
           {"Program": 1, "Steps": [[values 0..255 of channels 1..32], ...]}]}
      Paths are taken from the folder of DESC.json. Missing keys are 0 or empty; a
      step lists at most 32 values, the rest are 0; at most 999 steps.
      Function codes: 0 none, 1 Tilt (horizontal, X), 2 Pan (vertical, Y), 3 Tilt fine,
      4 Pan fine, 5 Dimmer, 6 Strobe, 7 Shutter, 8 Gobo, 9 Fade, 10 Color,
      11..34 colour components: code k is red/green/blue/white for (k - 11) mod 4 = 0..3
      of colour group (k - 11) div 4 + 1.
import-qxf
      converts a fixture definition in the .qxf XML format into a device file. NAME picks
      the mode; without it the first mode is taken, except that a "Moving Head" whose
      first mode lacks Pan and Tilt takes the first mode that has them (said on stderr
      and in "Notes"). A mode of more than 32 channels is refused, naming the largest
      mode that fits. The fixture's horizontal movement (its "Pan") becomes code 1 and
      its vertical movement (its "Tilt") code 2 here, their fine channels 3 and 4; dimmers
      5; strobe 6, shutter 7; gobo wheel 8; colour wheel and colour macros 10; red, green,
      blue and white intensities fill colour groups 11..34 (four codes per group, a
      repeated colour starts the next group). Movement, dimmers and colour intensities get
      Active 1 (they glide under "Blend Time"), and so do channels kept without a code
      that mix light or size the beam (amber, UV, cyan/magenta/yellow, colour temperature,
      zoom, focus, iris). Capabilities become value ranges (names cut to 35 characters);
      the default range leaves a stopped device dark: dimmers and intensities at 0,
      movement in the centre, the shutter open only where a dimmer or an intensity can
      keep the beam off (closed otherwise). Pictures are generated as with
      GeneratePictures. Channels it cannot map keep their name as plain channels (code 0)
      and are listed on stderr, as is everything else it dropped (255 ranges, 6 colour
      groups).
A refused or damaged file prints the reason on stderr and exits with status 1.
)";

// Reads FILE into a fresh heap-allocated definition; a load that does not succeed becomes a
// runtime_error carrying the loader's message, so callers only ever see a fully loaded definition.
std::unique_ptr<DeviceDefinition> Load(const std::string& file) {
  auto def = std::make_unique<DeviceDefinition>();
  const DeviceLoadResult r = ReadDeviceFile(file, *def);
  if (!r.loaded()) throw std::runtime_error(r.message);
  return def;
}

// Stored texts are Windows-1252 and JSON strings must be UTF-8, so every text field is converted
// here before it enters the output.
json Text(const std::string& s) { return Cp1252ToUtf8(s); }

// Builds the dump with plain nlohmann::json, whose objects keep their keys sorted, so the printed
// keys come out in alphabetical order rather than in the order they are set here.
json Dump(const DeviceDefinition& d) {
  json j;
  j["DeviceName"] = Text(d.DeviceName.str());
  j["DeviceType"] = Text(d.DeviceType.str());
  j["ChannelCount"] = d.ChannelCount;
  j["InfoValue"] = d.InfoValue;
  j["InfoText1"] = Text(d.InfoText1.str());
  j["InfoText2"] = Text(d.InfoText2.str());
  j["InfoInts"] = json::array();
  for (const i32 v : d.InfoInts) j["InfoInts"].push_back(v);
  // w and h start at 0 because the result of JpegSize is not checked; they only change if JpegSize
  // writes them.
  int w = 0, h = 0;
  JpegSize(d.Picture, w, h);
  j["Picture"] = {{"bytes", d.Picture.size()}, {"width", w}, {"height", h}};
  // Only the number of channel pictures is printed, not their contents.
  j["ChannelPictures"] = d.ChannelPictures.size();
  json& channels = j["Channels"] = json::array();
  // Channels are numbered from 1, so the loop runs 1..ChannelCount and reads each one through
  // d.Channel(c).
  for (int c = 1; c <= d.ChannelCount; ++c) {
    const ChannelDefinition& ch = d.Channel(c);
    json ranges = json::array();
    // RangesInUse bounds the loop, which is how a RangeCount above 255 ends up listing 255 ranges.
    // Ranges are indexed from 1 as well: ChannelEntryName(ch, 0) is the channel's own name and
    // ChannelEntryName(ch, m) is the name of range m.
    for (int m = 1; m <= RangesInUse(ch); ++m) {
      const ValueRange& r = ch.Ranges[static_cast<std::size_t>(m)];
      ranges.push_back({{"Name", Text(ChannelEntryName(ch, m))},
                        {"Picture", r.Picture},
                        {"From", r.From},
                        {"To", r.To},
                        {"Value", r.Value},
                        {"IsDefault", r.IsDefault}});
    }
    channels.push_back({{"Channel", c},
                        {"Name", Text(ChannelEntryName(ch, 0))},
                        {"Function", ch.Function},
                        {"Active", ch.Active},
                        {"Picture", ch.Picture},
                        {"RangeCount", ch.RangeCount},
                        {"Ranges", std::move(ranges)}});
  }
  json& programs = j["Programs"] = json::array();
  // A program is listed only when it exists and has at least one step; both checks are needed
  // because an existing program can still have a StepCount of 0 or less.
  for (int p = 0; p < kMaxPrograms; ++p) {
    if (!d.hasProgram(p)) continue;
    const Program& pr = d.program(p);
    if (pr.StepCount <= 0) continue;
    json steps = json::array();
    // StepsInUse caps the listed steps, while "StepCount" below prints the stored count unchanged,
    // so the two can differ. Each step lists all kDeviceChannels values, including channels beyond
    // ChannelCount.
    for (int s = 1; s <= StepsInUse(pr); ++s) {
      json values = json::array();
      for (int c = 1; c <= kDeviceChannels; ++c) values.push_back(pr.StepValue(s, c));
      steps.push_back(std::move(values));
    }
    programs.push_back({{"Program", p}, {"StepCount", pr.StepCount}, {"Steps", std::move(steps)}});
  }
  return j;
}

// --- device new ---

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& base, const std::string& name, const std::string& where) {
  // Names are resolved against base, the folder of DESC.json. Files are capped at 64u << 20 =
  // 67,108,864 bytes, and a read failure is reported through Bad under the field named by where.
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!ReadWholeFile((base / name).string(), bytes, 64u << 20, &error)) Bad(where, "cannot read " + name + ": " + error);
  return bytes;
}

// The JSON description into the description the new-device window also fills; BuildDevice does the rest.
void Build(const json& desc, const std::filesystem::path& base, DeviceDefinition& d) {
  // Each field is checked and copied into a DeviceDescription in turn, and that description is
  // passed to BuildDevice at the end.
  if (!desc.is_object()) Bad("DESC", "must be a JSON object");
  DeviceDescription dd;
  // GeneratePictures is read first so that the conflict with Picture or ChannelPictures is
  // reported before any picture file is read.
  dd.generatePictures = Int(desc, "GeneratePictures", "DESC", 0, 1) != 0;
  if (dd.generatePictures && (desc.contains("Picture") || desc.contains("ChannelPictures")))
    Bad("DESC", "GeneratePictures replaces Picture and ChannelPictures: give one or the other");
  // The name and type are capped at 64 characters here, the two info texts below at 32.
  dd.deviceName = TextField(desc, "DeviceName", "DESC", 64);
  dd.deviceType = TextField(desc, "DeviceType", "DESC", 64);
  // Int is bounded to the full 32-bit range before the cast, so the static_cast cannot wrap.
  dd.infoValue = static_cast<i32>(Int(desc, "InfoValue", "DESC", INT32_MIN, INT32_MAX));
  dd.infoText1 = TextField(desc, "InfoText1", "DESC", 32);
  dd.infoText2 = TextField(desc, "InfoText2", "DESC", 32);
  const json& infoInts = List(desc, "InfoInts", "DESC");
  // Fewer than four numbers are allowed; the remaining infoInts entries keep the values
  // DeviceDescription starts with.
  if (infoInts.size() > 4) Bad("DESC", "InfoInts holds at most 4 numbers");
  for (std::size_t i = 0; i < infoInts.size(); ++i) {
    if (!infoInts[i].is_number_integer()) Bad("InfoInts", "must be whole numbers");
    dd.infoInts[i] = infoInts[i].get<i32>();
  }
  if (desc.contains("Picture")) {
    // The picture's name may be up to 4096 characters and is resolved against the folder of
    // DESC.json. JpegSize only serves as a format check here; the width and height are thrown
    // away.
    dd.picture = ReadFile(base, TextField(desc, "Picture", "DESC", 4096), "Picture");
    int w, h;
    if (!JpegSize(dd.picture, w, h)) Bad("Picture", "is not a JPEG file");
  }
  for (const json& p : List(desc, "ChannelPictures", "DESC")) {
    if (!p.is_string()) Bad("ChannelPictures", "must be file names");
    auto bmp = ReadFile(base, p.get<std::string>(), "ChannelPictures");
    // A .BMP needs at least 26 bytes and starts with "BM". The next check compares the
    // little-endian file size in bytes 2..5 with the real length: a 3126-byte file stores 36 0C 00
    // 00, and 0x0C36 = 3126.
    if (bmp.size() < 26 || bmp[0] != 'B' || bmp[1] != 'M') Bad("ChannelPictures", p.get<std::string>() + " is not a .BMP file");
    // The top byte is cast to unsigned before shifting by 24; without the cast a byte of 0x80 or
    // more, promoted to int, would shift into the sign bit.
    const std::uint32_t size = bmp[2] | bmp[3] << 8 | bmp[4] << 16 | static_cast<std::uint32_t>(bmp[5]) << 24;
    if (size != bmp.size()) Bad("ChannelPictures", p.get<std::string>() + ": the size field does not match the file");
    dd.channelPictures.push_back(std::move(bmp));
  }
  const json& channels = List(desc, "Channels", "DESC");
  if (channels.size() > static_cast<std::size_t>(kDeviceChannels)) Bad("Channels", "at most 32");
  for (std::size_t i = 0; i < channels.size(); ++i) {
    const json& cj = channels[i];
    const std::string where = "channel " + std::to_string(i + 1);
    if (!cj.is_object()) Bad(where, "must be an object");
    // Channels are added in list order, so list entry i becomes channel i + 1, which is also the
    // number used in error messages.
    ChannelDescription& ch = dd.channels.emplace_back();
    ch.name = TextField(cj, "Name", where, 35);
    ch.function = static_cast<int>(Int(cj, "Function", where, 0, 255));
    ch.active = Int(cj, "Active", where, 0, 1) != 0;
    // The picture index is only checked to be non-negative here.
    ch.picture = static_cast<int>(Int(cj, "Picture", where, 0, 0x7FFFFFFF));
    const json& ranges = List(cj, "Ranges", where);
    if (ranges.size() > 255) Bad(where, "at most 255 ranges");
    for (std::size_t m = 0; m < ranges.size(); ++m) {
      const json& rj = ranges[m];
      const std::string rw = where + " range " + std::to_string(m + 1);
      if (!rj.is_object()) Bad(rw, "must be an object");
      RangeDescription& r = ch.ranges.emplace_back();
      r.name = TextField(rj, "Name", rw, 35);
      r.from = static_cast<int>(Int(rj, "From", rw, 0, 255));
      // When absent, To defaults to 255 and Value defaults to From: {"From": 10} gives a range
      // from 10 to 255 with value 10.
      r.to = static_cast<int>(Int(rj, "To", rw, 0, 255, 255));
      // To equal to From is accepted and gives a range holding a single value.
      if (r.to < r.from) Bad(rw, "To is below From");
      r.value = static_cast<int>(Int(rj, "Value", rw, 0, 255, r.from));
      r.picture = static_cast<int>(Int(rj, "Picture", rw, 0, 0x7FFFFFFF));
      r.isDefault = Int(rj, "Default", rw, 0, 1) != 0;
    }
  }
  for (const json& pj : List(desc, "Programs", "DESC")) {
    if (!pj.is_object()) Bad("Programs", "must be objects");
    ProgramDescription& pr = dd.programs.emplace_back();
    // Program numbers run from 0 to kMaxPrograms - 1.
    pr.number = static_cast<int>(Int(pj, "Program", "Programs", 0, kMaxPrograms - 1));
    const std::string where = "program " + std::to_string(pr.number);
    const json& steps = List(pj, "Steps", where);
    // At most kMaxSteps - 1 steps are accepted per program.
    if (steps.size() > static_cast<std::size_t>(kMaxSteps - 1)) Bad(where, "at most 999 steps");
    for (std::size_t s = 0; s < steps.size(); ++s) {
      const json& vals = steps[s];
      const std::string sw = where + " step " + std::to_string(s + 1);
      // A step may list fewer than kDeviceChannels values; it is stored with only the values
      // given.
      if (!vals.is_array() || vals.size() > static_cast<std::size_t>(kDeviceChannels)) Bad(sw, "must list at most 32 values");
      std::vector<std::uint8_t>& step = pr.steps.emplace_back();
      for (const json& v : vals) {
        // Each value is range-checked as a signed integer before get<u8>, so the narrowing
        // conversion cannot wrap; 256 or -1 is refused instead.
        if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 255) Bad(sw, "values must be 0..255");
        step.push_back(v.get<u8>());
      }
    }
  }
  // BuildDevice returns an empty string on success; any other result is reported as a usage error,
  // and d is filled only by BuildDevice.
  if (const std::string error = BuildDevice(dd, d); !error.empty()) throw UsageError{error};
}

// A failed write becomes a runtime_error carrying the writer's message.
void Save(const std::string& out, const DeviceDefinition& d) {
  const DeviceSaveResult r = WriteDeviceFile(out, d);
  if (!r.ok) throw std::runtime_error(r.error);
}

int RunDevice(const Args& args) {
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    std::cout << kHelp;
    // With no verb the help is printed and the run returns 2; an explicit --help or -h returns 0.
    return args.empty() ? 2 : 0;
  }
  const std::string& verb = args[0];
  if (verb == "dump") {
    if (args.size() != 2) throw UsageError{"dump expects FILE (see --help)"};
    // The dump is printed compactly on a single line.
    std::cout << Dump(*Load(args[1])).dump() << "\n";
    return 0;
  }
  if (verb == "copy") {
    if (args.size() != 3) throw UsageError{"copy expects IN OUT (see --help)"};
    Save(args[2], *Load(args[1]));
    return 0;
  }
  if (verb == "new") {
    std::string desc, out;
    // -o takes the next argument as OUT; the first argument not starting with '-' is DESC. A
    // second positional argument, an unknown flag or a trailing -o with no value gives the usage
    // error.
    for (std::size_t i = 1; i < args.size(); ++i) {
      if (args[i] == "-o" && i + 1 < args.size()) {
        out = args[++i];
      } else if (desc.empty() && !args[i].empty() && args[i][0] != '-') {
        desc = args[i];
      } else {
        throw UsageError{"new expects DESC.json -o OUT.VTDJ (see --help)"};
      }
    }
    if (desc.empty() || out.empty()) throw UsageError{"new expects DESC.json -o OUT.VTDJ (see --help)"};
    std::ifstream in(desc);
    if (!in) throw UsageError{"cannot open " + desc};
    json j;
    try {
      in >> j;
    } catch (const json::exception& e) {
      // A JSON parse error is turned into a usage error that carries the parser's message.
      throw UsageError{desc + " is not valid JSON: " + e.what()};
    }
    auto d = std::make_unique<DeviceDefinition>();
    // For a bare "desc.json", parent_path is empty, so picture names resolve relative to the
    // current directory.
    Build(j, std::filesystem::path(desc).parent_path(), *d);
    Save(out, *d);
    return 0;
  }
  // Everything after "import-qxf" is passed on unchanged, and RunImportQxf does its own argument
  // parsing.
  if (verb == "import-qxf") return RunImportQxf(Args(args.begin() + 1, args.end()));
  throw UsageError{"unknown verb '" + verb + "' (see --help)"};
}

// Registers RunDevice under the name "device".
const Register reg("device", "dump, copy or build device files (.VTDJ)", RunDevice);

}  // namespace
}  // namespace vdjtool
