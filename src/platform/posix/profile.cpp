/*
 * Turns the bytes of a private-profile file into one ProfileLine per line, keeping each line's own
 * text so that SerializeProfile writes every untouched line back as it was. SplitLines cuts the
 * bytes into lines, and ClassifyLine marks each line as blank, a section header or a key.
 * FindSection and FindKey find entries by case-blind name for both LookUpValue and SetValue.
 * SetValue edits the vector in place, so a write is parse, set, then serialize.
 */
#include "platform/posix/profile.h"

namespace qv {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The profile reader's white space includes the old end-of-file mark 0x1A.
bool IsProfileSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == 0x1A; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsProfileSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsProfileSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Only ASCII letters fold, so "Key" matches "KEY", while any byte outside A–Z, a GBK or UTF-8 byte
// say, must match exactly.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
    char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] + 32) : b[i];
    if (x != y) return false;
  }
  return true;
}

// Lines end at LF (a CR before it belongs to the line end); a file without any LF is split
// at CR instead.
std::vector<std::string_view> SplitLines(std::string_view bytes) {
  const bool lf = bytes.find('\n') != std::string_view::npos;
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    // With no separator left, `at` is npos: substr takes the rest and remove_prefix consumes it
    // all. A final LF adds no empty line, so "a\r\nb\n" gives "a" and "b".
    size_t at = bytes.find(lf ? '\n' : '\r');
    std::string_view line = bytes.substr(0, at);
    if (lf && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    bytes.remove_prefix(at == std::string_view::npos ? bytes.size() : at + 1);
  }
  return lines;
}

ProfileLine ClassifyLine(std::string_view text, std::string_view meaning) {
  ProfileLine line;
  line.text = std::string(text);
  std::string_view trimmed = Trim(meaning);
  if (trimmed.empty()) return line;
  if (trimmed.front() == '[') {
    // The last ']' closes the name, so "[a]b]" names section "a]b". A '[' with no ']' anywhere
    // falls through and becomes a key line.
    size_t close = trimmed.rfind(']');
    if (close != std::string_view::npos) {
      line.kind = ProfileLine::Kind::Section;
      line.name = std::string(trimmed.substr(1, close - 1));
      return line;
    }
  }
  line.kind = ProfileLine::Kind::Key;
  size_t equals = trimmed.find('=');
  // A line without "=" is a key without a value, so a comment such as ";note" is found by FindKey
  // yet reads as missing.
  if (equals == std::string_view::npos) {
    line.name = std::string(trimmed);
    return line;
  }
  line.name = std::string(Trim(trimmed.substr(0, equals)));
  line.value = std::string(Trim(trimmed.substr(equals + 1)));
  return line;
}

// The lines of a section: [begin, end) after its header; for the nameless section in front
// of the first header, from the start of the file. Not found: begin == npos.
struct SectionRange {
  size_t begin = std::string::npos;
  size_t end = 0;
};

SectionRange FindSection(const Profile& profile, std::string_view name) {
  SectionRange range;
  if (name.empty()) range.begin = 0;
  for (size_t i = 0; i < profile.size(); ++i) {
    if (profile[i].kind != ProfileLine::Kind::Section) continue;
    if (range.begin != std::string::npos) {
      range.end = i;
      return range;
    }
    // Only the first header of a name counts, because the next header of any name ends the range.
    // Keys under a later header of the same name are never seen.
    if (SameName(profile[i].name, name)) range.begin = i + 1;
  }
  range.end = profile.size();
  return range;
}

// The first line of the key within the range, or npos.
size_t FindKey(const Profile& profile, SectionRange range, std::string_view name) {
  for (size_t i = range.begin; i < range.end; ++i) {
    if (profile[i].kind == ProfileLine::Kind::Key && SameName(profile[i].name, name)) return i;
  }
  return std::string::npos;
}

}  // namespace

Profile ParseProfile(std::string_view bytes) {
  Profile profile;
  for (std::string_view text : SplitLines(bytes)) {
    std::string_view meaning = text;
    // Only the file's first line can carry the mark.
    if (profile.empty() && meaning.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
      meaning.remove_prefix(kUtf8Bom.size());
    }
    profile.push_back(ClassifyLine(text, meaning));
  }
  return profile;
}

std::string SerializeProfile(const Profile& profile) {
  std::string out;
  for (const ProfileLine& line : profile) out.append(line.text).append("\r\n");
  return out;
}

std::string StripQuotes(std::string_view text) {
  if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
      text.back() == text.front()) {
    text = text.substr(1, text.size() - 2);
  }
  return std::string(text);
}

std::optional<std::string> LookUpValue(const Profile& profile, std::string_view section,
                                       std::string_view key) {
  const SectionRange range = FindSection(profile, Trim(section));
  if (range.begin == std::string::npos) return std::nullopt;
  const size_t at = FindKey(profile, range, Trim(key));
  if (at == std::string::npos || !profile[at].value) return std::nullopt;
  return StripQuotes(*profile[at].value);
}

bool SetValue(Profile& profile, std::string_view section, std::string_view key,
              std::string_view value) {
  section = Trim(section);
  key = Trim(key);
  while (!value.empty() && IsProfileSpace(value.front())) value.remove_prefix(1);
  SectionRange range = FindSection(profile, section);
  if (range.begin == std::string::npos) {
    profile.push_back(
        ClassifyLine("[" + std::string(section) + "]", "[" + std::string(section) + "]"));
    // The new header is the last line, so its range is empty at the end of the file, and the key
    // goes straight after it.
    range = {profile.size(), profile.size()};
  }
  const size_t at = FindKey(profile, range, key);
  if (at != std::string::npos && profile[at].value && *profile[at].value == value) return false;
  const std::string name = at != std::string::npos ? profile[at].name : std::string(key);
  const std::string text = name + "=" + std::string(value);
  ProfileLine line = ClassifyLine(text, text);
  line.name = name;  // a key with blanks or "=" of its own stays as given
  line.value = std::string(value);
  if (at != std::string::npos) {
    profile[at] = std::move(line);
    return true;
  }
  // After the section's last line that is not blank: blank lines stay between sections.
  size_t insertAt = range.end;
  // Example: header at 3, then "k=1" at 4, blanks at 5 and 6, and the next header at 7. The range
  // end is 7, stepping back over the blanks gives 5, and the new key lands right after "k=1".
  while (insertAt > range.begin && profile[insertAt - 1].kind == ProfileLine::Kind::Blank) {
    --insertAt;
  }
  profile.insert(profile.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(line));
  return true;
}

}  // namespace qv
