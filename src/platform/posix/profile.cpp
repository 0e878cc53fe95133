#include "platform/posix/profile.h"

namespace qv {
namespace {

// The profile reader's white space includes the old end-of-file mark 0x1A.
bool IsProfileSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == 0x1A; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsProfileSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsProfileSpace(text.back())) text.remove_suffix(1);
  return text;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
    char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] + 32) : b[i];
    if (x != y) return false;
  }
  return true;
}

// Lines end at LF; a file without any LF is split at CR instead.
std::vector<std::string_view> SplitLines(std::string_view bytes) {
  char end = bytes.find('\n') != std::string_view::npos ? '\n' : '\r';
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    size_t at = bytes.find(end);
    lines.push_back(bytes.substr(0, at));
    bytes.remove_prefix(at == std::string_view::npos ? bytes.size() : at + 1);
  }
  return lines;
}

void AddLine(Profile& profile, std::string_view line) {
  if (line.front() == '[') {
    size_t close = line.rfind(']');
    if (close != std::string_view::npos) {
      profile.push_back({std::string(line.substr(1, close - 1)), {}});
      return;
    }
  }
  size_t equals = line.find('=');
  if (equals == std::string_view::npos) {
    profile.back().keys.push_back({std::string(line), std::nullopt});
    return;
  }
  std::string_view name = Trim(line.substr(0, equals));
  std::string_view value = Trim(line.substr(equals + 1));
  profile.back().keys.push_back({std::string(name), std::string(value)});
}

// Templates so that the const lookup and the mutating write share one search.
template <typename ProfileT>
auto FindSection(ProfileT& profile, std::string_view name) -> decltype(&profile.front()) {
  for (auto& section : profile) {
    if (SameName(section.name, name)) return &section;
  }
  return nullptr;
}

template <typename SectionT>
auto FindKey(SectionT& section, std::string_view name) -> decltype(&section.keys.front()) {
  for (auto& key : section.keys) {
    if (SameName(key.name, name)) return &key;
  }
  return nullptr;
}

}  // namespace

Profile ParseProfile(std::string_view bytes) {
  Profile profile(1);  // the nameless section in front of the first header
  for (std::string_view line : SplitLines(bytes)) {
    line = Trim(line);
    if (!line.empty()) AddLine(profile, line);
  }
  return profile;
}

std::string SerializeProfile(const Profile& profile) {
  std::string out;
  for (const ProfileSection& section : profile) {
    if (!section.name.empty()) out.append("[").append(section.name).append("]\r\n");
    for (const ProfileKey& key : section.keys) {
      out.append(key.name);
      if (key.value) out.append("=").append(*key.value);
      out.append("\r\n");
    }
  }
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
  const ProfileSection* found = FindSection(profile, Trim(section));
  const ProfileKey* entry = found ? FindKey(*found, Trim(key)) : nullptr;
  if (!entry || !entry->value) return std::nullopt;
  return StripQuotes(*entry->value);
}

bool SetValue(Profile& profile, std::string_view section, std::string_view key,
              std::string_view value) {
  section = Trim(section);
  key = Trim(key);
  while (!value.empty() && IsProfileSpace(value.front())) value.remove_prefix(1);
  ProfileSection* target = FindSection(profile, section);
  if (!target) target = &profile.emplace_back(ProfileSection{std::string(section), {}});
  ProfileKey* entry = FindKey(*target, key);
  if (!entry) entry = &target->keys.emplace_back(ProfileKey{std::string(key), std::nullopt});
  if (entry->value && *entry->value == value) return false;
  entry->value = std::string(value);
  return true;
}

}  // namespace qv
