/*
 * Reads text files whole into memory as lines, and writes them back in one piece. On the way in,
 * the bytes are loaded, decoded and split, and a reader then only steps through the finished
 * lines. On the way out, a writer gathers text that reaches the disk as UTF-8 on Commit. The
 * TextFile procedures wrap both and let Mode decide which calls are allowed: AssignFile first,
 * then Reset, Rewrite or Append, then the transfers, and CloseFile last, without which written
 * lines are lost.
 */
#include "classlib/TextFiles.h"

#include <sys/stat.h>

#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/AtomicFile.h"

void SaveFileAtomically(const String& path, const std::string& bytes, platform::TLinkAtTarget links) {
  std::string error;
  if (!platform::WriteFileAtomically(ToUtf8(path), bytes, error, links))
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
  // An LF at the very end adds no empty line: for "a\n" start becomes 2, the size, and the loop
  // stops.
  while (start < text.size()) {
    size_t lf = text.find(u'\n', start);
    if (lf == String::npos) {
      // A CR that ends the text ends its last line: a file cut between its
      // last CR and LF.
      lines.push_back(text.substr(start, text.size() - start - (text.back() == u'\r' ? 1 : 0)));
      break;
    }
    // With lf equal to start the line is empty, and the character before is the previous LF or
    // lies before the text, so it must not be examined. For "a\r\nb" lf is 2 and end is 1, which
    // gives "a".
    size_t end = lf > start && text[lf - 1] == u'\r' ? lf - 1 : lf;
    lines.push_back(text.substr(start, end - start));
    start = lf + 1;
  }
  return lines;
}

namespace {

// Whether any byte has its high bit set, eight bytes at a time.
bool AllAscii(std::string_view v) {
  // Bytes are only merged here and tested once at the end; the result is true when no high bit was
  // seen, so also for an empty text.
  std::uint64_t any = 0;
  size_t i = 0;
  for (; i + 8 <= v.size(); i += 8) {
    std::uint64_t x;
    std::memcpy(&x, v.data() + i, 8);
    any |= x;
  }
  for (; i < v.size(); ++i) any |= static_cast<unsigned char>(v[i]);
  return (any & 0x8080808080808080ull) == 0;
}

// ASCII bytes widened to characters, four at a time: each byte spread to
// the low half of its own 16-bit lane.
void WidenAscii(const char* from, size_t n, Char* to) {
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    std::uint32_t four;
    std::memcpy(&four, from + i, 4);
    std::uint64_t x = four;
    // For the bytes 41 42 43 44 on a little-endian machine x goes from 0x44434241 to
    // 0x0000444300004241, then to 0x0044004300420041.
    x = (x | (x << 16)) & 0x0000FFFF0000FFFFull;
    x = (x | (x << 8)) & 0x00FF00FF00FF00FFull;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(to + i, &x, 8);
    } else {
      for (size_t k = 0; k < 4; ++k) to[i + k] = static_cast<Char>(static_cast<unsigned char>(from[i + k]));
    }
  }
  for (; i < n; ++i) to[i] = static_cast<Char>(static_cast<unsigned char>(from[i]));
}

}  // namespace

std::vector<String> DecodeTextLines(const std::string& bytes, std::vector<size_t>* notUtf8) {
  std::string_view v(bytes);
  if (v.starts_with("\xEF\xBB\xBF")) v.remove_prefix(3);
  if (notUtf8) notUtf8->clear();
  if (!AllAscii(v)) {
    // The bytes go on with their byte-order mark, since the mark alone makes a file count as
    // UTF-8.
    if (notUtf8) *notUtf8 = LinesNotUtf8(bytes);
    return SplitTextLines(DecodeText(bytes));
  }
  // Plain ASCII reads the same in every encoding: each line is widened
  // straight from the bytes.
  std::vector<String> lines;
  size_t start = 0;
  while (start < v.size()) {
    const size_t lf = v.find('\n', start);
    const size_t stop = lf == std::string_view::npos ? v.size() : lf;
    // The CR before an LF ends the line, and so does one that ends the file.
    const size_t end = stop > start && v[stop - 1] == '\r' ? stop - 1 : stop;
    String& line = lines.emplace_back(end - start, Char(0));
    WidenAscii(v.data() + start, end - start, line.data());
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  return lines;
}

// ---- TTextReader / TTextWriter ------------------------------------------

TTextReader::TTextReader(const String& FileName)
    : FFileName(FileName), FLines(DecodeTextLines(LoadFileBytes(FileName))) {}

String TTextReader::ReadLn() {
  if (FNext >= FLines.size()) return String();
  return FLines[FNext++];
}

TTextWriter::TTextWriter(const String& FileName, bool Append) : FFileName(FileName) {
  String folder = ExtractFileDir(FileName);
  struct stat st {};
  // Checked here so that a wrong folder shows at opening, not after all lines were collected. A
  // bare file name has no folder to check.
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
  // Set only after the save succeeded, so a Commit that threw can be called again.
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
  // Mode is closed before the reader is built: if loading throws, the record does not stay open in
  // its former mode.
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
  // The writer is taken out and the record closed before Commit, so a failed save still leaves the
  // record closed.
  std::unique_ptr<TTextWriter> writer = std::move(F.Writer);
  F.Reader.reset();
  F.Mode = tfClosed;
  if (writer) writer->Commit();
}
