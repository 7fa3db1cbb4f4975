<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>VeltranoDJ</name>
    <message>
        <source>!!! no audio inputs available !!!</source>
        <translation>!!! keine Audio-Eingänge vorhanden !!!</translation>
    </message>
    <message>
        <source>%1 channel(s)</source>
        <translation>%1 Kanal/Kanäle</translation>
    </message>
    <message>
        <source>1 channel(s)</source>
        <translation>1 Kanal/Kanäle</translation>
    </message>
    <message>
        <source>1. Group</source>
        <translation>1. Gruppe</translation>
    </message>
    <message>
        <source>1. group</source>
        <translation>Gruppe 1</translation>
    </message>
    <message>
        <source>2 channel(s)</source>
        <translation>2 Kanal/Kanäle</translation>
    </message>
    <message>
        <source>2. Group</source>
        <translation>2. Gruppe</translation>
    </message>
    <message>
        <source>2. group</source>
        <translation>Gruppe 2</translation>
    </message>
    <message>
        <source>3 channel(s)</source>
        <translation>3 Kanal/Kanäle</translation>
    </message>
    <message>
        <source>3. Group</source>
        <translation>3. Gruppe</translation>
    </message>
    <message>
        <source>3. group</source>
        <translation>Gruppe 3</translation>
    </message>
    <message>
        <source>3D Visualizer folder</source>
        <translation>3D-Visualizer-Ordner</translation>
    </message>
    <message>
        <source>3D visualiser</source>
        <translation>3D-Visualizer</translation>
    </message>
    <message>
        <source>3D visualiser (not found)</source>
        <translation>3D-Visualizer (nicht gefunden)</translation>
    </message>
    <message>
        <source>3D visualiser connected</source>
        <translation>3D-Visualizer verbunden</translation>
    </message>
    <message>
        <source>4 channel(s)</source>
        <translation>4 Kanal/Kanäle</translation>
    </message>
    <message>
        <source>4.     free</source>
        <translation>4.     frei</translation>
    </message>
    <message>
        <source>5 channel(s)</source>
        <translation>5 Kanal/Kanäle</translation>
    </message>
    <message>
        <source>AUDIO
IN</source>
        <translation>AUDIO
EIN</translation>
    </message>
    <message>
        <source>All Clock Sync</source>
        <translation>Alle sync.</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Ton</translation>
    </message>
    <message>
        <source>Audio Analysis</source>
        <translation>Audio-Analyse</translation>
    </message>
    <message>
        <source>Audio-Analyser</source>
        <translation>Audio-Analysator</translation>
    </message>
    <message>
        <source>Auto Beat</source>
        <translation>Auto-Beat</translation>
    </message>
    <message>
        <source>Auto Time</source>
        <translation>Auto-Zeit</translation>
    </message>
    <message>
        <source>Beat-In</source>
        <translation>Beat-Eingang</translation>
    </message>
    <message>
        <source>Black</source>
        <translation>Schwarz</translation>
    </message>
    <message>
        <source>Blend Time</source>
        <translation>Überblendzeit</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blau</translation>
    </message>
    <message>
        <source>Brown</source>
        <translation>Braun</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Channel 1</source>
        <translation>Kanal 1</translation>
    </message>
    <message>
        <source>Channel F A S T Mode</source>
        <translation>Kanal S C H N E L L Modus</translation>
    </message>
    <message>
        <source>Channel Overview</source>
        <translation>Kanalübersicht</translation>
    </message>
    <message>
        <source>Channel slow Mode:</source>
        <translation>Kanal langsamer Modus:</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Farbe</translation>
    </message>
    <message>
        <source>Color Panel</source>
        <translation>Farbfeld</translation>
    </message>
    <message>
        <source>Colour order</source>
        <translation>Farbreihenfolge</translation>
    </message>
    <message>
        <source>Create a new project there?</source>
        <translation>Dort eine neue Anlage anlegen?</translation>
    </message>
    <message>
        <source>DMX output channel of the slider</source>
        <translation>DMX-Ausgabekanal des Schiebers</translation>
    </message>
    <message>
        <source>DMX value of Address Copy</source>
        <translation>DMX-Wert der Adresskopie</translation>
    </message>
    <message>
        <source>DMX-Address</source>
        <translation>DMX-Adresse</translation>
    </message>
    <message>
        <source>DMX-Output Value:</source>
        <translation>DMX-Ausgabewert:</translation>
    </message>
    <message>
        <source>DMX-address</source>
        <translation>DMX-Adressierung</translation>
    </message>
    <message>
        <source>Default Value:</source>
        <translation>Standardwert:</translation>
    </message>
    <message>
        <source>Del</source>
        <translation>Lösch</translation>
    </message>
    <message>
        <source>Device-Editor</source>
        <translation>Geräte-Editor</translation>
    </message>
    <message>
        <source>Dimmer Profiles</source>
        <translation>Dimmerprofile</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Runter</translation>
    </message>
    <message>
        <source>equipment range 17-32</source>
        <translation>Gerätebereich 17-32</translation>
    </message>
    <message>
        <source>EXIT</source>
        <translation>ENDE</translation>
    </message>
    <message>
        <source>End</source>
        <translation>Ende</translation>
    </message>
    <message>
        <source>English</source>
        <translation>Englisch</translation>
    </message>
    <message>
        <source>Error - Try again</source>
        <translation>Fehler - nochmal versuchen</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Exit without saving</source>
        <translation>Beenden ohne zu speichern</translation>
    </message>
    <message>
        <source>Fade</source>
        <translation>Blende</translation>
    </message>
    <message>
        <source>Fader</source>
        <translation>Regler</translation>
    </message>
    <message>
        <source>Fast Mode</source>
        <translation>Schnell</translation>
    </message>
    <message>
        <source>Fixture library...</source>
        <translation>Bibliothek...</translation>
    </message>
    <message>
        <source>New device...</source>
        <translation>Neues Gerät...</translation>
    </message>
    <message>
        <source>Build a device from the open fixture library and load it into this slot</source>
        <translation>Ein Gerät aus der offenen Gerätebibliothek bauen und in diesen Platz laden</translation>
    </message>
    <message>
        <source>New device</source>
        <translation>Neues Gerät</translation>
    </message>
    <message>
        <source>e.g. My LED PAR</source>
        <translation>z. B. Mein LED-PAR</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Channels (at most 32)</source>
        <translation>Kanäle (höchstens 32)</translation>
    </message>
    <message>
        <source>DMX address</source>
        <translation>DMX-Adresse</translation>
    </message>
    <message>
        <source>first free channels</source>
        <translation>erste freie Kanäle</translation>
    </message>
    <message>
        <source>no free channels left for this device</source>
        <translation>für dieses Gerät sind keine Kanäle mehr frei</translation>
    </message>
    <message>
        <source>Function</source>
        <translation>Funktion</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Vorgabe</translation>
    </message>
    <message>
        <source>Glide</source>
        <translation>Gleiten</translation>
    </message>
    <message>
        <source>Glide: the channel moves smoothly to each new value while &quot;Blend Time&quot; is on</source>
        <translation>Gleiten: der Kanal geht weich zu jedem neuen Wert, solange &quot;Blend Time&quot; an ist</translation>
    </message>
    <message>
        <source>Create and load</source>
        <translation>Anlegen und laden</translation>
    </message>
    <message>
        <source>Channel %1</source>
        <translation>Kanal %1</translation>
    </message>
    <message>
        <source>Give the device a name.</source>
        <translation>Bitte dem Gerät einen Namen geben.</translation>
    </message>
    <message>
        <source>%1 exists. Replace it?</source>
        <translation>%1 gibt es schon. Ersetzen?</translation>
    </message>
    <message>
        <source>The device file could not be written: %1</source>
        <translation>Die Gerätedatei konnte nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>none</source>
        <translation>keine</translation>
    </message>
    <message>
        <source>Tilt (horizontal, X)</source>
        <translation>Tilt (waagrecht, X)</translation>
    </message>
    <message>
        <source>Pan (vertical, Y)</source>
        <translation>Pan (senkrecht, Y)</translation>
    </message>
    <message>
        <source>Tilt fine</source>
        <translation>Tilt fein</translation>
    </message>
    <message>
        <source>Pan fine</source>
        <translation>Pan fein</translation>
    </message>
    <message>
        <source>Dimmer</source>
        <translation>Dimmer</translation>
    </message>
    <message>
        <source>Strobe</source>
        <translation>Stroboskop</translation>
    </message>
    <message>
        <source>Shutter</source>
        <translation>Shutter</translation>
    </message>
    <message>
        <source>Gobo</source>
        <translation>Gobo</translation>
    </message>
    <message>
        <source>Colour wheel</source>
        <translation>Farbrad</translation>
    </message>
    <message>
        <source>Colour group %1 %2</source>
        <translation>Farbgruppe %1 %2</translation>
    </message>
    <message>
        <source>Fixture library</source>
        <translation>Gerätebibliothek</translation>
    </message>
    <message>
        <source>Search maker, model or mode</source>
        <translation>Hersteller, Modell oder Modus suchen</translation>
    </message>
    <message>
        <source>Own folder...</source>
        <translation>Eigener Ordner...</translation>
    </message>
    <message>
        <source>A folder with .qxf files of your own, searched as well</source>
        <translation>Ein Ordner mit eigenen .qxf-Dateien, der mit durchsucht wird</translation>
    </message>
    <message>
        <source>Own fixture folder</source>
        <translation>Eigener Geräteordner</translation>
    </message>
    <message>
        <source>Maker</source>
        <translation>Hersteller</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>Modell</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Modus</translation>
    </message>
    <message>
        <source>Channels</source>
        <translation>Kanäle</translation>
    </message>
    <message>
        <source>Ch</source>
        <translation>Kn</translation>
    </message>
    <message>
        <source>Fixture channel</source>
        <translation>Kanal der Vorlage</translation>
    </message>
    <message>
        <source>Function here</source>
        <translation>Funktion hier</translation>
    </message>
    <message>
        <source>DMX address </source>
        <translation>DMX-Adresse </translation>
    </message>
    <message>
        <source>Load into slot %1</source>
        <translation>In Platz %1 laden</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>No fixture definitions found in %1.
The open fixture library comes with the Debian package qlcplus-data: sudo apt install qlcplus-data (it puts them into %2). You can also choose a folder of your own .qxf files with &quot;Own folder...&quot;.</source>
        <translation>Keine Gerätevorlagen in %1 gefunden.
Die offene Gerätebibliothek kommt mit dem Debian-Paket qlcplus-data: sudo apt install qlcplus-data (es legt sie nach %2). Mit &quot;Eigener Ordner...&quot; kann auch ein Ordner mit eigenen .qxf-Dateien gewählt werden.</translation>
    </message>
    <message>
        <source>%1 fixture files, %2 read again, %3 unreadable</source>
        <translation>%1 Vorlagendateien, %2 neu gelesen, %3 unlesbar</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>plain channel</source>
        <translation>einfacher Kanal</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>ja</translation>
    </message>
    <message>
        <source>%1 (%2): %3 channels, %4 without a function code here.</source>
        <translation>%1 (%2): %3 Kanäle, %4 davon ohne Funktionscode.</translation>
    </message>
    <message>
        <source>Left out: %1</source>
        <translation>Weggelassen: %1</translation>
    </message>
    <message>
        <source>Stopped, this device may still send light: check its defaults.</source>
        <translation>Ausgeschaltet kann dieses Gerät noch Licht geben: bitte die Vorgaben prüfen.</translation>
    </message>
    <message>
        <source>%1 exists (with the programs stored in it). Replace it?</source>
        <translation>%1 gibt es schon (mit den darin gespeicherten Programmen). Ersetzen?</translation>
    </message>
    <message>
        <source>This mode has %1 channels; a device holds at most 32.</source>
        <translation>Dieser Modus hat %1 Kanäle; ein Gerät hat höchstens 32.</translation>
    </message>
    <message>
        <source>The largest mode that fits is &quot;%1&quot; (%2 channels).</source>
        <translation>Der größte Modus, der passt, ist &quot;%1&quot; (%2 Kanäle).</translation>
    </message>
    <message>
        <source>No mode of this fixture fits.</source>
        <translation>Kein Modus dieser Vorlage passt.</translation>
    </message>
    <message>
        <source>This file cannot be read as a fixture definition: %1</source>
        <translation>Diese Datei lässt sich nicht als Gerätevorlage lesen: %1</translation>
    </message>
    <message>
        <source>Flash</source>
        <translation>Blitz</translation>
    </message>
    <message>
        <source>Flash Timer</source>
        <translation>Blitz-Timer</translation>
    </message>
    <message>
        <source>Fog Control</source>
        <translation>Nebelsteuerung</translation>
    </message>
    <message>
        <source>Fogger Flash</source>
        <translation>Nebelstoß</translation>
    </message>
    <message>
        <source>Function:</source>
        <translation>Funktion:</translation>
    </message>
    <message>
        <source>German</source>
        <translation>Deutsch</translation>
    </message>
    <message>
        <source>Go</source>
        <translation>Los</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Gruppe</translation>
    </message>
    <message>
        <source>Group 1 ON/OFF</source>
        <translation>Gruppe 1 EIN/AUS</translation>
    </message>
    <message>
        <source>Group 2 ON/OFF</source>
        <translation>Gruppe 2 EIN/AUS</translation>
    </message>
    <message>
        <source>Group 3 ON/OFF</source>
        <translation>Gruppe 3 EIN/AUS</translation>
    </message>
    <message>
        <source>Group:</source>
        <translation>Gruppe:</translation>
    </message>
    <message>
        <source>HELP</source>
        <translation>HILFE</translation>
    </message>
    <message>
        <source>LED / analog Par's</source>
        <translation>LED / analoge Pars</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Links</translation>
    </message>
    <message>
        <source>left key -&gt; shiftsSam</source>
        <translation>linke Taste -&gt; SAM verschieben</translation>
    </message>
    <message>
        <source>MIDI - Control</source>
        <translation>MIDI - Steuerung</translation>
    </message>
    <message>
        <source>MIDI device:</source>
        <translation>MIDI-Gerät:</translation>
    </message>
    <message>
        <source>MIDI value scan</source>
        <translation>MIDI-Wert einlesen</translation>
    </message>
    <message>
        <source>MIDI value test</source>
        <translation>MIDI-Wert testen</translation>
    </message>
    <message>
        <source>MIDI value:</source>
        <translation>MIDI-Wert:</translation>
    </message>
    <message>
        <source>Main Control</source>
        <translation>Hauptsteuerung</translation>
    </message>
    <message>
        <source>Master-Fader</source>
        <translation>Master-Regler</translation>
    </message>
    <message>
        <source>Memory</source>
        <translation>Speicher</translation>
    </message>
    <message>
        <source>Memory Bank</source>
        <translation>Speicherbank</translation>
    </message>
    <message>
        <source>Midi Control</source>
        <translation>MIDI-Steuerung</translation>
    </message>
    <message>
        <source>Mirror Off</source>
        <translation>Spiegel aus</translation>
    </message>
    <message>
        <source>Mirror On</source>
        <translation>Spiegel ein</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>Verschieben</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>No program is set up to show %1.</source>
        <translation>Kein Programm eingerichtet, um %1 anzuzeigen.</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>AUS</translation>
    </message>
    <message>
        <source>On</source>
        <translation>Ein</translation>
    </message>
    <message>
        <source>ON/OFF</source>
        <translation>EIN/AUS</translation>
    </message>
    <message>
        <source>follow the music</source>
        <translation>der Musik folgen</translation>
    </message>
    <message>
        <source>every group and running device steps on the beat of the music; audio on</source>
        <translation>alle Gruppen und laufenden Geräte schalten im Takt der Musik weiter; Audio an</translation>
    </message>
    <message>
        <source>no group</source>
        <translation>keine Gruppe</translation>
    </message>
    <message>
        <source>groups</source>
        <translation>Gruppen</translation>
    </message>
    <message>
        <source>the groups that step on the music now</source>
        <translation>die Gruppen, die jetzt im Takt der Musik schalten</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Aus</translation>
    </message>
    <message>
        <source>Off Value</source>
        <translation>Aus-Wert</translation>
    </message>
    <message>
        <source>On Value</source>
        <translation>Ein-Wert</translation>
    </message>
    <message>
        <source>Option</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Output plug-in</source>
        <translation>Ausgabe-Plug-in</translation>
    </message>
    <message>
        <source>Paint</source>
        <translation>Malen</translation>
    </message>
    <message>
        <source>Palette</source>
        <translation>Palette</translation>
    </message>
    <message>
        <source>Pictures (*.bmp *.png *.jpg *.jpeg)</source>
        <translation>Bilder (*.bmp *.png *.jpg *.jpeg)</translation>
    </message>
    <message>
        <source>pressing me</source>
        <translation>drücken</translation>
    </message>
    <message>
        <source>printable manual (PDF)</source>
        <translation>Handbuch zum Drucken (PDF)</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>Programm</translation>
    </message>
    <message>
        <source>Program 1</source>
        <translation>Programm 1</translation>
    </message>
    <message>
        <source>Program 10</source>
        <translation>Programm 10</translation>
    </message>
    <message>
        <source>Program 11</source>
        <translation>Programm 11</translation>
    </message>
    <message>
        <source>Program 12</source>
        <translation>Programm 12</translation>
    </message>
    <message>
        <source>Program 13</source>
        <translation>Programm 13</translation>
    </message>
    <message>
        <source>Program 14</source>
        <translation>Programm 14</translation>
    </message>
    <message>
        <source>Program 15</source>
        <translation>Programm 15</translation>
    </message>
    <message>
        <source>Program 16</source>
        <translation>Programm 16</translation>
    </message>
    <message>
        <source>Program 2</source>
        <translation>Programm 2</translation>
    </message>
    <message>
        <source>Program 3</source>
        <translation>Programm 3</translation>
    </message>
    <message>
        <source>Program 4</source>
        <translation>Programm 4</translation>
    </message>
    <message>
        <source>Program 5</source>
        <translation>Programm 5</translation>
    </message>
    <message>
        <source>Program 6</source>
        <translation>Programm 6</translation>
    </message>
    <message>
        <source>Program 7</source>
        <translation>Programm 7</translation>
    </message>
    <message>
        <source>Program 8</source>
        <translation>Programm 8</translation>
    </message>
    <message>
        <source>Program 9</source>
        <translation>Programm 9</translation>
    </message>
    <message>
        <source>Program visible/invisible</source>
        <translation>Programm sichtbar/unsichtbar</translation>
    </message>
    <message>
        <source>Project not saved</source>
        <translation>Projekt nicht gespeichert</translation>
    </message>
    <message>
        <source>right key-&gt; show Windows</source>
        <translation>rechte Taste -&gt; Fenster zeigen</translation>
    </message>
    <message>
        <source>RUN</source>
        <translation>START</translation>
    </message>
    <message>
        <source>Random Value MIN/MAX</source>
        <translation>Zufallswert MIN/MAX</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rot</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Rechts</translation>
    </message>
    <message>
        <source>Run Light Editor</source>
        <translation>Lauflicht-Editor</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>Läuft</translation>
    </message>
    <message>
        <source>SAM run</source>
        <translation>SAM an</translation>
    </message>
    <message>
        <source>Slow Mode</source>
        <translation>Langsam</translation>
    </message>
    <message>
        <source>STANDBY</source>
        <translation>BEREITSCHAFT</translation>
    </message>
    <message>
        <source>Save elsewhere...</source>
        <translation>Woanders speichern...</translation>
    </message>
    <message>
        <source>Save the project in</source>
        <translation>Projekt speichern in</translation>
    </message>
    <message>
        <source>Sel</source>
        <translation>Ausw.</translation>
    </message>
    <message>
        <source>Select a directory</source>
        <translation>Ordner wählen</translation>
    </message>
    <message>
        <source>Set Program</source>
        <translation>Programm setzen</translation>
    </message>
    <message>
        <source>Setup</source>
        <translation>Einrichtung</translation>
    </message>
    <message>
        <source>Show Text</source>
        <translation>Text anzeigen</translation>
    </message>
    <message>
        <source>Silver</source>
        <translation>Silber</translation>
    </message>
    <message>
        <source>Slider 1
pressing me</source>
        <translation>Schieber 1
drück mich</translation>
    </message>
    <message>
        <source>Slider 10
pressing me</source>
        <translation>Schieber 10
drück mich</translation>
    </message>
    <message>
        <source>Slider 11
pressing me</source>
        <translation>Schieber 11
drück mich</translation>
    </message>
    <message>
        <source>Slider 12
pressing me</source>
        <translation>Schieber 12
drück mich</translation>
    </message>
    <message>
        <source>Slider 13
pressing me</source>
        <translation>Schieber 13
drück mich</translation>
    </message>
    <message>
        <source>Slider 14
pressing me</source>
        <translation>Schieber 14
drück mich</translation>
    </message>
    <message>
        <source>Slider 15
pressing me</source>
        <translation>Schieber 15
drück mich</translation>
    </message>
    <message>
        <source>Slider 16
pressing me</source>
        <translation>Schieber 16
drück mich</translation>
    </message>
    <message>
        <source>Slider 17
pressing me</source>
        <translation>Schieber 17
drück mich</translation>
    </message>
    <message>
        <source>Slider 18
pressing me</source>
        <translation>Schieber 18
drück mich</translation>
    </message>
    <message>
        <source>Slider 19
pressing me</source>
        <translation>Schieber 19
drück mich</translation>
    </message>
    <message>
        <source>Slider 2
pressing me</source>
        <translation>Schieber 2
drück mich</translation>
    </message>
    <message>
        <source>Slider 20
pressing me</source>
        <translation>Schieber 20
drück mich</translation>
    </message>
    <message>
        <source>Slider 21
pressing me</source>
        <translation>Schieber 21
drück mich</translation>
    </message>
    <message>
        <source>Slider 22
pressing me</source>
        <translation>Schieber 22
drück mich</translation>
    </message>
    <message>
        <source>Slider 23
pressing me</source>
        <translation>Schieber 23
drück mich</translation>
    </message>
    <message>
        <source>Slider 24
pressing me</source>
        <translation>Schieber 24
drück mich</translation>
    </message>
    <message>
        <source>Slider 3
pressing me</source>
        <translation>Schieber 3
drück mich</translation>
    </message>
    <message>
        <source>Slider 4
pressing me</source>
        <translation>Schieber 4
drück mich</translation>
    </message>
    <message>
        <source>Slider 5
pressing me</source>
        <translation>Schieber 5
drück mich</translation>
    </message>
    <message>
        <source>Slider 6
pressing me</source>
        <translation>Schieber 6
drück mich</translation>
    </message>
    <message>
        <source>Slider 7
pressing me</source>
        <translation>Schieber 7
drück mich</translation>
    </message>
    <message>
        <source>Slider 8
pressing me</source>
        <translation>Schieber 8
drück mich</translation>
    </message>
    <message>
        <source>Slider 9
pressing me</source>
        <translation>Schieber 9
drück mich</translation>
    </message>
    <message>
        <source>Speed-Fader</source>
        <translation>Tempo-Regler</translation>
    </message>
    <message>
        <source>Stack</source>
        <translation>Stapel</translation>
    </message>
    <message>
        <source>Standby</source>
        <translation>Bereitschaft</translation>
    </message>
    <message>
        <source>Step</source>
        <translation>Schritt</translation>
    </message>
    <message>
        <source>Step Down</source>
        <translation>Schritt zurück</translation>
    </message>
    <message>
        <source>Step Up</source>
        <translation>Schritt vor</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Angehalten</translation>
    </message>
    <message>
        <source>Switch</source>
        <translation>Schalter</translation>
    </message>
    <message>
        <source>Switch 1</source>
        <translation>Schalter 1</translation>
    </message>
    <message>
        <source>Switch 2</source>
        <translation>Schalter 2</translation>
    </message>
    <message>
        <source>Switch 3</source>
        <translation>Schalter 3</translation>
    </message>
    <message>
        <source>Switch 4</source>
        <translation>Schalter 4</translation>
    </message>
    <message>
        <source>Switch Channel 1</source>
        <translation>Schaltkanal 1</translation>
    </message>
    <message>
        <source>Switch Channel 2</source>
        <translation>Schaltkanal 2</translation>
    </message>
    <message>
        <source>Switch Channel 3</source>
        <translation>Schaltkanal 3</translation>
    </message>
    <message>
        <source>Switch Channel 4</source>
        <translation>Schaltkanal 4</translation>
    </message>
    <message>
        <source>System default capture</source>
        <translation>Standard-Aufnahmequelle des Systems</translation>
    </message>
    <message>
        <source>Tab</source>
        <translation>Tipp</translation>
    </message>
    <message>
        <source>Tab Sync</source>
        <translation>Tipp Sync</translation>
    </message>
    <message>
        <source>Tab-Synchron</source>
        <translation>Tipp-Sync</translation>
    </message>
    <message>
        <source>The folder %1 holds no project.</source>
        <translation>Der Ordner %1 enthält keine Anlage.</translation>
    </message>
    <message>
        <source>The MIDI mapping could not be saved:</source>
        <translation>Die MIDI-Zuordnung konnte nicht gespeichert werden:</translation>
    </message>
    <message>
        <source>The manual %1 cannot be opened: the file was not found or no viewer is set up.</source>
        <translation>Das Handbuch %1 kann nicht geöffnet werden: Die Datei fehlt oder es ist kein Anzeigeprogramm eingerichtet.</translation>
    </message>
    <message>
        <source>The manual %1 was not found.</source>
        <translation>Das Handbuch %1 wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>The old files are unchanged.</source>
        <translation>Die alten Dateien sind unverändert.</translation>
    </message>
    <message>
        <source>The project could not be saved in the folder %1:</source>
        <translation>Das Projekt konnte im Ordner %1 nicht gespeichert werden:</translation>
    </message>
    <message>
        <source>The settings could not be saved:</source>
        <translation>Die Einstellungen konnten nicht gespeichert werden:</translation>
    </message>
    <message>
        <source>The updater %1 cannot be started.</source>
        <translation>Das Update-Programm %1 kann nicht gestartet werden.</translation>
    </message>
    <message>
        <source>This project folder names the update server %1. May VeltranoDJ ask it for new versions?</source>
        <translation>Dieser Projektordner nennt den Update-Server %1. Darf VeltranoDJ dort nach neuen Versionen fragen?</translation>
    </message>
    <message>
        <source>Timer OFF</source>
        <translation>Timer AUS</translation>
    </message>
    <message>
        <source>Timer ON</source>
        <translation>Timer EIN</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Erneut versuchen</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Hoch</translation>
    </message>
    <message>
        <source>Update available </source>
        <translation>Update verfügbar </translation>
    </message>
    <message>
        <source>Veltrano DJ manual</source>
        <translation>Veltrano DJ Handbuch</translation>
    </message>
    <message>
        <source>Visualiser</source>
        <translation>Visualisierung</translation>
    </message>
    <message>
        <source>Working</source>
        <translation>Arbeit</translation>
    </message>
    <message>
        <source>X-Axis</source>
        <translation>X-Achse</translation>
    </message>
    <message>
        <source>Y-Axis</source>
        <translation>Y-Achse</translation>
    </message>
    <message>
        <source>add step</source>
        <translation>Schritt anhängen</translation>
    </message>
    <message>
        <source>aktive Time</source>
        <translation>Arbeitszeit</translation>
    </message>
    <message>
        <source>amber</source>
        <translation>bernstein</translation>
    </message>
    <message>
        <source>audio control</source>
        <translation>Audiosteuerung</translation>
    </message>
    <message>
        <source>audio input</source>
        <translation>Audioeingang</translation>
    </message>
    <message>
        <source>auto level adjustment</source>
        <translation>automatische Pegelanpassung</translation>
    </message>
    <message>
        <source>auto level only while the band is above its lower line</source>
        <translation>Pegelanpassung nur, solange das Band über seiner unteren Linie liegt</translation>
    </message>
    <message>
        <source>band %1</source>
        <translation>Band %1</translation>
    </message>
    <message>
        <source>band 4</source>
        <translation>Band 4</translation>
    </message>
    <message>
        <source>band 5</source>
        <translation>Band 5</translation>
    </message>
    <message>
        <source>band 6</source>
        <translation>Band 6</translation>
    </message>
    <message>
        <source>band 7</source>
        <translation>Band 7</translation>
    </message>
    <message>
        <source>band edges back to their defaults</source>
        <translation>Bandgrenzen auf Standard zurück</translation>
    </message>
    <message>
        <source>black</source>
        <translation>schwarz</translation>
    </message>
    <message>
        <source>blue</source>
        <translation>blau</translation>
    </message>
    <message>
        <source>change Name</source>
        <translation>Namen ändern</translation>
    </message>
    <message>
        <source>circle/ellypse</source>
        <translation>Kreis/Ellipse</translation>
    </message>
    <message>
        <source>clear</source>
        <translation>löschen</translation>
    </message>
    <message>
        <source>click to change the band</source>
        <translation>klicken, um das Band zu ändern</translation>
    </message>
    <message>
        <source>close</source>
        <translation>schließen</translation>
    </message>
    <message>
        <source>color scheme controls</source>
        <translation>Farbschema der Bedienelemente</translation>
    </message>
    <message>
        <source>console function 1..120</source>
        <translation>Konsolenfunktion 1..120</translation>
    </message>
    <message>
        <source>copy</source>
        <translation>kopieren</translation>
    </message>
    <message>
        <source>copy step</source>
        <translation>Schritt kopieren</translation>
    </message>
    <message>
        <source>cosinus</source>
        <translation>Kosinus</translation>
    </message>
    <message>
        <source>cyan</source>
        <translation>türkis</translation>
    </message>
    <message>
        <source>dark Gray</source>
        <translation>Dunkelgrau</translation>
    </message>
    <message>
        <source>del all prog</source>
        <translation>alle Prog. löschen</translation>
    </message>
    <message>
        <source>del prog</source>
        <translation>Prog. löschen</translation>
    </message>
    <message>
        <source>delay time</source>
        <translation>Verzögerung</translation>
    </message>
    <message>
        <source>delete project</source>
        <translation>Projekt löschen</translation>
    </message>
    <message>
        <source>delete step</source>
        <translation>Schritt löschen</translation>
    </message>
    <message>
        <source>delete stored values</source>
        <translation>gespeicherte Werte löschen</translation>
    </message>
    <message>
        <source>device sync</source>
        <translation>Geräte sync.</translation>
    </message>
    <message>
        <source>devices synchronically starting</source>
        <translation>Geräte synchron starten</translation>
    </message>
    <message>
        <source>discard the edits: load the device file again</source>
        <translation>Änderungen verwerfen: Gerätedatei neu laden</translation>
    </message>
    <message>
        <source>display color</source>
        <translation>Displayfarbe</translation>
    </message>
    <message>
        <source>divider  1/1</source>
        <translation>Teiler  1/1</translation>
    </message>
    <message>
        <source>divider  1/12</source>
        <translation>Teiler  1/12</translation>
    </message>
    <message>
        <source>divider  1/16</source>
        <translation>Teiler  1/16</translation>
    </message>
    <message>
        <source>divider  1/2</source>
        <translation>Teiler  1/2</translation>
    </message>
    <message>
        <source>divider  1/4</source>
        <translation>Teiler  1/4</translation>
    </message>
    <message>
        <source>divider  1/8</source>
        <translation>Teiler  1/8</translation>
    </message>
    <message>
        <source>double click: clear the selected function's key</source>
        <translation>Doppelklick: Taste der gewählten Funktion löschen</translation>
    </message>
    <message>
        <source>double-exponential</source>
        <translation>doppelt exponentiell</translation>
    </message>
    <message>
        <source>drag &amp; drop to memory-key</source>
        <translation>auf eine Speichertaste ziehen</translation>
    </message>
    <message>
        <source>equipment range 1-16</source>
        <translation>Gerätebereich 1-16</translation>
    </message>
    <message>
        <source>exit</source>
        <translation>verlassen</translation>
    </message>
    <message>
        <source>exponentially</source>
        <translation>exponentiell</translation>
    </message>
    <message>
        <source>fader window</source>
        <translation>Reglerfenster</translation>
    </message>
    <message>
        <source>from</source>
        <translation>von</translation>
    </message>
    <message>
        <source>general</source>
        <translation>allgemein</translation>
    </message>
    <message>
        <source>gold</source>
        <translation>golden</translation>
    </message>
    <message>
        <source>green</source>
        <translation>grün</translation>
    </message>
    <message>
        <source>half a sine</source>
        <translation>halber Sinus</translation>
    </message>
    <message>
        <source>half a sine 50%</source>
        <translation>halber Sinus 50%</translation>
    </message>
    <message>
        <source>half a sine 75%</source>
        <translation>halber Sinus 75%</translation>
    </message>
    <message>
        <source>half sine 2x</source>
        <translation>halber Sinus 2x</translation>
    </message>
    <message>
        <source>half sine 4x</source>
        <translation>halber Sinus 4x</translation>
    </message>
    <message>
        <source>how clearly the tempo tracker hears a beat; below 40 % it keeps the last sure tempo</source>
        <translation>wie deutlich die Tempoerkennung einen Beat hört; unter 40 % behält sie das letzte sichere Tempo</translation>
    </message>
    <message>
        <source>input gain</source>
        <translation>Eingangsverstärkung</translation>
    </message>
    <message>
        <source>insert step</source>
        <translation>Schritt einfügen</translation>
    </message>
    <message>
        <source>interval Time</source>
        <translation>Pausenzeit</translation>
    </message>
    <message>
        <source>kaleidoscope aktiv</source>
        <translation>Kaleidoskop aktiv</translation>
    </message>
    <message>
        <source>language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>last black out restore</source>
        <translation>letzten Blackout wiederherstellen</translation>
    </message>
    <message>
        <source>left key chooses project / right key if project edits</source>
        <translation>linke Taste wählt Projekt / rechte Taste bearbeitet Projekt</translation>
    </message>
    <message>
        <source>level indicator slow</source>
        <translation>Pegelanzeige langsam</translation>
    </message>
    <message>
        <source>level recorder multiplier</source>
        <translation>Pegelschreiber-Faktor</translation>
    </message>
    <message>
        <source>lime</source>
        <translation>hellgrün</translation>
    </message>
    <message>
        <source>load</source>
        <translation>laden</translation>
    </message>
    <message>
        <source>load demo</source>
        <translation>Demo laden</translation>
    </message>
    <message>
        <source>load image</source>
        <translation>Bild laden</translation>
    </message>
    <message>
        <source>loop</source>
        <translation>Schleife</translation>
    </message>
    <message>
        <source>manual</source>
        <translation>Handbuch</translation>
    </message>
    <message>
        <source>min level</source>
        <translation>Mindestpegel</translation>
    </message>
    <message>
        <source>min:sec</source>
        <translation>min:s</translation>
    </message>
    <message>
        <source>mirror X</source>
        <translation>X spiegeln</translation>
    </message>
    <message>
        <source>mirror Y</source>
        <translation>Y spiegeln</translation>
    </message>
    <message>
        <source>move down</source>
        <translation>nach unten</translation>
    </message>
    <message>
        <source>move up</source>
        <translation>nach oben</translation>
    </message>
    <message>
        <source>new arrangement</source>
        <translation>neue Anordnung</translation>
    </message>
    <message>
        <source>overwrite step</source>
        <translation>Schritt überschreiben</translation>
    </message>
    <message>
        <source>paste</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>peak booster</source>
        <translation>Spitzenverstärker</translation>
    </message>
    <message>
        <source>peak delay</source>
        <translation>Spitzenpause</translation>
    </message>
    <message>
        <source>press Button for Audio-IN</source>
        <translation>Taste für Audio-Eingang drücken</translation>
    </message>
    <message>
        <source>press right button for popup</source>
        <translation>rechte Taste für das Menü</translation>
    </message>
    <message>
        <source>pressing button for audio analysis</source>
        <translation>Taste für die Audio-Analyse drücken</translation>
    </message>
    <message>
        <source>pressing button to perform change</source>
        <translation>Taste drücken, um zu ändern</translation>
    </message>
    <message>
        <source>program editor</source>
        <translation>Programmeditor</translation>
    </message>
    <message>
        <source>purple</source>
        <translation>violett</translation>
    </message>
    <message>
        <source>quarter sine</source>
        <translation>Viertelsinus</translation>
    </message>
    <message>
        <source>quarter sine neg.</source>
        <translation>Viertelsinus neg.</translation>
    </message>
    <message>
        <source>random</source>
        <translation>zufällig</translation>
    </message>
    <message>
        <source>red</source>
        <translation>rot</translation>
    </message>
    <message>
        <source>reload</source>
        <translation>neu laden</translation>
    </message>
    <message>
        <source>rename project</source>
        <translation>Projekt umbenennen</translation>
    </message>
    <message>
        <source>reverse</source>
        <translation>rückwärts</translation>
    </message>
    <message>
        <source>right button: fog set-up</source>
        <translation>rechte Taste: Nebel einrichten</translation>
    </message>
    <message>
        <source>right button: group set-up</source>
        <translation>rechte Taste: Gruppe einrichten</translation>
    </message>
    <message>
        <source>rotate 90°</source>
        <translation>90° drehen</translation>
    </message>
    <message>
        <source>save</source>
        <translation>speichern</translation>
    </message>
    <message>
        <source>save and exit project?</source>
        <translation>Projekt speichern und beenden?</translation>
    </message>
    <message>
        <source>save settings and exit</source>
        <translation>Einstellungen speichern und beenden</translation>
    </message>
    <message>
        <source>select background picture</source>
        <translation>Hintergrundbild wählen</translation>
    </message>
    <message>
        <source>select enxternal project</source>
        <translation>externes Projekt wählen</translation>
    </message>
    <message>
        <source>select to shift</source>
        <translation>zum Verschieben wählen</translation>
    </message>
    <message>
        <source>selected point one place earlier</source>
        <translation>gewählten Punkt eine Stelle früher</translation>
    </message>
    <message>
        <source>selected point one place later</source>
        <translation>gewählten Punkt eine Stelle später</translation>
    </message>
    <message>
        <source>set device default or to zero</source>
        <translation>Geräte auf Standard oder null setzen</translation>
    </message>
    <message>
        <source>set show Color</source>
        <translation>Showfarbe setzen</translation>
    </message>
    <message>
        <source>setup pages</source>
        <translation>Einrichtungsseiten</translation>
    </message>
    <message>
        <source>shift to</source>
        <translation>verschieben nach</translation>
    </message>
    <message>
        <source>show starts in OFF mode</source>
        <translation>Show startet im AUS-Modus</translation>
    </message>
    <message>
        <source>show time</source>
        <translation>Anzeigedauer</translation>
    </message>
    <message>
        <source>show tool info</source>
        <translation>Tooltips anzeigen</translation>
    </message>
    <message>
        <source>silver</source>
        <translation>silber</translation>
    </message>
    <message>
        <source>sine 2x</source>
        <translation>Sinus 2x</translation>
    </message>
    <message>
        <source>sine 4x</source>
        <translation>Sinus 4x</translation>
    </message>
    <message>
        <source>sinus</source>
        <translation>Sinus</translation>
    </message>
    <message>
        <source>sinus largely</source>
        <translation>Sinus groß</translation>
    </message>
    <message>
        <source>sinus small</source>
        <translation>Sinus klein</translation>
    </message>
    <message>
        <source>slide control button</source>
        <translation>Schieberknopf</translation>
    </message>
    <message>
        <source>steel</source>
        <translation>stahl</translation>
    </message>
    <message>
        <source>step new</source>
        <translation>Schritt neu</translation>
    </message>
    <message>
        <source>strips to following steps</source>
        <translation>Streifen auf folgende Schritte</translation>
    </message>
    <message>
        <source>strobe  50%</source>
        <translation>Stroboskop  50%</translation>
    </message>
    <message>
        <source>strobe  75%</source>
        <translation>Stroboskop  75%</translation>
    </message>
    <message>
        <source>swing cos</source>
        <translation>Pendel cos</translation>
    </message>
    <message>
        <source>swing xin</source>
        <translation>Pendel sin</translation>
    </message>
    <message>
        <source>switch</source>
        <translation>schalten</translation>
    </message>
    <message>
        <source>switch remain active in standby</source>
        <translation>Schalter bleiben in Bereitschaft aktiv</translation>
    </message>
    <message>
        <source>take the default value</source>
        <translation>Standardwert übernehmen</translation>
    </message>
    <message>
        <source>tempo found by the tempo tracker</source>
        <translation>von der Tempoerkennung gefundenes Tempo</translation>
    </message>
    <message>
        <source>tempo tracker</source>
        <translation>Tempoerkennung</translation>
    </message>
    <message>
        <source>ticked: the tempo tracker drives the audio tempo; otherwise the average of the beat intervals</source>
        <translation>angekreuzt: die Tempoerkennung bestimmt das Audio-Tempo, sonst der Mittelwert der Beat-Abstände</translation>
    </message>
    <message>
        <source>time window</source>
        <translation>Zeitfenster</translation>
    </message>
    <message>
        <source>to</source>
        <translation>bis</translation>
    </message>
    <message>
        <source>to append</source>
        <translation>anhängen</translation>
    </message>
    <message>
        <source>to insert</source>
        <translation>einfügen</translation>
    </message>
    <message>
        <source>white</source>
        <translation>weiß</translation>
    </message>
    <message>
        <source>window position notice</source>
        <translation>Fensterposition merken</translation>
    </message>
    <message>
        <source>window to the top left corner</source>
        <translation>Fenster in die linke obere Ecke</translation>
    </message>
    <message>
        <source>windows without title bar</source>
        <translation>Fenster ohne Titelleiste</translation>
    </message>
    <message>
        <source>yellow</source>
        <translation>gelb</translation>
    </message>
    <message>
        <source>◀ drag the display onto a key to store</source>
        <translation>◀ Anzeige zum Speichern auf eine Taste ziehen</translation>
    </message>
    <message>
        <source>remote control</source>
        <translation>Fernbedienung</translation>
    </message>
    <message>
        <source>remote page</source>
        <translation>Web-Seite</translation>
    </message>
    <message>
        <source>a page for phones on the local network, at the port beside</source>
        <translation>eine Seite für Telefone im lokalen Netz, am Port daneben</translation>
    </message>
    <message>
        <source>any network</source>
        <translation>jedes Netz</translation>
    </message>
    <message>
        <source>also serve addresses outside the local network</source>
        <translation>auch Adressen außerhalb des lokalen Netzes bedienen</translation>
    </message>
    <message>
        <source>OSC input</source>
        <translation>OSC-Eingang</translation>
    </message>
    <message>
        <source>OSC messages over UDP at the port beside</source>
        <translation>OSC-Nachrichten über UDP am Port daneben</translation>
    </message>
    <message>
        <source>new PIN</source>
        <translation>neue PIN</translation>
    </message>
    <message>
        <source>make a new PIN; every phone must log in with it</source>
        <translation>eine neue PIN erzeugen; jedes Telefon muss sich damit neu anmelden</translation>
    </message>
    <message>
        <source>end all sessions</source>
        <translation>alle abmelden</translation>
    </message>
    <message>
        <source>log every phone out; the PIN stays</source>
        <translation>jedes Telefon abmelden; die PIN bleibt</translation>
    </message>
    <message>
        <source>Remote page locked after %1 wrong PINs: give a new PIN in Options, or log in again from a signed-in phone.</source>
        <translation>Fernbedienungsseite gesperrt nach %1 falschen PINs: neue PIN unter Optionen vergeben oder von einem angemeldeten Telefon neu anmelden.</translation>
    </message>
    <message>
        <source>Remote page: %1 wrong PIN(s), the last from %2</source>
        <translation>Fernbedienungsseite: %1 falsche PIN(s), zuletzt von %2</translation>
    </message>
    <message>
        <source>not served under this name</source>
        <translation>unter diesem Namen nicht erreichbar</translation>
    </message>
    <message>
        <source>PIN: %1</source>
        <translation>PIN: %1</translation>
    </message>
    <message>
        <source>Remote page: port %1 is in use or not allowed.</source>
        <translation>Fernbedienungsseite: Port %1 ist belegt oder nicht erlaubt.</translation>
    </message>
    <message>
        <source>Remote page: %1</source>
        <translation>Fernbedienungsseite: %1</translation>
    </message>
    <message>
        <source>OSC: port %1 is in use or not allowed.</source>
        <translation>OSC: Port %1 ist belegt oder nicht erlaubt.</translation>
    </message>
    <message>
        <source>OSC: UDP port %1</source>
        <translation>OSC: UDP-Port %1</translation>
    </message>
    <message>
        <source>OSC: UDP port %1 on %2</source>
        <translation>OSC: UDP-Port %1 auf %2</translation>
    </message>
    <message>
        <source>OSC: %1 is not an address of this machine.</source>
        <translation>OSC: %1 ist keine Adresse dieses Rechners.</translation>
    </message>
    <message>
        <source>all interfaces</source>
        <translation>alle Schnittstellen</translation>
    </message>
    <message>
        <source>OSC: not an address, left out of the allowed senders: %1</source>
        <translation>OSC: keine Adresse, bei den erlaubten Absendern weggelassen: %1</translation>
    </message>
    <message>
        <source>OSC: no sender is allowed.</source>
        <translation>OSC: kein Absender ist erlaubt.</translation>
    </message>
    <message>
        <source>OSC %1</source>
        <translation>OSC %1</translation>
    </message>
    <message>
        <source>OSC</source>
        <translation>OSC</translation>
    </message>
    <message>
        <source>OSC input on UDP port %1; lit while messages arrive</source>
        <translation>OSC-Eingang an UDP-Port %1; leuchtet, solange Nachrichten ankommen</translation>
    </message>
    <message>
        <source>where OSC is received: all interfaces, or one address of this machine</source>
        <translation>wo OSC empfangen wird: alle Schnittstellen oder eine Adresse dieses Rechners</translation>
    </message>
    <message>
        <source>any local sender</source>
        <translation>jeder lokale Absender</translation>
    </message>
    <message>
        <source>only these senders may send OSC, e.g. 192.168.1.20, 10.0.0.0/24; empty: the local network</source>
        <translation>nur diese Absender dürfen OSC senden, z. B. 192.168.1.20, 10.0.0.0/24; leer: das lokale Netz</translation>
    </message>
    <message>
        <source>last sender: %1</source>
        <translation>letzter Absender: %1</translation>
    </message>
    <message>
        <source>refused messages: %1, the last from %2</source>
        <translation>abgewiesene Nachrichten: %1, die letzte von %2</translation>
    </message>
    <message>
        <source>manual tempo</source>
        <translation>Tempo von Hand</translation>
    </message>
    <message>
        <source>tap tempo</source>
        <translation>Tempo getippt</translation>
    </message>
    <message>
        <source>audio tempo</source>
        <translation>Tempo aus Audio</translation>
    </message>
    <message>
        <source>MIDI clock</source>
        <translation>MIDI-Clock</translation>
    </message>
    <message>
        <source>peers</source>
        <translation>Teilnehmer</translation>
    </message>
    <message>
        <source>join the Link session on the local network</source>
        <translation>der Link-Sitzung im lokalen Netz beitreten</translation>
    </message>
    <message>
        <source>follow the clock of a MIDI input</source>
        <translation>dem Takt eines MIDI-Eingangs folgen</translation>
    </message>
    <message>
        <source>no MIDI input</source>
        <translation>kein MIDI-Eingang</translation>
    </message>
    <message>
        <source>Clock out</source>
        <translation>Takt senden</translation>
    </message>
    <message>
        <source>send the tempo as MIDI clock to the outputs ticked in this menu</source>
        <translation>das Tempo als MIDI-Clock an die in diesem Menü angehakten Ausgänge senden</translation>
    </message>
    <message>
        <source>no MIDI output</source>
        <translation>kein MIDI-Ausgang</translation>
    </message>
</context>
</TS>
