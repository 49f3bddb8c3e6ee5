#pragma once
// Window placement in the settings file: each window keeps Left, Top,
// Width, Height, Color, FormStyle and WindowState in the section named after
// it, and comes back on the screen whatever screen it was saved on.
#include "classlib/Types.h"

class TCustomForm;

// Writes the placement, creating the file's folder first when it is
// missing. False when the file cannot be written.
bool SaveFormPlacement(const String& IniFile, TCustomForm* Form);
// Reads the placement back; a section without Left leaves the window as it
// is, and so does a missing window. Color is not read back.
void RestoreFormPlacement(const String& IniFile, TCustomForm* Form);
// Whether the file holds a placement of the window that RestoreFormPlacement
// takes.
bool HasFormPlacement(const String& IniFile, const TCustomForm* Form);
// Moves and shrinks a window's rectangle so that it lies on a screen of the
// given size.
void KeepWindowOnScreen(Integer& Left, Integer& Top, Integer& Width, Integer& Height, Integer ScreenWidth,
                        Integer ScreenHeight);
// The preferences window's first paint: its placement from "Kestraneu.ini",
// then every combo box with entries but no text and no selection shows its
// first entry.
void RestorePrefsForm(TCustomForm* Form);
