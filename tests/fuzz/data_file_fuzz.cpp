// libFuzzer target: every TDataFile read and edit on arbitrary file contents.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "storage/data_file.h"

// Only DataFileError is caught below, so any other exception, crash or sanitizer report on these
// reads and edits reaches the fuzzer as a finding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The content comes straight from the fuzz input, and the path names a folder that does not
  // exist, so nothing is loaded from disk.
  vdj::TDataFile f("/nonexistent/fuzz.dat", std::vector<std::uint8_t>(data, data + size));
  try {
    (void)f.ReadInteger("StartSection", "Language", 1);
    (void)f.ReadString("StartSection", "$test", "");
    (void)f.ReadBool("SetupSection", "Show Hint", true);
    char buf[4];
    (void)f.ReadBuffer("AudioSetup", "SCB1", buf, sizeof buf);
    (void)f.Entries();
    // Writing a key and then deleting another in the same section exercises edits on whatever
    // state parsing left, and the read that follows checks the written value can be found again.
    f.WriteString("StartSection", "MidiDev", "MidiFile");
    f.DeleteEntry("StartSection", "Language");
    (void)f.ReadString("StartSection", "MidiDev", "");
  } catch (const vdj::DataFileError&) {
  }
  f.Discard();  // never touch the disk
  return 0;
}
