// Message texts of the program editor in English and German, as data.
#pragma once

namespace vdj {

enum class Language { English, German };

enum class EditorTextId {
  IDS_3,   // store the device?
  IDS_4,   // delete program(s)?
  IDS_5,   // nothing to copy
  IDS_6,   // overwrite the program?
  IDS_7,   // program full
  IDS_8,   // delete the device?
  IDS_9,   // empty program: take the clipboard?
  IDS_10,  // append too long
  FileNotFound,
  OutsideProgramFolder,
  SaveFailed,
  NameNotStorable,  // the file name has no Windows-1252 form
  DeviceFileRefused,  // no text of its own: the reader's message is shown as it is
};

// Error: error icon with only "Abort"; Fault: error icon with "OK"; Info: information icon with "OK".
enum class EditorBox { YesNo, YesOnly, Error, Info, Fault };

struct EditorText {
  EditorTextId id;
  const char* english;
  const char* german;
  EditorBox box;
};

const EditorText& EditorMessage(EditorTextId id);
const char* EditorMessageText(EditorTextId id, Language lang);

}  // namespace vdj
