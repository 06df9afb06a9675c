/*
 * Hands out component list ids from 0 upwards and keeps each list's membership rule in one
 * process-wide table.
 */
#include <array>
#include <stdexcept>

#include "engine/scene/component.h"

namespace engine {

namespace {

struct ListTable {
  std::array<ListMembership, kMaxComponentLists> membership{};
  int count = 0;
};

// Built on first use, so a list registered during static initialisation finds it ready.
ListTable& Table() {
  static ListTable table;
  return table;
}

}  // namespace

ComponentListId RegisterComponentList(ListMembership membership) {
  ListTable& table = Table();
  // Ids 0 to 15 also fill Component's 16-bit list masks, so a higher limit needs wider masks too.
  if (table.count >= kMaxComponentLists) {
    throw std::logic_error("too many component lists (raise kMaxComponentLists)");
  }
  table.membership[static_cast<size_t>(table.count)] = membership;
  return static_cast<ComponentListId>(table.count++);
}

ListMembership MembershipOf(ComponentListId id) {
  return Table().membership[id];
}

}  // namespace engine
