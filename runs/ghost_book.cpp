/*
 * Holds one entry per key in a plain list, searched from the front, and turns it into JSON and
 * back. Parse, Offer and MergeFrom share one rule for a key already held, BetterGhost, and call
 * Trim after adding entries, so the limit holds however they arrive. Stamps are counters taken
 * from the book itself, not times.
 */
#include "runs/ghost_book.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace runs {

GhostBook GhostBook::Parse(std::string_view text, std::string* why) {
  GhostBook book;
  if (why != nullptr) why->clear();
  // With exceptions switched off, broken JSON comes back as a discarded value, which the next test
  // catches.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("ghosts") || !j["ghosts"].is_array()) {
    if (why != nullptr) *why = "not a book of ghosts (no \"ghosts\" list)";
    return book;
  }
  size_t index = 0;
  for (const nlohmann::json& e : j["ghosts"]) {
    const std::string where = "/ghosts/" + std::to_string(index++);
    std::optional<Ghost> ghost;
    if (e.is_object() && e.contains("key") && e["key"].is_string() && e.contains("stamp") &&
        e["stamp"].is_number_unsigned() && e.contains("ghost") && e["ghost"].is_string()) {
      ghost = DecodeGhost(e["ghost"].get<std::string>());
    }
    if (!ghost) {
      if (why != nullptr) *why += (why->empty() ? "" : ", ") + where + " cannot be read";
      continue;
    }
    Entry entry{e["key"].get<std::string>(), e["stamp"].get<uint64_t>(), std::move(*ghost)};
    // A key that occurs twice in the text becomes one entry, which may take its ghost from one and
    // its stamp from the other.
    if (Entry* held = book.Lookup(entry.key)) {
      if (BetterGhost(entry.ghost, held->ghost)) held->ghost = std::move(entry.ghost);
      held->stamp = std::max(held->stamp, entry.stamp);
    } else {
      book.entries_.push_back(std::move(entry));
    }
  }
  book.Trim();
  return book;
}

std::string GhostBook::ToJson() const {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const Entry& e : entries_) {
    nlohmann::ordered_json item;
    item["key"] = e.key;
    item["stamp"] = e.stamp;
    item["ghost"] = EncodeGhost(e.ghost);
    list.push_back(std::move(item));
  }
  nlohmann::ordered_json j;
  j["v"] = 1;
  j["ghosts"] = std::move(list);
  return j.dump();
}

GhostBook::Entry* GhostBook::Lookup(const std::string& key) {
  for (Entry& e : entries_) {
    if (e.key == key) return &e;
  }
  return nullptr;
}

// One above the highest stamp held: 3 and 7 give 8, and an empty book gives 1.
uint64_t GhostBook::NextStamp() const {
  uint64_t stamp = 0;
  for (const Entry& e : entries_) stamp = std::max(stamp, e.stamp);
  return stamp + 1;
}

bool GhostBook::Offer(const std::string& key, const Ghost& ghost) {
  const uint64_t stamp = NextStamp();
  if (Entry* held = Lookup(key)) {
    // A run equal in reward and time is not better, so the held ghost keeps its place and its
    // stamp.
    if (!BetterGhost(ghost, held->ghost)) return false;
    held->ghost = ghost;
    held->stamp = stamp;
    return true;
  }
  entries_.push_back(Entry{key, stamp, ghost});
  Trim();
  return Lookup(key) != nullptr;
}

void GhostBook::MergeFrom(const GhostBook& other) {
  for (const Entry& e : other.entries_) {
    if (Entry* held = Lookup(e.key)) {
      if (BetterGhost(e.ghost, held->ghost)) held->ghost = e.ghost;
      // The larger stamp is taken even when the other ghost loses, so the number is the same
      // whichever copy merges the other.
      held->stamp = std::max(held->stamp, e.stamp);
    } else {
      entries_.push_back(e);
    }
  }
  Trim();
}

std::optional<Ghost> GhostBook::Find(const std::string& key) const {
  for (const Entry& e : entries_) {
    if (e.key == key) return e.ghost;
  }
  return std::nullopt;
}

void GhostBook::Trim() {
  // Newest first (equal stamps by key, so that every copy keeps the same ones).
  std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    return a.stamp != b.stamp ? a.stamp > b.stamp : a.key < b.key;
  });
  // With 51 entries the one with the lowest stamp goes; among equal stamps, the one with the
  // greatest key.
  if (entries_.size() > kMaxLevels) entries_.resize(kMaxLevels);
}

}  // namespace runs
