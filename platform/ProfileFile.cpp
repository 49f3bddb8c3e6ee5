#include "platform/ProfileFile.h"

namespace platform {

namespace {
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// A line break inside a value or name would turn into lines of its own on
// the next read; it is written as a blank instead.
std::string OneLine(const std::string& s) {
  std::string r;
  r.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' || s[i] == '\n') {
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
  name = TrimBlanks(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
  return true;
}

bool ProfileFile::ParseKey(const std::string& line, std::string& key, std::string& value) {
  std::string t = TrimBlanks(line);
  if (t.empty() || t[0] == '[' || t[0] == ';') return false;
  std::string::size_type eq = t.find('=');
  if (eq == std::string::npos) return false;
  key = TrimBlanks(t.substr(0, eq));
  if (key.empty()) return false;
  value = TrimBlanks(t.substr(eq + 1));
  return true;
}

void ProfileFile::SetText(const std::string& text) {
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

bool ProfileFile::Read(const std::string& section, const std::string& key, std::string& value) const {
  bool inside = false;
  std::string name, k, v;
  for (const auto& l : FLines) {
    if (ParseSection(l, name)) {
      inside = SameAscii(name, section);
    } else if (inside && ParseKey(l, k, v) && SameAscii(k, key)) {
      value = v;
      return true;
    }
  }
  return false;
}

void ProfileFile::Write(const std::string& section, const std::string& rawKey, const std::string& rawValue) {
  std::string key = TrimBlanks(OneLine(rawKey));
  std::string value = OneLine(rawValue);
  bool inside = false;
  long firstSection = -1;  // header of the first section of that name
  long lastKeyLine = -1;   // last key line of that section
  std::string name, k, v;
  for (size_t i = 0; i < FLines.size(); ++i) {
    if (ParseSection(FLines[i], name)) {
      inside = SameAscii(name, section);
      if (inside && firstSection >= 0) inside = false;  // later duplicates only count for reading
      if (inside) firstSection = static_cast<long>(i);
    } else if (inside && ParseKey(FLines[i], k, v)) {
      lastKeyLine = static_cast<long>(i);
    }
  }
  // An existing key keeps its line and its spelling.
  inside = false;
  for (auto& l : FLines) {
    if (ParseSection(l, name)) {
      inside = SameAscii(name, section);
    } else if (inside && ParseKey(l, k, v) && SameAscii(k, key)) {
      l = k + "=" + value;
      return;
    }
  }
  std::string line = key + "=" + value;
  if (firstSection < 0) {
    FLines.push_back("[" + TrimBlanks(OneLine(section)) + "]");
    FLines.push_back(line);
    return;
  }
  long at = lastKeyLine >= 0 ? lastKeyLine + 1 : firstSection + 1;
  FLines.insert(FLines.begin() + at, line);
}

bool ProfileFile::AddSection(const std::string& section) {
  if (HasSection(section)) return false;
  FLines.push_back("[" + TrimBlanks(OneLine(section)) + "]");
  return true;
}

bool ProfileFile::DeleteKey(const std::string& section, const std::string& key) {
  bool inside = false, changed = false;
  std::string name, k, v;
  for (size_t i = 0; i < FLines.size();) {
    if (ParseSection(FLines[i], name)) {
      inside = SameAscii(name, section);
    } else if (inside && ParseKey(FLines[i], k, v) && SameAscii(k, key)) {
      FLines.erase(FLines.begin() + static_cast<long>(i));
      changed = true;
      continue;
    }
    ++i;
  }
  return changed;
}

bool ProfileFile::EraseSection(const std::string& section) {
  bool inside = false, changed = false;
  std::string name;
  std::vector<std::string> kept;
  kept.reserve(FLines.size());
  for (auto& l : FLines) {
    if (ParseSection(l, name)) inside = SameAscii(name, section);
    if (inside) {
      changed = true;
      continue;
    }
    kept.push_back(std::move(l));
  }
  FLines = std::move(kept);
  return changed;
}

std::vector<std::string> ProfileFile::Keys(const std::string& section) const {
  std::vector<std::string> keys;
  bool inside = false;
  std::string name, k, v;
  for (const auto& l : FLines) {
    if (ParseSection(l, name)) {
      inside = SameAscii(name, section);
    } else if (inside && ParseKey(l, k, v)) {
      bool seen = false;
      for (const auto& e : keys) seen = seen || SameAscii(e, k);
      if (!seen) keys.push_back(k);
    }
  }
  return keys;
}

std::vector<std::string> ProfileFile::Sections() const {
  std::vector<std::string> names;
  std::string name;
  for (const auto& l : FLines) {
    if (!ParseSection(l, name)) continue;
    bool seen = false;
    for (const auto& e : names) seen = seen || SameAscii(e, name);
    if (!seen) names.push_back(name);
  }
  return names;
}

bool ProfileFile::HasSection(const std::string& section) const {
  std::string name;
  for (const auto& l : FLines)
    if (ParseSection(l, name) && SameAscii(name, section)) return true;
  return false;
}

}  // namespace platform
