/*
 * Saves a finished NC listing to a chosen file, or writes it into the post-processor's folder and
 * starts the run file there on it. Both routes leave quietly on an empty listing, then turn any
 * refusal text into an exception before a byte is written. Sending writes the listing before the
 * start, because the run file is handed its path.
 */
#include "cam/SendListing.h"

#include <unistd.h>

#include "classlib/FileSys.h"
#include "classlib/Lists.h"
#include "core/Language.h"
#include "platform/Shell.h"

String ListingRefusal(const TCompileResult& result) {
  if (result.Complete) return String();
  String text = MessageOr(276, u"The NC program is incomplete and cannot be saved or sent.");
  if (!result.ErrorText.empty()) text += u"\r" + result.ErrorText;
  return text;
}

bool SaveListing(const TStrings& listing, const TCompileResult& result, const String& fileName) {
  // Tested before the refusal, so an incomplete compilation with no lines returns false instead of
  // raising.
  if (listing.Count() == 0) return false;
  const String refusal = ListingRefusal(result);
  if (!refusal.empty()) throw EListingRefused(refusal);
  listing.SaveToFile(fileName);
  return true;
}

String SendFolder(const String& debugFolder, const String& postProcessor) {
  String folder = debugFolder;
  // With "/posts" and "abc" the result is "/posts/abc/abc/"; an empty folder gets no slash, which
  // keeps the path relative: "abc/abc/".
  if (!folder.empty() && folder.back() != u'/') folder += u'/';
  return folder + postProcessor + u'/' + postProcessor + u'/';
}

TSendOutcome SendListing(const TStrings& listing, const TCompileResult& result, const String& debugFolder,
                         const String& postProcessor, const String& saveAsProg, const String& runFileProg) {
  TSendOutcome out;
  if (listing.Count() == 0) return out;
  const String refusal = ListingRefusal(result);
  if (!refusal.empty()) throw EListingRefused(refusal);
  const String folder = SendFolder(debugFolder, postProcessor);
  out.ListingPath = folder + saveAsProg;
  const String runFile = folder + runFileProg;
  // The arguments travel as one text split at blanks outside double quotes:
  // a path holding a quote cannot be passed whole, so none is started.
  const bool quotable = out.ListingPath.find(u'"') == String::npos && runFile.find(u'"') == String::npos;
  out.RunFileFound = !runFileProg.empty() && FileExists(runFile);
  // Raised before the save, so this refusal leaves no new listing behind. Without a run file a
  // quote does no harm, as nothing is started.
  if (out.RunFileFound && !quotable)
    throw EListingRefused(
        FormatMessageOr(277, u"The path \"%s\" or \"%s\" holds a double quote and cannot be handed to the run file.",
               {runFile, out.ListingPath}));
  listing.SaveToFile(out.ListingPath);
  out.Written = true;
  if (!out.RunFileFound) return out;
  const std::string run = ToUtf8(runFile);
  const std::string arg = "\"" + ToUtf8(out.ListingPath) + "\"";
  const std::string dir = ToUtf8(folder);
  // Without the execute bit the run file becomes the shell's first argument, quoted like the
  // listing so that blanks split neither.
  if (access(run.c_str(), X_OK) == 0)
    out.Started = platform::ShellExecuteOpen(run, arg, dir, platform::SW_SHOWNORMAL);
  else
    out.Started = platform::ShellExecuteOpen("/bin/sh", "\"" + run + "\" " + arg, dir, platform::SW_SHOWNORMAL);
  return out;
}
