#pragma once
// Where the program's file dialogs about a drawing start and which name they
// offer: the NC listing, the DXF export and the printout to a file are kept
// beside the drawing they come from.
#include "classlib/SysUtils.h"

// The drawing's folder when it is there, else the drawings folder.
String DialogFolderOf(const String& DrawingPath, const String& DrawingsFolder);

// A file in that folder named after the drawing with the extension in place
// of its own ("shaft.dw1", ".pdf" -> "shaft.pdf").
String FileNamedAfter(const String& DrawingPath, const String& DrawingsFolder, const String& Ext);
