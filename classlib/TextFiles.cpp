#include "classlib/TextFiles.h"

#include <sys/stat.h>

#include "platform/AtomicFile.h"

void SaveFileAtomically(const String& path, const std::string& bytes) {
  std::string error;
  if (!platform::WriteFileAtomically(ToUtf8(path), bytes, error))
    throw EInOutError(u"Cannot save file \"" + path + u"\": " + FromUtf8(error));
}

std::string LoadFileBytes(const String& path, size_t most) {
  std::string bytes, error;
  if (!platform::ReadWholeFile(ToUtf8(path), bytes, error, most))
    throw EInOutError(u"Cannot open file \"" + path + u"\": " + FromUtf8(error));
  return bytes;
}

std::vector<String> SplitTextLines(const String& text) {
  std::vector<String> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t lf = text.find(u'\n', start);
    if (lf == String::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    size_t end = lf > start && text[lf - 1] == u'\r' ? lf - 1 : lf;
    lines.push_back(text.substr(start, end - start));
    start = lf + 1;
  }
  return lines;
}

// ---- TTextReader / TTextWriter ------------------------------------------

TTextReader::TTextReader(const String& FileName)
    : FFileName(FileName), FLines(SplitTextLines(DecodeText(LoadFileBytes(FileName)))) {}

String TTextReader::ReadLn() {
  if (FNext >= FLines.size()) return String();
  return FLines[FNext++];
}

TTextWriter::TTextWriter(const String& FileName, bool Append) : FFileName(FileName) {
  String folder = ExtractFileDir(FileName);
  struct stat st {};
  if (!folder.empty() && (::stat(ToUtf8(folder).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
    throw EInOutError(u"Cannot create file \"" + FileName + u"\": the folder does not exist");
  if (Append && ::stat(ToUtf8(FileName).c_str(), &st) == 0) {
    String old = DecodeText(LoadFileBytes(FileName));
    // A last line without its end is finished before more lines follow.
    if (!old.empty() && old.back() != u'\n') old += u"\r\n";
    FText = old;
  }
}

void TTextWriter::Commit() {
  if (FCommitted) return;
  SaveFileAtomically(FFileName, ToUtf8(FText));
  FCommitted = true;
}

// ---- TextFile procedures -------------------------------------------------

namespace {
void RequireMode(const TextFile& F, TTextFileMode mode) {
  if (F.Mode != mode)
    throw EInOutError(F.Mode == tfClosed ? String(u"File not open") : String(u"File access denied"));
}
}  // namespace

void AssignFile(TextFile& F, const String& FileName) {
  F.Reader.reset();
  F.Writer.reset();
  F.Mode = tfClosed;
  F.Name = FileName;
}

void Reset(TextFile& F) {
  F.Writer.reset();
  F.Mode = tfClosed;
  F.Reader = std::make_unique<TTextReader>(F.Name);
  F.Mode = tfInput;
}

void Rewrite(TextFile& F) {
  F.Reader.reset();
  F.Mode = tfClosed;
  F.Writer = std::make_unique<TTextWriter>(F.Name, false);
  F.Mode = tfOutput;
}

void Append(TextFile& F) {
  F.Reader.reset();
  F.Mode = tfClosed;
  F.Writer = std::make_unique<TTextWriter>(F.Name, true);
  F.Mode = tfOutput;
}

void ReadLn(TextFile& F, String& S) {
  RequireMode(F, tfInput);
  S = F.Reader->ReadLn();
}

void ReadLn(TextFile& F) {
  RequireMode(F, tfInput);
  F.Reader->ReadLn();
}

void Write(TextFile& F, const String& S) {
  RequireMode(F, tfOutput);
  F.Writer->Write(S);
}

void WriteLn(TextFile& F, const String& S) {
  RequireMode(F, tfOutput);
  F.Writer->WriteLn(S);
}

bool Eof(TextFile& F) {
  RequireMode(F, tfInput);
  return F.Reader->Eof();
}

void CloseFile(TextFile& F) {
  std::unique_ptr<TTextWriter> writer = std::move(F.Writer);
  F.Reader.reset();
  F.Mode = tfClosed;
  if (writer) writer->Commit();
}
