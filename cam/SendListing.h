#pragma once
// Saving a generated NC program and sending it to the machine through the
// post-processor's run file. Only a complete listing leaves the programming
// centre: one that stopped half-way would machine half a part.
#include "cam/Compilation.h"
#include "classlib/SysUtils.h"

class TStrings;

// A listing that may not be saved or sent; the message says why.
KESTRANE_EXCEPTION(EListingRefused, Exception)

// Why the listing of this compilation may not be saved or sent; empty when
// it may.
String ListingRefusal(const TCompileResult& result);

// Writes the listing to the file, atomically. Nothing happens (false) for an
// empty listing; an incomplete one raises EListingRefused; a file that cannot
// be written raises EFCreateError and the old file stays as it was.
bool SaveListing(const TStrings& listing, const TCompileResult& result, const String& fileName);

// The folder a listing is sent to: the sub-folder named like the
// post-processor inside its own folder, ending with '/'.
String SendFolder(const String& debugFolder, const String& postProcessor);

struct TSendOutcome {
  bool Written = false;   // the listing file was written
  String ListingPath;     // its full path
  bool RunFileFound = false;
  bool Started = false;   // the run file could be started
};

// Send: writes the listing under `saveAsProg` in SendFolder and, when the
// run file `runFileProg` exists there, starts it with the listing's path as
// its only argument (one argument whatever blanks it holds), that folder as
// its working folder, without waiting for it. A run file without the execute
// bit runs through /bin/sh. Refusals and write failures raise as SaveListing
// does; nothing happens for an empty listing.
TSendOutcome SendListing(const TStrings& listing, const TCompileResult& result, const String& debugFolder,
                         const String& postProcessor, const String& saveAsProg, const String& runFileProg);
