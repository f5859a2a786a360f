#pragma once
// DataReader: reads designer values from the JSON of a content/data file and keeps the first
// error as "<file>: '<field>': <what was expected>", so that a broken data file names the file,
// the field and what was wrong. Every read returns false once an error is kept.
#include "engine/render/Color.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>

namespace gr::content {

class DataReader {
public:
    using json = nlohmann::json;

    explicit DataReader(std::string file) : file(std::move(file)) {}

    std::string file;
    std::string error;

    bool Ok() const { return error.empty(); }
    bool Fail(const std::string& field, const std::string& what) {
        if (error.empty()) error = file + ": '" + field + "': " + what;
        return false;
    }

    // The member `key` of the object at `where`; nullptr (and an error when required) if missing.
    const json* Field(const json& obj, const std::string& where, const char* key, bool required = true) {
        if (!obj.is_object()) {
            Fail(where, "expected an object, got " + obj.dump());
            return nullptr;
        }
        auto it = obj.find(key);
        if (it == obj.end()) {
            if (required) Fail(Join(where, key), "missing");
            return nullptr;
        }
        return &*it;
    }

    // A finite number within [min, max].
    bool Number(const json& j, const std::string& field, float& out, double min = -1e9, double max = 1e9) {
        if (!j.is_number()) return Fail(field, "expected a number, got " + j.dump());
        const double v = j.get<double>();
        if (!std::isfinite(v)) return Fail(field, "expected a finite number");
        if (v < min || v > max) return Fail(field, "expected a number from " + Short(min) + " to " + Short(max) + ", got " + j.dump());
        out = static_cast<float>(v);
        return true;
    }
    // A whole number within [min, max].
    bool Integer(const json& j, const std::string& field, int& out, long long min = -1000000000, long long max = 1000000000) {
        if (!j.is_number_integer()) return Fail(field, "expected a whole number, got " + j.dump());
        const long long v = j.get<long long>();
        if (v < min || v > max) return Fail(field, "expected a whole number from " + std::to_string(min) + " to " + std::to_string(max) + ", got " + j.dump());
        out = static_cast<int>(v);
        return true;
    }
    bool Bool(const json& j, const std::string& field, bool& out) {
        if (!j.is_boolean()) return Fail(field, "expected true or false, got " + j.dump());
        out = j.get<bool>();
        return true;
    }
    bool Text(const json& j, const std::string& field, std::string& out) {
        if (!j.is_string()) return Fail(field, "expected a text, got " + j.dump());
        out = j.get<std::string>();
        return true;
    }
    // [r, g, b] or [r, g, b, a], each 0..1; alpha defaults to 1.
    bool ColourArray(const json& j, const std::string& field, Color& out) {
        if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return Fail(field, "expected a colour [r, g, b] or [r, g, b, a], got " + j.dump());
        float c[4] = {0, 0, 0, 1};
        for (std::size_t i = 0; i < j.size(); ++i) {
            const std::string channel = field + "[" + std::to_string(i) + "]";
            if (!Number(j[i], channel, c[i])) return false;
            if (c[i] < 0 || c[i] > 1) return Fail(channel, "expected a colour channel in 0..1, got " + j[i].dump());
        }
        out = Color(c[0], c[1], c[2], c[3]);
        return true;
    }
    // "#rrggbb".
    bool ColourHex(const json& j, const std::string& field, Color& out) {
        std::string s;
        if (!Text(j, field, s)) return false;
        if (s.size() != 7 || s[0] != '#' || s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
            return Fail(field, "expected a colour '#rrggbb', got '" + s + "'");
        out = Colors::FromHex(static_cast<std::uint32_t>(std::stoul(s.substr(1), nullptr, 16)));
        return true;
    }
    template <class E>
    bool Enum(const json& j, const std::string& field, const std::map<std::string, E>& names, E& out) {
        std::string s;
        if (!Text(j, field, s)) return false;
        auto it = names.find(s);
        if (it == names.end()) {
            std::string all;
            for (auto& [n, v] : names) all += (all.empty() ? "" : ", ") + n;
            return Fail(field, "expected one of " + all + ", got '" + s + "'");
        }
        out = it->second;
        return true;
    }

    // Reads of a member `key` of the object at `where` (errors name "where.key"). An optional
    // member that is missing leaves `out` as it is and succeeds.
    bool Text(const json& obj, const std::string& where, const char* key, std::string& out, bool required = true) {
        const json* j = Field(obj, where, key, required);
        return j ? Text(*j, Join(where, key), out) : !required && Ok();
    }
    bool Int(const json& obj, const std::string& where, const char* key, int& out, long long min, long long max = 1000000000) {
        const json* j = Field(obj, where, key);
        return j && Integer(*j, Join(where, key), out, min, max);
    }
    bool Colour(const json& obj, const std::string& where, const char* key, Color& out) {
        const json* j = Field(obj, where, key);
        return j && ColourHex(*j, Join(where, key), out);
    }
    template <class E>
    bool Enum(const json& obj, const std::string& where, const char* key, const std::map<std::string, E>& names, E& out) {
        const json* j = Field(obj, where, key);
        return j && Enum(*j, Join(where, key), names, out);
    }

    static std::string Join(const std::string& where, const char* key) { return where.empty() ? std::string(key) : where + "." + key; }

private:
    // Limits a person can read (no 309-digit numbers).
    static std::string Short(double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", v);
        return buf;
    }
};

}  // namespace gr::content
