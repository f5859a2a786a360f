/*
 * Finds build-time files by walking the generated table until the entry with a null path; results
 * point at the table's entries, so no contents are copied.
 */
#include "engine/core/Embedded.h"

namespace gr {

const EmbeddedFile* Embedded::Find(std::string_view path) {
    for (const EmbeddedFile* f = EmbeddedTable(); f->path; ++f)
        if (path == f->path) return f;
    return nullptr;
}

std::vector<const EmbeddedFile*> Embedded::List(std::string_view prefix) {
    std::vector<const EmbeddedFile*> out;
    for (const EmbeddedFile* f = EmbeddedTable(); f->path; ++f)
        if (std::string_view(f->path).starts_with(prefix)) out.push_back(f);
    return out;
}

}  // namespace gr
