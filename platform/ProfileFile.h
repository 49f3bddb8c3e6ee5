#pragma once
// The lines of a private-profile (ini) file and the rules for reading and
// changing them: "[section]" lines and "key=value" lines; sections and keys
// compare without regard to ASCII case; keys and values are trimmed; every
// other line (comments, blank lines, anything else) stays where it is. Texts
// are UTF-8; reading and writing the file is the caller's business.
//
// Lookups go through an index of sections and keys built on the first
// lookup after a change, so reading every key of a file of thousands of
// sections costs time in proportion to the file, not to its square. Writes
// that replace a value or add to the end of the file keep the index.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

class ProfileFile {
public:
  // Splits a file's text into lines at CR LF, LF or CR.
  void SetText(const std::string& text);
  // Every line followed by CR LF.
  std::string Text() const;
  const std::vector<std::string>& Lines() const { return FLines; }

  // The value of the first `key` in the first section called `section`.
  bool Read(const std::string& section, const std::string& key, std::string& value) const;
  // Replaces the first such key's value, or adds the key after the last key
  // line of the section, or adds the section (and key) at the end.
  void Write(const std::string& section, const std::string& key, const std::string& value);
  // Adds an empty section at the end unless it is there. True when added.
  bool AddSection(const std::string& section);
  // Removes every line of that key in every section of that name.
  bool DeleteKey(const std::string& section, const std::string& key);
  // Removes every section of that name with all its lines.
  bool EraseSection(const std::string& section);
  // Key names of a section in file order, each once.
  std::vector<std::string> Keys(const std::string& section) const;
  // Section names in file order, each once.
  std::vector<std::string> Sections() const;
  bool HasSection(const std::string& section) const;

  static bool SameAscii(const std::string& a, const std::string& b);
  static std::string TrimBlanks(const std::string& s);
  // The name of a "[section]" line.
  static bool ParseSection(const std::string& line, std::string& name);
  // The key and value of a "key=value" line (not a section or ';' comment).
  static bool ParseKey(const std::string& line, std::string& key, std::string& value);

  ProfileFile();
  ~ProfileFile();
  ProfileFile(const ProfileFile& other);
  ProfileFile& operator=(const ProfileFile& other);

private:
  struct SectionEntry {
    std::string Name;          // spelling of its first header
    long Header = -1;          // line of its first header
    long LastKeyInFirst = -1;  // last key line under that first header
    std::unordered_map<std::string, long> KeyLines;  // lower-case key -> its first line
    std::vector<std::string> KeyOrder;               // each key once, file order
  };
  struct Index {
    std::unordered_map<std::string, size_t> ByName;  // lower-case name -> Entries
    std::vector<SectionEntry> Entries;               // file order of first headers
  };
  const Index& Indexed() const;
  void Invalidate() { FIndex.reset(); }
  static void NoteLine(Index& index, long& current, bool& first, const std::string& line, long at);

  std::vector<std::string> FLines;
  mutable std::unique_ptr<Index> FIndex;
};

}  // namespace platform
