#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SceneObject;

// One line for every Required reference (object, component or asset; see Need) that is
// unset on a component in the tree under `root`, inactive objects and switched-off
// components included: "<source>: <object path>: <Type>.<field> is not set". The object
// path is that of a template reference ("" is the root, shown as "(root)"); a list element
// shows as "Field/3".
std::vector<std::string> FindUnsetReferences(SceneObject& root, std::string_view source);

}  // namespace engine
