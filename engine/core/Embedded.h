#pragma once
// Files of content/ (shaders, data) embedded into the binary at build time.
#include <cstddef>
#include <string_view>
#include <vector>

namespace gr {

struct EmbeddedFile {
    const char* path;  // relative to content/, e.g. "shaders/grass.glsl"
    const char* data;
    std::size_t size;
};

// The generated table, ending with a null entry.
const EmbeddedFile* EmbeddedTable();

class Embedded {
public:
    // The contents of an embedded file, or nullptr when there is none by that path.
    static const EmbeddedFile* Find(std::string_view path);
    // Every embedded file whose path starts with the prefix, in path order.
    static std::vector<const EmbeddedFile*> List(std::string_view prefix);
};

}  // namespace gr
