// The program editor's message table.
#include "editor/editor_texts.h"

namespace vdj {

namespace {
// Texts kept byte for byte, typing slips included: users and translations know them so.
constexpr EditorText kTexts[] = {
    {EditorTextId::IDS_3, "should the device data be stored?", "Sollen die Gerätedaten gespeichert werden?", EditorBox::YesNo},
    {EditorTextId::IDS_4, "programme remove?", "Prgoramm löschen?", EditorBox::YesNo},
    {EditorTextId::IDS_5, "no programme in the memory", "kein Programm im Speicher", EditorBox::YesOnly},
    {EditorTextId::IDS_6, "available programme headline?", "vorhandenes Programm überschreiben?", EditorBox::YesNo},
    {EditorTextId::IDS_7, "program memory is full", "Programmspeicher ist voll !!!", EditorBox::YesOnly},
    {EditorTextId::IDS_8, "device  delete?", "Gerät löschen?", EditorBox::YesNo},
    {EditorTextId::IDS_9, "program not found, anew Put in ?  ", "Kein Programm vorhanden, neu Anlegen?", EditorBox::YesNo},
    {EditorTextId::IDS_10, "too many variables -> Exit", "Datenbloch zu gross -> beenden ", EditorBox::Error},
    {EditorTextId::FileNotFound, "file not found", "Datei nicht gefunden", EditorBox::Fault},
    {EditorTextId::OutsideProgramFolder, "the device file must lie inside the program folder",
     "die Gerätedatei muss im Programmordner liegen", EditorBox::Fault},
    {EditorTextId::SaveFailed, "the device file could not be written", "die Gerätedatei konnte nicht geschrieben werden",
     EditorBox::Fault},
    {EditorTextId::NameNotStorable,
     "the file name holds characters the show files cannot store (only Windows-1252 characters are possible)",
     "der Dateiname enthält Zeichen, die die Showdateien nicht speichern können (nur Windows-1252-Zeichen sind möglich)",
     EditorBox::Fault},
    {EditorTextId::DeviceFileRefused, "", "", EditorBox::Fault},
};
}  // namespace

// Scans the table in order and returns the entry whose id matches; each id appears once in the
// table, so the first match is the only one. An id with no entry gets the first entry, the
// store-device question, rather than failing.
const EditorText& EditorMessage(EditorTextId id) {
  // A plain linear search is enough for a table of thirteen entries.
  for (const EditorText& t : kTexts)
    if (t.id == id) return t;
  return kTexts[0];
}

// Only Language::German selects the German column; every other value gets the English one.
const char* EditorMessageText(EditorTextId id, Language lang) {
  const EditorText& t = EditorMessage(id);
  // The returned pointer refers to a string literal in the static table, so it stays valid for the
  // whole run and must not be freed.
  return lang == Language::German ? t.german : t.english;
}

}  // namespace vdj
