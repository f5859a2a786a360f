/*
 * Turns annotated GLSL text into Shader objects and keeps one shared instance per name. Find looks
 * in the cache first, then passes the embedded file's text to Parse. Parse walks the text line by
 * line: an '@' line picks a section or sets pass state, and other lines go to the open section.
 * The finished stages carry the @common code but not the prelude, which is only stored here. Cache
 * and prelude are process-wide.
 */
#include "engine/render/Shader.h"

#include "engine/core/Embedded.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"

#include <map>
#include <sstream>

namespace gr {

// With no source, each uv reads as Colors::kBlack, so a kernel can sample without checking for
// one.
Color CpuBlitContext::Sample(Vector2 uv) const { return source ? source->Sample(uv) : Colors::kBlack; }

namespace {

// '\r' is trimmed too, so directives in files with CRLF line ends are read the same way; a line of
// blanks gives "".
std::string Trim(const std::string& s) {
    const auto a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    const auto b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// A function-local static is built on first use, so it also works while other statics are being
// initialised.
std::map<std::string, std::shared_ptr<Shader>>& Cache() {
    static std::map<std::string, std::shared_ptr<Shader>> cache;
    return cache;
}

std::string& PreludeText() {
    static std::string prelude;
    return prelude;
}

}  // namespace

Result<std::shared_ptr<Shader>> Shader::Parse(const std::string& name, const std::string& text) {
    auto shader = std::make_shared<Shader>();
    shader->name = name;
    std::string common;
    enum class Section { None, Common, Vertex, Fragment } section = Section::None;
    ShaderPass* pass = nullptr;
    // pass points into the vector, which may move its elements when it grows, so it is taken again
    // after each emplace_back.
    auto openPass = [&]() {
        shader->passes.emplace_back();
        pass = &shader->passes.back();
    };
    std::istringstream in(text);
    std::string line;
    int number = 0;
    // Line directives keep GLSL error messages pointing at the file's own lines.
    auto lineTag = [&](int n) { return "#line " + std::to_string(n) + "\n"; };
    while (std::getline(in, line)) {
        ++number;
        // The trimmed copy only decides whether this is a directive, so '@' may be indented;
        // sections receive the line untrimmed.
        const std::string t = Trim(line);
        if (!t.empty() && t[0] == '@') {
            std::istringstream words(t.substr(1));
            std::string key, value;
            // A directive with no value leaves value empty, which bad() then reports for the
            // directives that need one.
            words >> key >> value;
            auto bad = [&]() {
                return Fail("shader " + name + " line " + std::to_string(number) + ": unknown value '" + value + "' for @" + key);
            };
            if (key == "common") {
                section = Section::Common;
                common += lineTag(number + 1);
            } else if (key == "pass") {
                openPass();
                section = Section::None;
            } else if (key == "vertex") {
                if (!pass) openPass();
                section = Section::Vertex;
                pass->vertexSource += lineTag(number + 1);
            } else if (key == "fragment") {
                if (!pass) openPass();
                section = Section::Fragment;
                pass->fragmentSource += lineTag(number + 1);
            } else if (key == "queue") {
                try {
                    // stoi throws when there is no number or it does not fit an int; both become a
                    // parse error instead of escaping Parse.
                    shader->renderQueue = std::stoi(value);
                } catch (...) {
                    return bad();
                }
            } else if (key == "cull" || key == "blend" || key == "zwrite" || key == "ztest") {
                // State given before any @pass opens pass 0 by itself. "@cull off" followed by
                // "@pass" therefore makes two passes, and the first, having no stages, fails the
                // check at the end.
                if (!pass) openPass();
                if (key == "cull") {
                    if (value == "off") pass->cull = CullMode::Off;
                    else if (value == "back") pass->cull = CullMode::Back;
                    else if (value == "front") pass->cull = CullMode::Front;
                    else return bad();
                } else if (key == "blend") {
                    if (value == "off") pass->blend = BlendMode::Off;
                    else if (value == "alpha") pass->blend = BlendMode::Alpha;
                    else if (value == "add") pass->blend = BlendMode::Additive;
                    else if (value == "premultiplied") pass->blend = BlendMode::Premultiplied;
                    else if (value == "multiply") pass->blend = BlendMode::Multiply;
                    else return bad();
                } else if (key == "zwrite") {
                    if (value == "on") pass->zWrite = true;
                    else if (value == "off") pass->zWrite = false;
                    else return bad();
                } else {
                    if (value == "lequal") pass->zTest = DepthTest::LessEqual;
                    else if (value == "less") pass->zTest = DepthTest::Less;
                    else if (value == "always") pass->zTest = DepthTest::Always;
                    else return bad();
                }
            } else {
                return Fail("shader " + name + " line " + std::to_string(number) + ": unknown directive @" + key);
            }
            continue;
        }
        // pass is set whenever section is Vertex or Fragment, because both directives open one if
        // needed. Text outside a section, such as notes at the top or just after @pass, is
        // dropped.
        switch (section) {
            case Section::Common: common += line + "\n"; break;
            case Section::Vertex: pass->vertexSource += line + "\n"; break;
            case Section::Fragment: pass->fragmentSource += line + "\n"; break;
            case Section::None: break;
        }
    }
    if (shader->passes.empty()) return Fail("shader " + name + ": no @vertex / @fragment stages");
    // The check must come before common is prepended, or shared code would hide a missing stage. A
    // stage counts as present once its directive was seen, since that alone adds a #line.
    for (std::size_t i = 0; i < shader->passes.size(); ++i) {
        auto& p = shader->passes[i];
        if (p.vertexSource.empty() || p.fragmentSource.empty())
            return Fail("shader " + name + ": pass " + std::to_string(i) + " needs both @vertex and @fragment");
        // Joined last so that each @common block reaches all stages, even one written after the
        // passes.
        p.vertexSource = common + p.vertexSource;
        p.fragmentSource = common + p.fragmentSource;
    }
    return shader;
}

void Shader::SetPrelude(std::string code) { PreludeText() = std::move(code); }
const std::string& Shader::Prelude() { return PreludeText(); }

// Failures are not cached, so asking again searches and logs again. The result is the cached
// object itself: a change to it, such as SetCpuKernel, reaches every holder.
std::shared_ptr<Shader> Shader::Find(const std::string& name) {
    auto& cache = Cache();
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    const std::string path = "shaders/" + name + ".glsl";
    const EmbeddedFile* file = Embedded::Find(path);
    if (!file) {
        Log::Error("no shader named {} (looked for {})", name, path);
        return nullptr;
    }
    auto parsed = Parse(name, std::string(file->data, file->size));
    if (!parsed) {
        Log::Error("{}", parsed.Message());
        return nullptr;
    }
    cache[name] = parsed.Value();
    return parsed.Value();
}

// A pass index out of range is ignored without a message.
void Shader::SetCpuKernel(int pass, CpuPassKernel kernel) {
    if (pass < 0 || pass >= PassCount()) return;
    passes[pass].cpuKernel = std::move(kernel);
}

// Kept beside the per-pixel kernel: setting one does not clear the other.
void Shader::SetCpuKernel(int pass, CpuImageKernel kernel) {
    if (pass < 0 || pass >= PassCount()) return;
    passes[pass].cpuImageKernel = std::move(kernel);
}

}  // namespace gr
