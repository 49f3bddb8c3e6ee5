#pragma once
// Text files: written as UTF-8 with CR LF after every line; read by the rule
// of DecodeText (UTF-8 when the file holds UTF-8, Windows-1250 when it holds
// none), with lines ending in CR LF or LF. Reading past the end gives empty lines.
//
// Writing is all or nothing: the lines are collected and the file is
// replaced at once when the writer is closed; a writer dropped without
// closing (an exception on the way) leaves the old file as it was.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "classlib/SysUtils.h"
#include "platform/AtomicFile.h"

// Replaces the file's content with `bytes` through a temporary file in the
// same folder (flushed to disk, then renamed over the target). On failure the
// old file is left as it was and EInOutError names the file and the reason.
// A symbolic link at the path is treated as `links` says.
void SaveFileAtomically(const String& path, const std::string& bytes,
                        platform::TLinkAtTarget links = platform::TLinkAtTarget::FollowToFile);

// Reads a whole regular file of at most `most` bytes; raises EInOutError
// naming the file and the reason when it cannot (a pipe or a device is
// refused, never waited for; a larger file is refused, never read whole).
std::string LoadFileBytes(const String& path, size_t most = platform::MostFileBytes);

// The code-page rule of every text file (DecodeText reads by it). A file
// that holds UTF-8 (its byte-order mark, or any sequence of two to four
// bytes that is valid UTF-8) is UTF-8: a line of it that is not holds
// damaged bytes, each read as U+FFFD, and a reader that tells faults by
// their line tells it (LinesNotUtf8). A file that holds bytes beyond ASCII
// and no UTF-8 at all is one the earlier Windows versions wrote:
// Windows-1250. One byte that is no UTF-8 never turns a UTF-8 file's other
// lines into other characters.
bool HoldsUtf8(std::string_view bytes);
// The lines (from 1, after a byte-order mark, lines ending at LF) of a file
// that HoldsUtf8 that are not valid UTF-8, at most `most` of them; none for
// any other file.
std::vector<size_t> LinesNotUtf8(std::string_view bytes, size_t most = static_cast<size_t>(-1));
// The text by that rule as UTF-8 bytes: the bytes as they stand for a file
// that holds UTF-8, a damaged line kept as written (a file written back
// from them changes nothing the writer did not mean to), converted from
// Windows-1250 otherwise. A leading byte-order mark is dropped.
std::string TextAsUtf8(const std::string& bytes);

// Splits text into lines at CR LF or LF (a last line without an end counts;
// a CR that ends the text ends it, as the CR of a CR LF cut off).
std::vector<String> SplitTextLines(const String& text);

// SplitTextLines(DecodeText(bytes)), without the decoded text in between
// when the bytes are plain ASCII. `notUtf8`, where given, receives
// LinesNotUtf8(bytes): the damaged lines of a file that holds UTF-8, which a
// reader that tells faults by their line tells.
std::vector<String> DecodeTextLines(const std::string& bytes, std::vector<size_t>* notUtf8 = nullptr);

class TTextReader {
public:
  // Reads the whole file; raises EInOutError naming the file when it cannot.
  explicit TTextReader(const String& FileName);
  // The next line without its end; an empty line past the end.
  String ReadLn();
  bool Eof() const { return FNext >= FLines.size(); }
  const String& FileName() const { return FFileName; }

private:
  String FFileName;
  std::vector<String> FLines;
  size_t FNext = 0;
};

class TTextWriter {
public:
  // Nothing touches the file before Commit. With Append the new lines follow
  // the file's present content (a missing file starts empty). Raises
  // EInOutError when the folder of the file does not exist.
  explicit TTextWriter(const String& FileName, bool Append = false);
  void Write(const String& S) { FText += S; }
  void WriteLn(const String& S = String()) {
    FText += S;
    FText += u"\r\n";
  }
  // Replaces the file atomically; raises EInOutError on failure. Only the
  // first call writes.
  void Commit();
  bool Committed() const { return FCommitted; }
  const String& FileName() const { return FFileName; }

private:
  String FFileName;
  String FText;
  bool FCommitted = false;
};

// The runtime's text-file record and its procedures, on top of the two
// classes above. Rewrite and Append write nothing until CloseFile.
enum TTextFileMode : Byte { tfClosed, tfInput, tfOutput };

struct TextFile {
  String Name;
  TTextFileMode Mode = tfClosed;
  std::unique_ptr<TTextReader> Reader;
  std::unique_ptr<TTextWriter> Writer;
};

void AssignFile(TextFile& F, const String& FileName);
void Reset(TextFile& F);      // open for reading; EInOutError when missing
void Rewrite(TextFile& F);    // start a new content
void Append(TextFile& F);     // continue after the present content
void ReadLn(TextFile& F, String& S);
void ReadLn(TextFile& F);     // skips a line
void Write(TextFile& F, const String& S);
void WriteLn(TextFile& F, const String& S = String());
bool Eof(TextFile& F);
// Commits what was written (raising EInOutError on failure) and closes.
void CloseFile(TextFile& F);
