#ifdef __EMSCRIPTEN__
#include "engine/platform/local_storage_preference_store.h"

#include <emscripten/emscripten.h>

#include <utility>

#include "engine/platform/json_record.h"
#include "engine/platform/log.h"

// The JavaScript bodies stay as written: a formatter splits JavaScript operators such as
// !== into tokens that no longer parse.
// clang-format off
// The browser side. Every access to localStorage may throw (storage disabled, quota), so
// each one is caught and reported as a return value.

// Returns the UTF-8 byte length of a JSON object {key: value} of the items whose names
// start with the prefix (the prefix taken off), or -1 when storage is unavailable. The
// text waits for ms_local_storage_take.
EM_JS(int, ms_local_storage_load, (const char* prefix), {
  try {
    var start = UTF8ToString(prefix);
    var found = {};
    for (var i = 0; i < localStorage.length; i++) {
      var name = localStorage.key(i);
      if (name != null && name.startsWith(start)) {
        found[name.substring(start.length)] = localStorage.getItem(name);
      }
    }
    Module.msLocalStorageText = JSON.stringify(found);
    return lengthBytesUTF8(Module.msLocalStorageText);
  } catch (e) {
    return -1;
  }
});

// Copies the text of the last load into buffer (size includes the terminating NUL).
EM_JS(void, ms_local_storage_take, (char* buffer, int size), {
  stringToUTF8(Module.msLocalStorageText || "", buffer, size);
  Module.msLocalStorageText = undefined;
});

EM_JS(int, ms_local_storage_set, (const char* name, const char* value), {
  try {
    localStorage.setItem(UTF8ToString(name), UTF8ToString(value));
    return 1;
  } catch (e) {
    return 0;
  }
});

EM_JS(int, ms_local_storage_remove, (const char* name), {
  try {
    localStorage.removeItem(UTF8ToString(name));
    return 1;
  } catch (e) {
    return 0;
  }
});
// The stored text of one item: its UTF-8 byte length, -1 when there is no such item, -2 when
// storage is unavailable. The text waits for ms_local_storage_take.
EM_JS(int, ms_local_storage_read, (const char* name), {
  try {
    var value = localStorage.getItem(UTF8ToString(name));
    if (value === null) return -1;
    Module.msLocalStorageText = value;
    return lengthBytesUTF8(value);
  } catch (e) {
    return -2;
  }
});

// Other copies of the game in this browser (tabs, windows, a restored tab): each copy says
// "here" on a broadcast channel at start and every two seconds, and "gone" when its page is
// hidden for good. A copy counts as running while it spoke within the last 65 s (a tab in the
// background runs its timers about once a minute at worst). Another copy's save (the storage
// event, which the browser sends to every other page of the origin) also shows it runs.
EM_JS(void, ms_local_storage_watch, (const char* prefix), {
  var start = UTF8ToString(prefix);
  var copies = Module.msOtherCopies = {};
  var self = Math.random().toString(36).slice(2) + Date.now().toString(36);
  try {
    window.addEventListener('storage', function (event) {
      if (event.key === null || event.key.startsWith(start)) copies['storage'] = Date.now();
    });
    if (typeof BroadcastChannel != 'function') return;
    var channel = new BroadcastChannel(start + 'copies');
    channel.onmessage = function (event) {
      var message = event.data || {};
      if (message.from === self) return;
      if (message.what === 'gone') {
        delete copies[message.from];
        delete copies['storage'];
      } else {
        if (!(message.from in copies) && message.what === 'here') channel.postMessage({what: 'also', from: self});
        copies[message.from] = Date.now();
      }
    };
    var say = function (what) { try { channel.postMessage({what: what, from: self}); } catch (e) {} };
    say('here');
    setInterval(function () { say('here'); }, 2000);
    window.addEventListener('pagehide', function (event) { if (!event.persisted) say('gone'); });
  } catch (e) {
  }
});

EM_JS(int, ms_local_storage_shared, (), {
  var copies = Module.msOtherCopies || {};
  var now = Date.now();
  for (var name in copies) {
    if (now - copies[name] < 65000) return 1;
  }
  return 0;
});
// clang-format on

namespace engine {
namespace {

// std::string_view may hold a NUL; the browser sees the C string up to it.
std::string UpToNul(std::string_view text) {
  return std::string(text.substr(0, text.find('\0')));
}

}  // namespace

LocalStoragePreferenceStore::LocalStoragePreferenceStore(std::string prefix)
    : prefix_(std::move(prefix)) {
  ms_local_storage_watch(prefix_.c_str());
  const int size = ms_local_storage_load(prefix_.c_str());
  if (size < 0) {
    Log("preferences: the browser's local storage is unavailable; starting empty");
    return;
  }
  std::string text(static_cast<size_t>(size) + 1, '\0');
  ms_local_storage_take(text.data(), size + 1);
  text.resize(static_cast<size_t>(size));
  JsonResult<nlohmann::ordered_json> parsed = ParseJson(text, "localStorage");
  if (!parsed || !parsed.value().is_object()) return;  // cannot happen: the text is ours
  for (const auto& [key, value] : parsed.value().items()) {
    if (value.is_string()) values_.insert_or_assign(key, value.get<std::string>());
  }
}

std::optional<std::string> LocalStoragePreferenceStore::Get(std::string_view key) const {
  const auto found = values_.find(UpToNul(key));
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

void LocalStoragePreferenceStore::SetString(std::string_view key, std::string_view value) {
  std::string name = UpToNul(key);
  std::string text = UpToNul(value);
  const auto found = values_.find(name);
  if (found != values_.end() && found->second == text) return;
  values_.insert_or_assign(name, text);
  pending_.insert_or_assign(std::move(name), std::move(text));
}

void LocalStoragePreferenceStore::DeleteKey(std::string_view key) {
  std::string name = UpToNul(key);
  const auto found = values_.find(name);
  if (found == values_.end()) return;
  values_.erase(found);
  pending_.insert_or_assign(std::move(name), std::nullopt);
}

bool LocalStoragePreferenceStore::Flush() {
  std::string first_refused;
  size_t refused = 0;
  for (auto it = pending_.begin(); it != pending_.end();) {
    const std::string item = prefix_ + it->first;
    const bool done = it->second ? ms_local_storage_set(item.c_str(), it->second->c_str()) != 0
                                 : ms_local_storage_remove(item.c_str()) != 0;
    if (done) {
      it = pending_.erase(it);
      continue;
    }
    if (refused++ == 0) first_refused = it->first;
    ++it;
  }
  if (refused == 0) return true;
  Log("preferences: the browser's local storage refused key \"" + first_refused + "\"" +
      (refused > 1 ? " and " + std::to_string(refused - 1) + " more" : std::string()) +
      " (storage full or disabled)");
  return false;
}

PreferenceStore::UpdateResult LocalStoragePreferenceStore::Update(std::string_view key,
                                                                  const Merge& merge) {
  const std::string name = UpToNul(key);
  const std::string item = prefix_ + name;
  std::optional<std::string> stored;
  const int size = ms_local_storage_read(item.c_str());
  if (size >= 0) {
    std::string text(static_cast<size_t>(size) + 1, '\0');
    ms_local_storage_take(text.data(), size + 1);
    text.resize(static_cast<size_t>(size));
    stored = std::move(text);
  }  // -1: no item; -2: storage unreadable; both pass nullopt
  UpdateResult result;
  result.value = merge(stored);
  SetString(name, result.value);
  // A value equal to this copy's own is still written when storage holds another.
  if (stored != result.value) pending_.insert_or_assign(name, UpToNul(result.value));
  result.saved = Flush();
  return result;
}

bool LocalStoragePreferenceStore::SharedWithAnotherCopy() const {
  return ms_local_storage_shared() != 0;
}

}  // namespace engine

#endif  // __EMSCRIPTEN__
