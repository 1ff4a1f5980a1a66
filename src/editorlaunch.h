#ifndef EDITORLAUNCH_H
#define EDITORLAUNCH_H

// Runs the editor on its bundle until its window closes and returns the program's exit code.
// While another editor that still runs holds the bundle's presets folder, it reads and writes no
// data file and opens no MIDI port: it tells the user so and quits once the notice is dismissed.
// The same where a lock keeps it out whose editor cannot be seen: the notice names that lock file.
// Where it could take no lock, or a stale lock stays behind, the window tells so at start.
// Call it with the QApplication made.
int runEditor();

#endif // EDITORLAUNCH_H
