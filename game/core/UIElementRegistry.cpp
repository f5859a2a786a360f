/*
 * Keeps one process-wide map of named rectangles behind the static methods; an entry whose owner
 * is gone stays stored but is looked up as empty.
 */
#include "game/core/UIElementRegistry.h"

#include <map>

namespace gr {
namespace {
std::map<std::string, UIRect, std::less<>>& Elements() {
    // Built on first use, so a registration made during static initialisation finds a ready map.
    static std::map<std::string, UIRect, std::less<>> elements;
    return elements;
}
}  // namespace

void UIElementRegistry::Register(const std::string& name, UIRect rect) { Elements()[name] = std::move(rect); }

void UIElementRegistry::Unregister(const std::string& name, const Object* owner) {
    auto it = Elements().find(name);
    if (it != Elements().end() && (it->second.Owner() == owner || !it->second)) Elements().erase(it);
}

UIRect UIElementRegistry::Find(std::string_view name) {
    auto it = Elements().find(name);
    if (it == Elements().end() || !it->second) return {};
    return it->second;
}

void UIElementRegistry::ResetForTesting() { Elements().clear(); }

}  // namespace gr
