#pragma once
// The line that tells the player their progress could not be saved, over everything else.
namespace gr {
class Node;
class World;
}  // namespace gr

namespace gr::content {

Node* BuildSaveNotice(World& world);

}  // namespace gr::content
