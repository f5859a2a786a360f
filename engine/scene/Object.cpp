/*
 * Gives each object an increasing id and a link its destructor empties.
 */
#include "engine/scene/Object.h"

namespace gr {
namespace {
std::uint64_t g_nextId = 1;
}

Object::Object() : _link(std::make_shared<ObjectLink>()), _id(g_nextId++) { _link->target = this; }

Object::~Object() { _link->target = nullptr; }

}  // namespace gr
