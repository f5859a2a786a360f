// Placeholder until the SQLite store lands: an in-memory store with the final interface.
#include "engine/storage/StoredSettings.h"

#include <map>
#include <variant>

namespace gr {
namespace {
using Value = std::variant<int, float, std::string>;
std::map<std::string, Value, std::less<>>& Map() {
    static std::map<std::string, Value, std::less<>> m;
    return m;
}
}  // namespace

Result<void> StoredSettings::Open(const std::string&) { return {}; }
void StoredSettings::Close() {}
bool StoredSettings::IsOpen() { return false; }
std::string StoredSettings::Path() { return ""; }
int StoredSettings::GetInt(std::string_view key, int d) {
    auto it = Map().find(key);
    return it != Map().end() && std::holds_alternative<int>(it->second) ? std::get<int>(it->second) : d;
}
float StoredSettings::GetFloat(std::string_view key, float d) {
    auto it = Map().find(key);
    return it != Map().end() && std::holds_alternative<float>(it->second) ? std::get<float>(it->second) : d;
}
std::string StoredSettings::GetString(std::string_view key, std::string_view d) {
    auto it = Map().find(key);
    return it != Map().end() && std::holds_alternative<std::string>(it->second) ? std::get<std::string>(it->second) : std::string(d);
}
void StoredSettings::SetInt(std::string_view key, int v) { Map()[std::string(key)] = v; }
void StoredSettings::SetFloat(std::string_view key, float v) { Map()[std::string(key)] = v; }
void StoredSettings::SetString(std::string_view key, std::string_view v) { Map()[std::string(key)] = std::string(v); }
bool StoredSettings::HasKey(std::string_view key) { return Map().find(key) != Map().end(); }
void StoredSettings::DeleteKey(std::string_view key) {
    auto it = Map().find(key);
    if (it != Map().end()) Map().erase(it);
}
void StoredSettings::DeleteAll() { Map().clear(); }
void StoredSettings::Save() {}

}  // namespace gr
