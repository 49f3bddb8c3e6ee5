/*
 * Keeps an ini text as a plain list of lines and edits those lines directly, so whatever it does
 * not understand survives a round trip. Lookups use a lazily built index that holds line numbers,
 * not values. An edit must therefore either leave existing line numbers alone and record what it
 * adds, or drop the index so that the next lookup rebuilds it. ParseSection and ParseKey decide
 * what a line means for indexing, reading and deleting alike, which keeps these in agreement.
 */
#include "platform/ProfileFile.h"

namespace platform {

namespace {
// Bytes from 0x80 up pass unchanged, so UTF-8 sequences stay whole and the locale plays no part.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// A line break inside a value or name would turn into lines of its own on
// the next read; it is written as a blank instead.
std::string OneLine(const std::string& s) {
  std::string r;
  r.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' || s[i] == '\n') {
      // CR LF counts as one break and gives one blank, not two.
      if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      r.push_back(' ');
    } else {
      r.push_back(s[i]);
    }
  }
  return r;
}
}  // namespace

bool ProfileFile::SameAscii(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

// Strips control characters as well as spaces. The cast to unsigned matters where char is signed:
// UTF-8 bytes would be negative there and be trimmed as blanks.
std::string ProfileFile::TrimBlanks(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

bool ProfileFile::ParseSection(const std::string& line, std::string& name) {
  std::string t = TrimBlanks(line);
  if (t.empty() || t[0] != '[') return false;
  std::string::size_type close = t.find(']');
  // Text after the bracket is ignored and a missing bracket is tolerated: "[ a ] x" and "[a" both
  // give "a".
  name = TrimBlanks(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
  return true;
}

bool ProfileFile::ParseKey(const std::string& line, std::string& key, std::string& value) {
  std::string t = TrimBlanks(line);
  if (t.empty() || t[0] == '[' || t[0] == ';') return false;
  // The first equals sign splits the line, so "a=b=c" is key "a" with value "b=c". An empty value
  // is accepted, an empty key is not.
  std::string::size_type eq = t.find('=');
  if (eq == std::string::npos) return false;
  key = TrimBlanks(t.substr(0, eq));
  if (key.empty()) return false;
  value = TrimBlanks(t.substr(eq + 1));
  return true;
}

void ProfileFile::SetText(const std::string& text) {
  Invalidate();
  FLines.clear();
  size_t start = 0, i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      FLines.push_back(text.substr(start, i - start));
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = ++i;
    } else {
      ++i;
    }
  }
  // Only a last line without a break is left over here; a text that ends in a break gets no extra
  // empty line.
  if (start < text.size()) FLines.push_back(text.substr(start));
}

std::string ProfileFile::Text() const {
  std::string r;
  for (const auto& l : FLines) {
    r += l;
    r += "\r\n";
  }
  return r;
}

ProfileFile::ProfileFile() = default;
ProfileFile::~ProfileFile() = default;
// The index is not copied; the copy builds its own at its first lookup.
ProfileFile::ProfileFile(const ProfileFile& other) : FLines(other.FLines) {}
ProfileFile& ProfileFile::operator=(const ProfileFile& other) {
  if (this != &other) {
    FLines = other.FLines;
    Invalidate();
  }
  return *this;
}

namespace {
std::string Lower(const std::string& s) {
  std::string r(s);
  for (char& c : r) c = LowerAscii(c);
  return r;
}
}  // namespace

// Takes one line into the index, as the reading rules see it: a header makes
// its section the current one; a key line belongs to the current section.
void ProfileFile::NoteLine(Index& index, long& current, bool& first, const std::string& line, long at) {
  std::string name, k, v;
  if (ParseSection(line, name)) {
    // The position is taken before the entry is appended, so it is the one the new entry will get.
    // A repeated header adds nothing and leads back to the first entry.
    auto [it, added] = index.ByName.emplace(Lower(name), index.Entries.size());
    if (added) {
      index.Entries.push_back(SectionEntry{});
      index.Entries.back().Name = name;
      index.Entries.back().Header = at;
    }
    current = static_cast<long>(it->second);
    // Keys under a repeated header are still indexed, but they must not move LastKeyInFirst, or
    // new keys would be inserted under the wrong header.
    first = added;
  } else if (current >= 0 && ParseKey(line, k, v)) {
    SectionEntry& e = index.Entries[static_cast<size_t>(current)];
    // The first line of a key wins; emplace leaves it in place when a duplicate follows.
    if (e.KeyLines.emplace(Lower(k), at).second) e.KeyOrder.push_back(k);
    if (first) e.LastKeyInFirst = at;
  }
}

// Builds the index in one pass if there is none. Since const lookups may do this, they can write
// to FIndex, and the reference returned lasts only until the next Invalidate.
const ProfileFile::Index& ProfileFile::Indexed() const {
  if (!FIndex) {
    auto index = std::make_unique<Index>();
    long current = -1;
    bool first = false;
    for (size_t i = 0; i < FLines.size(); ++i) NoteLine(*index, current, first, FLines[i], static_cast<long>(i));
    FIndex = std::move(index);
  }
  return *FIndex;
}

bool ProfileFile::Read(const std::string& section, const std::string& key, std::string& value) const {
  const Index& index = Indexed();
  auto s = index.ByName.find(Lower(section));
  if (s == index.ByName.end()) return false;
  const SectionEntry& e = index.Entries[s->second];
  auto k = e.KeyLines.find(Lower(key));
  if (k == e.KeyLines.end()) return false;
  std::string name;
  // The value is parsed from the line itself, which is why Write can replace a value without
  // touching the index.
  return ParseKey(FLines[static_cast<size_t>(k->second)], name, value);
}

void ProfileFile::Write(const std::string& section, const std::string& rawKey, const std::string& rawValue) {
  std::string key = TrimBlanks(OneLine(rawKey));
  std::string value = OneLine(rawValue);
  // Called for its effect: it makes sure FIndex exists before it is changed below.
  Indexed();
  Index& index = *FIndex;
  auto s = index.ByName.find(Lower(section));
  if (s == index.ByName.end()) {
    // A new section at the end: the index grows by the two lines.
    long current = -1;
    bool first = false;
    FLines.push_back("[" + TrimBlanks(OneLine(section)) + "]");
    NoteLine(index, current, first, FLines.back(), static_cast<long>(FLines.size() - 1));
    FLines.push_back(key + "=" + value);
    NoteLine(index, current, first, FLines.back(), static_cast<long>(FLines.size() - 1));
    return;
  }
  SectionEntry& e = index.Entries[s->second];
  auto found = e.KeyLines.find(Lower(key));
  if (found != e.KeyLines.end()) {
    // An existing key keeps its line and its spelling (the first one of
    // that name in any section of that name, as reading finds it).
    std::string k, v;
    std::string& line = FLines[static_cast<size_t>(found->second)];
    ParseKey(line, k, v);
    line = k + "=" + value;
    return;
  }
  // After the last key of the first section of that name.
  const long at = e.LastKeyInFirst >= 0 ? e.LastKeyInFirst + 1 : e.Header + 1;
  std::string line = key + "=" + value;
  if (static_cast<size_t>(at) == FLines.size()) {
    FLines.push_back(std::move(line));
    std::string name, k, v;
    // The new line is indexed by what it reads back as, not by what was passed in: a key starting
    // with '[' makes a header, and one starting with ';' a comment that is not indexed.
    if (ParseSection(FLines.back(), name)) {
      Invalidate();
    } else if (ParseKey(FLines.back(), k, v)) {
      if (e.KeyLines.emplace(Lower(k), at).second) e.KeyOrder.push_back(k);
      e.LastKeyInFirst = at;
    }
    return;
  }
  FLines.insert(FLines.begin() + at, std::move(line));
  // The lines below have moved down by one, so their indexed numbers no longer hold.
  Invalidate();
}

bool ProfileFile::AddSection(const std::string& section) {
  if (HasSection(section)) return false;
  FLines.push_back("[" + TrimBlanks(OneLine(section)) + "]");
  Invalidate();
  return true;
}

// Scans the lines without the index, because that knows only the first line of a key; a duplicate
// left behind would become the value read next.
bool ProfileFile::DeleteKey(const std::string& section, const std::string& key) {
  bool inside = false, changed = false;
  std::string name, k, v;
  std::vector<std::string> kept;
  kept.reserve(FLines.size());
  for (auto& l : FLines) {
    if (ParseSection(l, name)) {
      inside = SameAscii(name, section);
    } else if (inside && ParseKey(l, k, v) && SameAscii(k, key)) {
      changed = true;
      continue;
    }
    kept.push_back(std::move(l));
  }
  FLines = std::move(kept);
  Invalidate();
  return changed;
}

bool ProfileFile::EraseSection(const std::string& section) {
  bool inside = false, changed = false;
  std::string name;
  std::vector<std::string> kept;
  kept.reserve(FLines.size());
  for (auto& l : FLines) {
    // Updated before the test below, so the section's own header goes too, along with comments and
    // blank lines up to the next header of another name. Lines above the first header are kept.
    if (ParseSection(l, name)) inside = SameAscii(name, section);
    if (inside) {
      changed = true;
      continue;
    }
    kept.push_back(std::move(l));
  }
  FLines = std::move(kept);
  Invalidate();
  return changed;
}

std::vector<std::string> ProfileFile::Keys(const std::string& section) const {
  const Index& index = Indexed();
  auto s = index.ByName.find(Lower(section));
  if (s == index.ByName.end()) return {};
  // Sections that share a name answer as one, with their keys merged; an unknown section gives an
  // empty list, just as one without keys does.
  return index.Entries[s->second].KeyOrder;
}

std::vector<std::string> ProfileFile::Sections() const {
  std::vector<std::string> names;
  for (const SectionEntry& e : Indexed().Entries) names.push_back(e.Name);
  return names;
}

bool ProfileFile::HasSection(const std::string& section) const {
  const Index& index = Indexed();
  return index.ByName.count(Lower(section)) > 0;
}

}  // namespace platform
